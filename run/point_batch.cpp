#include "run/point_batch.h"

namespace koravin {

void PointBatch::Add(const PointState& point, const Words& words, std::uint64_t lineNumber,
                     std::size_t lineSize) {
  Kept kept{};
  kept.lineNumber = lineNumber;
  kept.lineSize = lineSize;
  const std::string_view given[kWords] = {words.name, words.x,  words.y,  words.z,
                                          words.vx,   words.vy, words.vz, words.rest};
  kept.bounds[0] = words_.size();
  for (std::size_t k = 0; k < kWords; ++k) {
    words_.append(given[k]);
    kept.bounds[k + 1] = words_.size();
  }
  points_.push_back(point);
  kept_.push_back(kept);
}

PointBatch::Words PointBatch::WordsOf(std::size_t i) const {
  const Kept& kept = kept_[i];
  return {Word(kept, 0), Word(kept, 1), Word(kept, 2), Word(kept, 3),
          Word(kept, 4), Word(kept, 5), Word(kept, 6), Word(kept, 7)};
}

OutsideTexts PointBatch::TextsOf(std::size_t i) const {
  const Words words = WordsOf(i);
  OutsideTexts texts;
  texts.name = words.name;
  texts.x = words.x;
  texts.y = words.y;
  texts.z = words.z;
  texts.vx = words.vx;
  texts.vy = words.vy;
  texts.vz = words.vz;
  texts.lineNumber = kept_[i].lineNumber;
  return texts;
}

void PointBatch::Clear() {
  points_.clear();
  kept_.clear();
  words_.clear();
}

}  // namespace koravin
