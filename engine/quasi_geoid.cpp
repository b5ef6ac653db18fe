// Bilinear interpolation in SLO-VRP2016/Koper.
#include "engine/quasi_geoid.h"

#include <cstddef>

#include "engine/quasi_geoid_table.h"

namespace koravin {

namespace {

constexpr double kWest = 13.0;              // deg, first column
constexpr double kNorth = 47.0;             // deg, first row
constexpr double kColumnsPerDegree = 80.0;  // 0.0125 deg apart
constexpr double kRowsPerDegree = 120.0;    // 1/120 deg apart
constexpr double kMetresPerMillimetre = 0.001;

double GridValue(std::size_t row, std::size_t column) {
  return kSloVrp2016KoperMillimetres[row * kSloVrp2016KoperColumns + column];
}

// The cell of a point and the point's place in it.
struct Cell {
  std::size_t row = 0, column = 0;
  double fx = 0.0, fy = 0.0;  // east of the cell's west line, south of its north line
};

std::optional<Cell> CellOf(double latitude, double longitude) {
  // Grid coordinates: columns east of 13 deg, rows south of 47 deg.
  const double x = (longitude - kWest) * kColumnsPerDegree;
  const double y = (kNorth - latitude) * kRowsPerDegree;
  constexpr double kLastColumn = static_cast<double>(kSloVrp2016KoperColumns - 1);
  constexpr double kLastRow = static_cast<double>(kSloVrp2016KoperRows - 1);
  if (!(x >= 0.0 && x <= kLastColumn && y >= 0.0 && y <= kLastRow)) return std::nullopt;

  // The cell whose west and north lines are at or before the point; on the east and south
  // edges the last cell, so that the point lies on its far line.
  Cell cell;
  cell.column = static_cast<std::size_t>(x);
  cell.row = static_cast<std::size_t>(y);
  if (cell.column == kSloVrp2016KoperColumns - 1) --cell.column;
  if (cell.row == kSloVrp2016KoperRows - 1) --cell.row;
  cell.fx = x - static_cast<double>(cell.column);
  cell.fy = y - static_cast<double>(cell.row);
  return cell;
}

}  // namespace

std::optional<double> QuasiGeoidHeight(double latitude, double longitude) {
  const std::optional<Cell> found = CellOf(latitude, longitude);
  if (!found) return std::nullopt;
  const auto [row, column, fx, fy] = *found;
  const double north = (1.0 - fx) * GridValue(row, column) + fx * GridValue(row, column + 1);
  const double south =
      (1.0 - fx) * GridValue(row + 1, column) + fx * GridValue(row + 1, column + 1);
  return ((1.0 - fy) * north + fy * south) * kMetresPerMillimetre;
}

std::optional<std::array<double, 2>> QuasiGeoidGradient(double latitude, double longitude) {
  const std::optional<Cell> found = CellOf(latitude, longitude);
  if (!found) return std::nullopt;
  const auto [row, column, fx, fy] = *found;
  const double nw = GridValue(row, column), ne = GridValue(row, column + 1);
  const double sw = GridValue(row + 1, column), se = GridValue(row + 1, column + 1);
  const double byFx = (1.0 - fy) * (ne - nw) + fy * (se - sw);
  const double byFy = (1.0 - fx) * (sw - nw) + fx * (se - ne);
  // fx grows east by kColumnsPerDegree a degree, fy south by kRowsPerDegree.
  return std::array<double, 2>{-byFy * kRowsPerDegree * kMetresPerMillimetre,
                               byFx * kColumnsPerDegree * kMetresPerMillimetre};
}

}  // namespace koravin
