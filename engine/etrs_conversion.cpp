/*
 * Converts a position between realizations and forms of ETRS89 by one of two routes, chosen by a
 * predicate that both functions share. When the realizations differ or a side is geocentric, the
 * position goes through X, Y, Z, where the similarity is applied; otherwise it stays in latitude,
 * longitude and height. StepsOf only tells which steps a conversion has, while ConvertEtrsPosition
 * carries them out, so a change to one must be matched in the other.
 */
#include "engine/etrs_conversion.h"

#include <optional>

#include "engine/domain.h"
#include "engine/frame_kernels.h"

namespace koravin {

namespace {

bool IsTm(EtrsForm form) { return form.coordinates == EtrsCoordinates::Tm; }
bool IsSvs2010(EtrsForm form) {
  return !form.IsGeocentric() && form.height == EtrsHeight::Svs2010;
}

// Whether the conversion goes through X, Y, Z: another realization, or a geocentric side.
bool ThroughCartesian(const EtrsFrame& from, const EtrsFrame& to) {
  return from.realization != to.realization || from.form.IsGeocentric() ||
         to.form.IsGeocentric();
}

}  // namespace

ConversionSteps StepsOf(const EtrsFrame& from, const EtrsFrame& to) {
  ConversionSteps steps;
  if (ThroughCartesian(from, to)) {
    steps.inverseProjection = IsTm(from.form);
    steps.toEllipsoidal = IsSvs2010(from.form);
    steps.toCartesian = !from.form.IsGeocentric();
    steps.d96ToD17 = from.realization == EtrsRealization::D96_17 &&
                     to.realization == EtrsRealization::D17;
    steps.d17ToD96 = from.realization == EtrsRealization::D17 &&
                     to.realization == EtrsRealization::D96_17;
    steps.toGeodetic = !to.form.IsGeocentric();
    steps.toNormal = IsSvs2010(to.form);
    steps.projection = IsTm(to.form);
    return steps;
  }
  // Geodetic forms of one realization.
  const bool heightsDiffer = from.form.height != to.form.height;
  // A change of height needs latitude and longitude for the grid even when both sides are D96/TM.
  // From D96/TM with H to D96/TM with h, this step and toEllipsoidal are set but projection is
  // not, because e and n are kept.
  steps.inverseProjection = IsTm(from.form) && (!IsTm(to.form) || heightsDiffer);
  steps.toEllipsoidal = heightsDiffer && IsSvs2010(from.form);
  steps.toNormal = heightsDiffer && IsSvs2010(to.form);
  steps.projection = IsTm(to.form) && !IsTm(from.form);
  return steps;
}

PointFault ConvertEtrsPosition(const EtrsFrame& from, const EtrsFrame& to,
                               FormNumbers& numbers) {
  if (ThroughCartesian(from, to)) {
    CartesianPoint xyz;
    if (const PointFault fault = GeocentricFromForm(from.form, numbers, xyz);
        fault != PointFault::None) {
      return fault;
    }
    const ConversionSteps steps = StepsOf(from, to);
    if (steps.d96ToD17 || steps.d17ToD96) {
      const PointState p{xyz.X, xyz.Y, xyz.Z};
      const PointState q = steps.d96ToD17 ? kernel::D96_17ToD17(p, D96FactorsConstant())
                                          : kernel::D17ToD96_17(p, D96FactorsConstant());
      xyz = {q.X, q.Y, q.Z};
    }
    return FormFromGeocentric(to.form, xyz, numbers);
  }
  // Geodetic forms of one realization: through latitude, longitude and h, and what the two
  // forms share is kept as given.
  PointFault fault = PointFault::None;
  const std::optional<GeodeticPoint> geodetic =
      GeodeticFromForm(from.form, numbers, nullptr, &fault);
  if (!geodetic) return fault;
  if (!IsGeodeticInDomain(*geodetic)) return PointFault::OutsideDomain;
  const std::optional<FormNumbers> result = FormFromGeodetic(to.form, *geodetic, nullptr, &fault);
  if (!result) return fault;
  // The array is both input and output, so the given numbers are saved before the result replaces
  // them.
  const FormNumbers given = numbers;
  numbers = *result;
  if (IsTm(from.form) && IsTm(to.form)) {
    numbers[0] = given[0];
    numbers[1] = given[1];
  }
  // With SVS2010 heights on both sides N was added and subtracted again; restoring H avoids the
  // rounding. The grid must still cover the point.
  if (from.form.height == to.form.height) numbers[2] = given[2];
  return PointFault::None;
}

}  // namespace koravin
