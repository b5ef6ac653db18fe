// Conversions on the ETRS89 side, without ITRS: a position given in one realization of
// ETRS89 (D96-17, D17) and one form (X, Y, Z; latitude, longitude; D96/TM e, n; ellipsoidal
// or SVS2010 heights) to another realization and form. No step depends on time: D17 <->
// D96-17 is the chain's constant similarity, the rest is geometry on GRS80.
#pragma once

#include "engine/etrs_form.h"
#include "engine/point_state.h"

namespace koravin {

// One side of a conversion: the realization and the form of the numbers.
struct EtrsFrame {
  EtrsRealization realization = EtrsRealization::D96_17;
  EtrsForm form;

  friend constexpr bool operator==(const EtrsFrame&, const EtrsFrame&) = default;
};

// The steps of a conversion, in the order they are made. A step the two sides share is
// left out: between geodetic forms of one realization the position is not taken through
// X, Y, Z, e and n are kept when both sides are D96/TM, H when both have SVS2010 heights.
struct ConversionSteps {
  bool inverseProjection = false;  // D96/TM e, n --> latitude, longitude
  bool toEllipsoidal = false;      // SVS2010 H --> h = H + N
  bool toCartesian = false;        // latitude, longitude, h --> X, Y, Z
  bool d96ToD17 = false;           // the similarity D96-17 --> D17
  bool d17ToD96 = false;           // the similarity D17 --> D96-17
  bool toGeodetic = false;         // X, Y, Z --> latitude, longitude, h
  bool toNormal = false;           // h --> SVS2010 H = h - N
  bool projection = false;         // latitude, longitude --> D96/TM e, n
};
ConversionSteps StepsOf(const EtrsFrame& from, const EtrsFrame& to);

// Converts the three numbers of one position from `from` to `to` in place. The domain of
// the transformation is tested on the position given, and a form that has no value at
// either end (SVS2010 outside the grid, D96/TM beyond its zone) says so: PointFault::None
// when converted, the numbers untouched otherwise. Geocentric velocities need no
// conversion: the similarity between D17 and D96-17 leaves them as they are.
PointFault ConvertEtrsPosition(const EtrsFrame& from, const EtrsFrame& to,
                               FormNumbers& numbers);

}  // namespace koravin
