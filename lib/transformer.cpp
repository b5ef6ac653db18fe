// The public API over the engine: the frames, forms and epochs of the library's types
// turned into the engine's request, and the run's rule for each point.
#include <cmath>
#include <cstdio>
#include <string>

#include "calendar/determination_time.h"
#include "engine/domain.h"
#include "engine/etrs_conversion.h"
#include "engine/point_state.h"
#include "engine/transform.h"
#include "koravin/koravin.h"
#include "lib/names.h"

namespace koravin {

namespace {

std::string Count(std::size_t n) { return std::to_string(n); }

// The span's length is n, or it is empty and may be.
void CheckLength(std::size_t length, std::size_t n, const char* name, bool mayBeEmpty) {
  if (length == n || (mayBeEmpty && length == 0)) return;
  throw Error(std::string(name) + " has " + Count(length) + " values for " + Count(n) +
              " points");
}

void CheckFinite(std::span<const double> values, const char* name) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) {
      throw Error(std::string(name) + "[" + Count(i) + "] is not a finite number");
    }
  }
}

bool HasVelocities(std::span<const double> vx, std::span<const double> vy,
                   std::span<const double> vz) {
  return !vx.empty() || !vy.empty() || !vz.empty();
}

// The settings of a transformer's chain as a run holds them.
struct Chain {
  TransformRequest request;
  EtrsForm inputForm;
  EtrsForm outputForm;
  // ETRS89 on both sides: the conversion from `from` to `to` instead of the request.
  bool conversion = false;
  EtrsFrame from;
  EtrsFrame to;
};

Chain ChainOf(const TransformerOptions& options) {
  const RunSettings settings = SettingsOfOptions(options.source, options.target,
                                                 options.etrsCoordinates, options.etrsHeight,
                                                 options.from, options.to);
  Chain chain;
  if (settings.IsEtrsConversion()) {
    chain.conversion = true;
    chain.from = {settings.etrsRealization, settings.etrsForm};
    chain.to = {settings.targetEtrsRealization, settings.targetEtrsForm};
    chain.inputForm = settings.etrsForm;
    chain.outputForm = settings.targetEtrsForm;
    return chain;
  }
  chain.request.etrs = settings.etrsRealization;
  chain.request.itrs = settings.itrsRealization;
  chain.request.direction = settings.direction;
  chain.request.referenceEpoch = D17Epoch;
  (settings.direction == Direction::ItrsToEtrs ? chain.outputForm : chain.inputForm) =
      settings.etrsForm;
  return chain;
}

// ETRS89 on both sides, point by point as a run converts them: the position converted (or
// kept, with the reason), the velocities tested and kept as they are.
std::size_t Convert(const Chain& chain, const ConstPoints& in, const Points& out,
                    bool velocities, std::span<PointResult> results) {
  std::size_t converted = 0;
  for (std::size_t i = 0; i < in.x.size(); ++i) {
    FormNumbers numbers{in.x[i], in.y[i], in.z[i]};
    const bool inside = ConvertEtrsPosition(chain.from, chain.to, numbers) == PointFault::None;
    bool plausible = true;
    if (velocities) {
      plausible = IsVelocityPlausible({0.0, 0.0, 0.0, in.vx[i], in.vy[i], in.vz[i]});
      out.vx[i] = in.vx[i];
      out.vy[i] = in.vy[i];
      out.vz[i] = in.vz[i];
    }
    if (!plausible) numbers = {in.x[i], in.y[i], in.z[i]};
    out.x[i] = numbers[0];
    out.y[i] = numbers[1];
    out.z[i] = numbers[2];
    if (inside && plausible) ++converted;
    if (!results.empty()) {
      results[i] = static_cast<PointResult>((inside ? 0 : 1) | (plausible ? 0 : 2));
    }
  }
  return converted;
}

}  // namespace

double EpochOf(const UtcTime& time) {
  DeterminationTime determination = DeterminationOf(time);
  RunSettings settings = SettingsOfFrames(Frame::D96_17, Frame::Itrf2014);
  settings.inputKind = InputKind::Csv;  // a kind the date's checks do not look at
  if (ValidateRunSettings(settings, determination)) {
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    throw Error(std::string("no such UTC time of determination: ") + text +
                " (Gregorian dates from 1582-10-15, hours 0-23, minutes and seconds 0-59)");
  }
  ComputeEpoch(determination);
  return determination.epoch;
}

Transformer::Transformer(const TransformerOptions& options) : options_(options) {
  const Chain chain = ChainOf(options_);  // checks the frames and the forms
  if (chain.conversion && options_.epoch) {
    throw Error("no epoch with ETRS89 on both sides: no step of the conversion depends on time");
  }
  if (options_.epoch && !std::isfinite(*options_.epoch)) {
    throw Error("the epoch is not a finite number");
  }
}

