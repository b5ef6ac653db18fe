// Reference values kept as data (tests/data/engine/*.txt, made by make_references.sh with
// PROJ): rows of numbers separated by blanks, '#' lines are comments.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace koravin::testing {

inline std::vector<std::vector<double>> ReadReferenceTable(const std::string& name,
                                                           std::size_t columns) {
  const std::string path = std::string(KORAVIN_TEST_DATA_DIR) + "/engine/" + name;
  std::ifstream file(path);
  EXPECT_TRUE(file.is_open()) << path;
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<double> row;
    double value = 0.0;
    while (words >> value) row.push_back(value);
    EXPECT_EQ(row.size(), columns) << path << ": " << line;
    if (row.size() == columns) rows.push_back(row);
  }
  EXPECT_FALSE(rows.empty()) << path;
  return rows;
}

}  // namespace koravin::testing
