// The parameter sets of the frame steps: one table in the units of computation (m, m/yr,
// unitless, 1/yr, rad, rad/yr). Translations and scales are written as the decimal values
// of the published millimetres and ppb (so each is the double nearest to that value, not
// the quotient of a rounded millimetre value); angles are published in mas and converted
// once, at compile time, as mas * pi / 648 000 000.
#pragma once

#include <array>
#include <cstddef>
#include <numbers>

namespace koravin {

// 1 mas = pi / (180 * 3600 * 1000) rad.
constexpr double MasToRadians(double mas) { return mas * std::numbers::pi / 648'000'000.0; }

using Vector3 = std::array<double, 3>;

// A seven-parameter (Helmert) set with rates. Rotations are applied as I + R with
//       |  0  -R3   R2 |
//   R = |  R3   0  -R1 |
//       | -R2  R1    0 |
// and the rates form their matrix in the same way.
struct HelmertParameters {
  Vector3 translation;          // T, m
  Vector3 translationRate;      // T-dot, m/yr
  double scale;                 // D, unitless
  double scaleRate;             // D-dot, 1/yr
  Vector3 rotation;             // R1, R2, R3 about X, Y, Z, rad
  Vector3 rotationRate;         // R-dot, rad/yr
  double positionEpoch;         // t_ref of the position formula, decimal year (0: none)
  double velocityFactorEpoch;   // t_ref of the velocity factor, decimal year (0: none)
};

// Each pair is given in one direction; the other member of the pair is its exact inverse.
enum class FramePair : std::size_t {
  D17ToD96_17 = 0,
  Itrf2000ToEtrf2000 = 1,
  Itrf2005ToItrf2000 = 2,
  Itrf2008ToItrf2000 = 3,
  Itrf2014ToItrf2000 = 4,
  Itrf2020ToItrf2000 = 5,
};

namespace detail {
constexpr Vector3 Mas(double a, double b, double c) {
  return {MasToRadians(a), MasToRadians(b), MasToRadians(c)};
}
}  // namespace detail

inline constexpr std::array<HelmertParameters, 6> kFramePairParameters = {{
    // D17 -> D96-17: fixed similarity without scale; no rates, no epoch.
    // T = (236.635, -98.535, -201.265) mm; R = (17.79, -3.673, 24.3695) mas.
    {{0.236635, -0.098535, -0.201265}, {0.0, 0.0, 0.0}, 0.0, 0.0,
     detail::Mas(17.79, -3.673, 24.3695), {0.0, 0.0, 0.0}, 0.0, 0.0},
    // ITRF2000 -> ETRF2000, EUREF; positions referred to 1989.0, the velocity factor to 2010.0.
    // T = (54, 51, -48) mm; R-dot = (0.081, 0.490, -0.792) mas/yr.
    {{0.054, 0.051, -0.048}, {0.0, 0.0, 0.0}, 0.0, 0.0, {0.0, 0.0, 0.0},
     detail::Mas(0.081, 0.490, -0.792), 1989.0, 2010.0},
    // ITRF2005 -> ITRF2000, IERS; t_ref 2000.0.
    // T = (0.1, -0.8, -5.8) mm, T-dot = (-0.2, 0.1, -1.8) mm/yr, D = 0.40 ppb, D-dot = 0.08 ppb/yr.
    {{0.0001, -0.0008, -0.0058}, {-0.0002, 0.0001, -0.0018}, 0.40e-9, 8e-11, {0.0, 0.0, 0.0},
     {0.0, 0.0, 0.0}, 2000.0, 2000.0},
    // ITRF2008 -> ITRF2000, IERS; t_ref 2000.0.
    // T = (-1.9, -1.7, -10.5) mm, T-dot = (0.1, 0.1, -1.8) mm/yr, D = 1.34 ppb, D-dot = 0.08 ppb/yr.
    {{-0.0019, -0.0017, -0.0105}, {0.0001, 0.0001, -0.0018}, 1.34e-9, 8e-11, {0.0, 0.0, 0.0},
     {0.0, 0.0, 0.0}, 2000.0, 2000.0},
    // ITRF2014 -> ITRF2000, IERS; t_ref 2010.0.
    // T = (0.7, 1.2, -26.1) mm, T-dot = (0.1, 0.1, -1.9) mm/yr, D = 2.12 ppb, D-dot = 0.11 ppb/yr.
    {{0.0007, 0.0012, -0.0261}, {0.0001, 0.0001, -0.0019}, 2.12e-9, 1.1e-10, {0.0, 0.0, 0.0},
     {0.0, 0.0, 0.0}, 2010.0, 2010.0},
    // ITRF2020 -> ITRF2000, IERS (the ITRF2020 parameters to past ITRFs); t_ref 2015.0.
    // T = (-0.2, 0.8, -34.2) mm, T-dot = (0.1, 0.0, -1.7) mm/yr, D = 2.25 ppb, D-dot = 0.11 ppb/yr.
    {{-0.0002, 0.0008, -0.0342}, {0.0001, 0.0, -0.0017}, 2.25e-9, 1.1e-10, {0.0, 0.0, 0.0},
     {0.0, 0.0, 0.0}, 2015.0, 2015.0},
}};

constexpr const HelmertParameters& ParametersOf(FramePair pair) {
  return kFramePairParameters[static_cast<std::size_t>(pair)];
}

}  // namespace koravin
