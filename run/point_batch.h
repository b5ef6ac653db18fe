// The data points of a main pass held until the chain takes them together.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/point_state.h"
#include "run/report.h"

namespace koravin {

// Points of one run held for the chain's block path, which is several times faster than a
// point at a time (the iteration from ITRS to ETRS89 at rest in ETRF2000 most of all). Each
// point keeps a copy of the words of its line that its output line and its report lines
// need, since the input's buffer moves on meanwhile.
class PointBatch {
 public:
  // The words of a point's line: its name, the words of its numbers, the rest of the line.
  struct Words {
    std::string_view name, x, y, z, vx, vy, vz, rest;
  };
  // The name and the words of the numbers into a record with members of those names (a
  // line as read, the report's texts).
  template <class Record>
  static void CopyNumberWords(const Words& words, Record& record) {
    record.name = words.name;
    record.x = words.x;
    record.y = words.y;
    record.z = words.z;
    record.vx = words.vx;
    record.vy = words.vy;
    record.vz = words.vz;
  }
  // Full at 256 points, or once their words take 1 MiB: a file of long lines is never
  // held whole.
  static constexpr std::size_t kMostPoints = 256;
  static constexpr std::size_t kMostWordBytes = std::size_t{1} << 20;

  PointBatch();

  // A point as read, the words of its line, the line's number (from 1) and the text that
  // its words lie in (the line, or the reader's copy of it), which is copied once.
  void Add(const PointState& point, const Words& words, std::uint64_t lineNumber,
           std::string_view text);
  bool Full() const { return points_.size() >= kMostPoints || words_.size() >= kMostWordBytes; }
  std::size_t Size() const { return points_.size(); }
  // The points, replaced by their results once the run has handled them.
  std::span<PointState> Points() { return points_; }
  // The words of point i, valid until the next Add or Clear.
  Words WordsOf(std::size_t i) const;
  // Its words and line number as the report lists them.
  OutsideTexts TextsOf(std::size_t i) const;
  // The size of its line's text (and of a word copied apart), the room its output line
  // needs.
  std::size_t LineSize(std::size_t i) const {
    return (i + 1 < kept_.size() ? kept_[i + 1].text : words_.size()) - kept_[i].text;
  }
  // Empty again, its room kept.
  void Clear();

 private:
  static constexpr std::size_t kWords = 8;
  struct Kept {
    std::size_t text;  // where the copy of its text begins in words_
    // Word k: its offset in the text and its size (a line is at most 64 MiB, LineReader's
    // longest).
    std::array<std::uint32_t, kWords> first;
    std::array<std::uint32_t, kWords> size;
    std::uint64_t lineNumber;
  };
  std::string_view Word(const Kept& kept, std::size_t k) const {
    return {words_.data() + kept.text + kept.first[k], kept.size[k]};
  }

  std::vector<PointState> points_;
  std::vector<Kept> kept_;
  std::string words_;
};

}  // namespace koravin