std::size_t Transformer::Transform(const Points& points, std::span<const double> epochs,
                                   std::span<PointResult> results) const {
  const ConstPoints in{points.x, points.y, points.z, points.vx, points.vy, points.vz};
  return Transform(in, points, epochs, results);
}

std::size_t Transformer::Transform(const ConstPoints& in, const Points& out,
                                   std::span<const double> epochs,
                                   std::span<PointResult> results) const {
  // Every check before the first write: an Error leaves the arrays as they were.
  const std::size_t n = in.x.size();
  CheckLength(in.y.size(), n, "y", false);
  CheckLength(in.z.size(), n, "z", false);
  const bool velocities = HasVelocities(in.vx, in.vy, in.vz);
  if (velocities) {
    CheckLength(in.vx.size(), n, "vx", false);
    CheckLength(in.vy.size(), n, "vy", false);
    CheckLength(in.vz.size(), n, "vz", false);
  }
  CheckLength(out.x.size(), n, "the output x", false);
  CheckLength(out.y.size(), n, "the output y", false);
  CheckLength(out.z.size(), n, "the output z", false);
  if (HasVelocities(out.vx, out.vy, out.vz) != velocities) {
    throw Error(velocities ? "the output has no velocities for the velocities given"
                           : "the output has velocities but none are given");
  }
  if (velocities) {
    CheckLength(out.vx.size(), n, "the output vx", false);
    CheckLength(out.vy.size(), n, "the output vy", false);
    CheckLength(out.vz.size(), n, "the output vz", false);
  }
  CheckLength(epochs.size(), n, "epochs", true);
  CheckLength(results.size(), n, "results", true);
  Chain chain = ChainOf(options_);
  if (chain.conversion && !epochs.empty()) {
    throw Error("no epochs with ETRS89 on both sides: no step of the conversion depends on time");
  }
  if (!chain.conversion && epochs.empty() && !options_.epoch) {
    throw Error("no epoch: give the transformer an epoch or each point its own");
  }
  CheckFinite(in.x, "x");
  CheckFinite(in.y, "y");
  CheckFinite(in.z, "z");
  CheckFinite(in.vx, "vx");
  CheckFinite(in.vy, "vy");
  CheckFinite(in.vz, "vz");
  CheckFinite(epochs, "epochs");

  if (chain.conversion) return Convert(chain, in, out, velocities, results);
  TransformRequest& request = chain.request;
  request.velocitySource = velocities ? VelocitySource::FromFile : VelocitySource::ZeroInEtrf2000;
  if (options_.epoch) request.epoch = *options_.epoch;
  if (chain.inputForm.IsGeocentric() && chain.outputForm.IsGeocentric()) {
    // The common case, with the chain's factors taken once for all points.
    const PointColumns from{in.x.data(),  in.y.data(),  in.z.data(),
                            in.vx.data(), in.vy.data(), in.vz.data()};
    const MutablePointColumns to{out.x.data(),  out.y.data(),  out.z.data(),
                                 out.vx.data(), out.vy.data(), out.vz.data()};
    return TransformGeocentricPoints(request, n, velocities ? from : PointColumns{from.x, from.y, from.z},
                                     velocities ? to : MutablePointColumns{to.x, to.y, to.z},
                                     epochs.empty() ? nullptr : epochs.data(),
                                     results.empty() ? nullptr
                                                     : reinterpret_cast<std::uint8_t*>(results.data()));
  }
  std::size_t transformed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    PointState point{in.x[i], in.y[i], in.z[i], 0.0, 0.0, 0.0};
    if (velocities) {
      point.VX = in.vx[i];
      point.VY = in.vy[i];
      point.VZ = in.vz[i];
    }
    if (!epochs.empty()) request.epoch = epochs[i];
    const PointChecks checks = TransformPointInForms(request, chain.inputForm, chain.outputForm,
                                                     velocities, point);
    out.x[i] = point.X;
    out.y[i] = point.Y;
    out.z[i] = point.Z;
    if (velocities) {
      out.vx[i] = point.VX;
      out.vy[i] = point.VY;
      out.vz[i] = point.VZ;
    }
    if (checks.Passed()) ++transformed;
    if (!results.empty()) {
      results[i] = static_cast<PointResult>((checks.positionInside ? 0 : 1) |
                                            (checks.velocityPlausible ? 0 : 2));
    }
  }
  return transformed;
}

}  // namespace koravin
