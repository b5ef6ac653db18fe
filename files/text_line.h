// Words of a line: runs of blanks (0x20) and tabs (0x09) separate; every other byte,
// commas, semicolons, quotation marks and CR included, belongs to a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace koravin {

// Owned zero-terminated text of one line or one word, with value semantics.
class CTextLine {
 public:
  CTextLine() = default;  // size 0, no buffer
  explicit CTextLine(const char* text);
  explicit CTextLine(std::string_view text);  // cut at a zero byte
  CTextLine(const CTextLine& other);
  CTextLine& operator=(const CTextLine& other);
  ~CTextLine();

  // Characters plus one for the terminating zero byte; 0 for a default object.
  std::int32_t size() const { return size_; }
  const char* text() const { return text_ != nullptr ? text_ : ""; }
  std::string_view view() const;

  CTextLine operator+(const char* text) const;
  CTextLine operator+(std::string_view text) const;

  std::int32_t WordCount() const;
  CTextLine Word(std::int32_t n) const;          // n >= 1; empty past the last word
  CTextLine TailFromWord(std::int32_t k) const;  // from the start of word k + 1 to the end

 private:
  std::int32_t size_ = 0;
  char* text_ = nullptr;
};

// The same rules on views, without copies, for the hot paths. Results equal CTextLine's.
std::size_t WordCount(std::string_view line);
std::string_view Word(std::string_view line, std::size_t n);          // n >= 1
std::string_view TailFromWord(std::string_view line, std::size_t k);  // k >= 0
// Stores up to `capacity` words in `words`; returns the number of words in the line,
// which may exceed `capacity`.
std::size_t SplitWords(std::string_view line, std::string_view* words, std::size_t capacity);

}  // namespace koravin
