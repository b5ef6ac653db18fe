#include "run/point_batch.h"

#include <cstdint>

namespace koravin {

PointBatch::PointBatch() {
  points_.reserve(kMostPoints);
  kept_.reserve(kMostPoints);
}

void PointBatch::Add(const PointState& point, const Words& words, std::uint64_t lineNumber,
                     std::string_view text) {
  Kept kept;
  kept.text = words_.size();
  kept.lineNumber = lineNumber;
  words_.append(text);
  const auto place = [this, &kept, text](std::size_t k, std::string_view word) {
    // The word's offset, computed as integers: a word from elsewhere (which a caller does
    // not give) would wrap beyond the text and is then copied by itself.
    std::size_t at = reinterpret_cast<std::uintptr_t>(word.data()) -
                     reinterpret_cast<std::uintptr_t>(text.data());
    if (word.empty()) {
      at = 0;  // it may have no address
    } else if (at > text.size() || word.size() > text.size() - at) [[unlikely]] {
      at = words_.size() - kept.text;
      words_.append(word);
    }
    kept.first[k] = static_cast<std::uint32_t>(at);
    kept.size[k] = static_cast<std::uint32_t>(word.size());
  };
  place(0, words.name);
  place(1, words.x);
  place(2, words.y);
  place(3, words.z);
  place(4, words.vx);
  place(5, words.vy);
  place(6, words.vz);
  place(7, words.rest);
  kept_.push_back(kept);
  points_.push_back(point);
}

PointBatch::Words PointBatch::WordsOf(std::size_t i) const {
  const Kept& kept = kept_[i];
  return {Word(kept, 0), Word(kept, 1), Word(kept, 2), Word(kept, 3),
          Word(kept, 4), Word(kept, 5), Word(kept, 6), Word(kept, 7)};
}

OutsideTexts PointBatch::TextsOf(std::size_t i) const {
  OutsideTexts texts;
  CopyNumberWords(WordsOf(i), texts);
  texts.lineNumber = kept_[i].lineNumber;
  return texts;
}

void PointBatch::Clear() {
  points_.clear();
  kept_.clear();
  words_.clear();
}

}  // namespace koravin
