// Each frame step is written as its published set, in the direction the set is published,
// with +inv for the other: PROJ's helmert in the position-vector convention (X' = T +
// (1 + s)(I + R)X, R as in frame_parameters.h), translations in m and m/yr, the scale in
// ppm and ppm/yr, rotations in arc-seconds and arc-seconds/yr, the rates referred to
// t_epoch. PROJ evaluates a step at the coordinate's epoch t where KORAVIN evaluates it at
// D17's reference epoch and moves the point along its velocity to t; for a point at rest
// in ETRF2000 the two differ by products of two rates (far below 0.01 mm).
#include "engine/proj_pipeline.h"

#include <cstdio>
#include <numbers>
#include <string_view>

#include "engine/frame_kernels.h"
#include "engine/frame_parameters.h"

namespace koravin {

namespace {

// A decimal number without exponent and without trailing zeros ("0.01779", "-0.0342").
std::string Decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12f", value);
  std::string result(text);
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  if (result == "-0") result = "0";
  return result;
}

constexpr double kArcSecondsPerRadian = 648'000.0 / std::numbers::pi;
constexpr double kPpm = 1e6;

void AddParameter(std::string& step, std::string_view name, double value) {
  if (value == 0.0) return;
  step += " +";
  step += name;
  step += '=';
  step += Decimal(value);
}

// One published set as a step; `inverse` for the direction against its publication.
std::string HelmertStep(FramePair pair, bool inverse) {
  const HelmertParameters& set = ParametersOf(pair);
  std::string step = inverse ? " +step +inv +proj=helmert" : " +step +proj=helmert";
  static constexpr const char* kTranslations[] = {"x", "y", "z"};
  static constexpr const char* kRotations[] = {"rx", "ry", "rz"};
  static constexpr const char* kTranslationRates[] = {"dx", "dy", "dz"};
  static constexpr const char* kRotationRates[] = {"drx", "dry", "drz"};
  for (int i = 0; i < 3; ++i) AddParameter(step, kTranslations[i], set.translation[i]);
  for (int i = 0; i < 3; ++i) {
    AddParameter(step, kRotations[i], set.rotation[i] * kArcSecondsPerRadian);
  }
  AddParameter(step, "s", set.scale * kPpm);
  for (int i = 0; i < 3; ++i) AddParameter(step, kTranslationRates[i], set.translationRate[i]);
  for (int i = 0; i < 3; ++i) {
    AddParameter(step, kRotationRates[i], set.rotationRate[i] * kArcSecondsPerRadian);
  }
  AddParameter(step, "ds", set.scaleRate * kPpm);
  // The position formula's reference epoch (the velocity factor's enters only the velocity,
  // which a pipeline does not carry).
  if (set.positionEpoch != 0.0) step += " +t_epoch=" + Decimal(set.positionEpoch);
  step += " +convention=position_vector";
  return step;
}

constexpr std::string_view kTm =
    "+proj=tmerc +lat_0=0 +lon_0=15 +k=0.9999 +x_0=500000 +y_0=-5000000 +ellps=GRS80";
// H = h - N (multiplier -1) forward, h = H + N inverse; N of SLO-VRP2016/Koper, (c) GURS,
// CC BY 4.0, as PROJ-data names its grid.
constexpr std::string_view kQuasiGeoid =
    "+proj=vgridshift +grids=si_gurs_SLO-VRP2016-Koper.tif +multiplier=-1";

std::string Step(bool inverse, std::string_view operation) {
  return std::string(inverse ? " +step +inv " : " +step ") + std::string(operation);
}

// From the ETRS89 form to geocentric X, Y, Z (`toForm` false) or back (true).
std::string FormSteps(EtrsForm form, bool toForm) {
  if (form.IsGeocentric()) return {};
  std::string steps;
  if (form.coordinates == EtrsCoordinates::Geographic) {
    // Latitude first in degrees as KORAVIN writes them; PROJ's longitude first in radians.
    steps += Step(false, "+proj=axisswap +order=2,1");
    steps += Step(false, "+proj=unitconvert +xy_in=deg +xy_out=rad");
  } else {
    steps += Step(true, kTm);
  }
  if (form.height == EtrsHeight::Svs2010) steps += Step(true, kQuasiGeoid);
  steps += Step(false, "+proj=cart +ellps=GRS80");
  if (!toForm) return steps;
  // The same steps backwards, each inverted.
  std::string backwards;
  backwards += Step(true, "+proj=cart +ellps=GRS80");
  if (form.height == EtrsHeight::Svs2010) backwards += Step(false, kQuasiGeoid);
  if (form.coordinates == EtrsCoordinates::Geographic) {
    backwards += Step(false, "+proj=unitconvert +xy_in=rad +xy_out=deg");
    backwards += Step(false, "+proj=axisswap +order=2,1");
  } else {
    backwards += Step(false, kTm);
  }
  return backwards;
}

// The frame steps from the side to ETRF2000 (D17) (`toSide` false) or back (true), in
// the chain's order: D96-17 -- D17 (ETRF2000) -- ITRF2000 -- ITRFyyyy.
std::string FrameSteps(const PipelineSide& side, bool toSide) {
  std::string steps;
  if (side.etrs == EtrsRealization::D96_17) {
    steps += HelmertStep(FramePair::D17ToD96_17, !toSide);
  } else if (side.etrs == EtrsRealization::None) {
    const bool itrfStep = HasItrfStep(side.itrs);
    if (toSide) {
      steps += HelmertStep(FramePair::Itrf2000ToEtrf2000, true);
      if (itrfStep) steps += HelmertStep(ItrfPairOf(side.itrs), true);
    } else {
      if (itrfStep) steps += HelmertStep(ItrfPairOf(side.itrs), false);
      steps += HelmertStep(FramePair::Itrf2000ToEtrf2000, false);
    }
  }
  return steps;
}

}  // namespace

std::string ProjPipeline(const PipelineSide& from, const PipelineSide& to) {
  std::string pipeline = "+proj=pipeline";
  pipeline += FormSteps(from.form, false);
  // Between two ETRS89 sides of one realization no frame step; D17 <-> D96-17 by the one
  // similarity; with an ITRS side every step through ETRF2000.
  if (from.etrs != to.etrs || from.etrs == EtrsRealization::None ||
      to.etrs == EtrsRealization::None) {
    pipeline += FrameSteps(from, false);
    pipeline += FrameSteps(to, true);
  }
  pipeline += FormSteps(to.form, true);
  return pipeline;
}

std::string ProjPipeline(Direction direction, EtrsRealization etrs, EtrsForm etrsForm,
                         ItrsRealization itrs, EtrsRealization targetEtrs,
                         EtrsForm targetEtrsForm) {
  const PipelineSide etrsSide{etrs, ItrsRealization::None, etrsForm};
  const PipelineSide itrsSide{EtrsRealization::None, itrs, EtrsForm{}};
  switch (direction) {
    case Direction::EtrsToItrs: return ProjPipeline(etrsSide, itrsSide);
    case Direction::ItrsToEtrs: return ProjPipeline(itrsSide, etrsSide);
    default:
      return ProjPipeline(etrsSide, {targetEtrs, ItrsRealization::None, targetEtrsForm});
  }
}

}  // namespace koravin
