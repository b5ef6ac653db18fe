// The parameter sets of the frame steps: one table, written in the units in which the sets
// are published (mm, mm/yr, ppb, ppb/yr, mas, mas/yr) and converted once, at compile time,
// to the units of computation (m, m/yr, unitless, 1/yr, rad, rad/yr).
#pragma once

#include <array>
#include <cstddef>
#include <numbers>

namespace koravin {

constexpr double MillimetresToMetres(double mm) { return mm / 1000.0; }
constexpr double PpbToUnitless(double ppb) { return ppb * 1e-9; }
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
};

namespace detail {
constexpr Vector3 Millimetres(double a, double b, double c) {
  return {MillimetresToMetres(a), MillimetresToMetres(b), MillimetresToMetres(c)};
}
constexpr Vector3 Mas(double a, double b, double c) {
  return {MasToRadians(a), MasToRadians(b), MasToRadians(c)};
}
}  // namespace detail

inline constexpr std::array<HelmertParameters, 5> kFramePairParameters = {{
    // D17 -> D96-17: fixed similarity without scale; no rates, no epoch.
    {detail::Millimetres(236.635, -98.535, -201.265), {0.0, 0.0, 0.0}, 0.0, 0.0,
     detail::Mas(17.79, -3.673, 24.3695), {0.0, 0.0, 0.0}, 0.0, 0.0},
    // ITRF2000 -> ETRF2000, EUREF; positions referred to 1989.0, the velocity factor to 2010.0.
    {detail::Millimetres(54.0, 51.0, -48.0), {0.0, 0.0, 0.0}, 0.0, 0.0, {0.0, 0.0, 0.0},
     detail::Mas(0.081, 0.490, -0.792), 1989.0, 2010.0},
    // ITRF2005 -> ITRF2000, IERS; t_ref 2000.0.
    {detail::Millimetres(0.1, -0.8, -5.8), detail::Millimetres(-0.2, 0.1, -1.8),
     PpbToUnitless(0.40), PpbToUnitless(0.08), {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 2000.0, 2000.0},
    // ITRF2008 -> ITRF2000, IERS; t_ref 2000.0.
    {detail::Millimetres(-1.9, -1.7, -10.5), detail::Millimetres(0.1, 0.1, -1.8),
     PpbToUnitless(1.34), PpbToUnitless(0.08), {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 2000.0, 2000.0},
    // ITRF2014 -> ITRF2000, IERS; t_ref 2010.0.
    {detail::Millimetres(0.7, 1.2, -26.1), detail::Millimetres(0.1, 0.1, -1.9),
     PpbToUnitless(2.12), PpbToUnitless(0.11), {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 2010.0, 2010.0},
}};

constexpr const HelmertParameters& ParametersOf(FramePair pair) {
  return kFramePairParameters[static_cast<std::size_t>(pair)];
}

}  // namespace koravin
