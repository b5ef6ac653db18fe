// The grid of SLO-VRP2016/Koper as the build compiles it in (engine/geoid_table.cmake makes
// its definition from engine/data/SLO-VRP2016-Koper.grid). SLO-VRP2016/Koper, (c) GURS,
// CC BY 4.0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace koravin {

inline constexpr std::size_t kSloVrp2016KoperColumns = 321;  // 13.0 to 17.0 deg E by 1/80 deg
inline constexpr std::size_t kSloVrp2016KoperRows = 241;     // 47.0 to 45.0 deg N by 1/120 deg

// N in millimetres, row by row from north (47 deg) to south (45 deg), each row from west
// (13 deg) to east (17 deg).
extern const std::uint16_t
    kSloVrp2016KoperMillimetres[kSloVrp2016KoperRows * kSloVrp2016KoperColumns];

}  // namespace koravin
