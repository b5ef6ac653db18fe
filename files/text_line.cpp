// Words of a line: only the blank and the horizontal tab separate, a zero byte ends the
// text. CTextLine is the owning value type; the free functions give the same results on
// views without copying, for the per-point paths of the file kinds.
#include "files/text_line.h"

#include <cstring>
#include <string>

namespace koravin {
namespace {

constexpr bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// The text of a line ends at its first zero byte.
std::string_view CutAtZero(std::string_view text) {
  if (text.empty()) return text;  // an empty view may have no data at all
  const void* zero = std::memchr(text.data(), '\0', text.size());
  if (zero == nullptr) return text;
  return text.substr(0, static_cast<const char*>(zero) - text.data());
}

char* CopyToNewBuffer(std::string_view text) {
  char* buffer = new char[text.size() + 1];
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return buffer;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Views

std::string_view TailFromWord(std::string_view line, std::size_t k) {
  line = CutAtZero(line);
  const std::size_t length = line.size();
  std::size_t i = 0;
  while (i < length && IsSeparator(line[i])) ++i;
  if (i == length) return {};
  if (k == 0) return line.substr(i);
  // A word begins wherever a separator is followed by a non-separator; the leading run
  // is already skipped, so the first such position starts word 2.
  std::size_t found = 0;
  for (std::size_t p = i; p + 1 < length; ++p) {
    if (IsSeparator(line[p]) && !IsSeparator(line[p + 1])) {
      if (++found == k) return line.substr(p + 1);
    }
  }
  return {};
}

std::string_view Word(std::string_view line, std::size_t n) {
  if (n == 0) return {};
  const std::string_view tail = TailFromWord(line, n - 1);
  std::size_t end = 0;
  while (end < tail.size() && !IsSeparator(tail[end])) ++end;
  return tail.substr(0, end);
}

std::size_t SplitWords(std::string_view line, std::string_view* words, std::size_t capacity) {
  line = CutAtZero(line);
  const std::size_t length = line.size();
  std::size_t count = 0;
  std::size_t p = 0;
  while (true) {
    while (p < length && IsSeparator(line[p])) ++p;
    if (p == length) break;
    const std::size_t start = p;
    while (p < length && !IsSeparator(line[p])) ++p;
    if (count < capacity) words[count] = line.substr(start, p - start);
    ++count;
  }
  return count;
}

std::size_t WordCount(std::string_view line) { return SplitWords(line, nullptr, 0); }

// ---------------------------------------------------------------------------------
// CTextLine

CTextLine::CTextLine(const char* text) {
  if (text == nullptr) return;
  const std::size_t length = std::strlen(text);
  text_ = CopyToNewBuffer({text, length});
  size_ = static_cast<std::int32_t>(length + 1);
}

CTextLine::CTextLine(std::string_view text) {
  text = CutAtZero(text);
  text_ = CopyToNewBuffer(text);
  size_ = static_cast<std::int32_t>(text.size() + 1);
}

CTextLine::CTextLine(const CTextLine& other) : size_(other.size_) {
  if (other.text_ != nullptr) text_ = CopyToNewBuffer(other.view());
}

CTextLine& CTextLine::operator=(const CTextLine& other) {
  if (this == &other) return *this;
  char* copy = other.text_ != nullptr ? CopyToNewBuffer(other.view()) : nullptr;
  delete[] text_;
  text_ = copy;
  size_ = other.size_;
  return *this;
}

CTextLine::~CTextLine() { delete[] text_; }

std::string_view CTextLine::view() const {
  if (text_ == nullptr) return {};
  return {text_, static_cast<std::size_t>(size_ - 1)};
}

CTextLine CTextLine::operator+(const char* text) const {
  return *this + std::string_view(text != nullptr ? text : "");
}

CTextLine CTextLine::operator+(std::string_view text) const {
  text = CutAtZero(text);
  std::string joined;
  joined.reserve(view().size() + text.size());
  joined.append(view());
  joined.append(text);
  return CTextLine(std::string_view(joined));
}

std::int32_t CTextLine::WordCount() const {
  return static_cast<std::int32_t>(koravin::WordCount(view()));
}

CTextLine CTextLine::Word(std::int32_t n) const {
  if (n < 1) return CTextLine(std::string_view());
  return CTextLine(koravin::Word(view(), static_cast<std::size_t>(n)));
}

CTextLine CTextLine::TailFromWord(std::int32_t k) const {
  if (k < 0) return CTextLine(std::string_view());
  return CTextLine(koravin::TailFromWord(view(), static_cast<std::size_t>(k)));
}

}  // namespace koravin
