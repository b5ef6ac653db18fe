// TXT and PRN line reading, the output line and the single-byte check.
#include "files/txt_format.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "files/text_line.h"
#include "platform/safe_file.h"

namespace koravin {

namespace {

// These must be the same two characters that SplitWords separates on; if the two sets differed,
// the attributes would not start at the word after the last one kept.
bool IsWordSeparator(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipSeparators(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsWordSeparator(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

TxtLineReader::TxtLineReader(bool velocitiesFromFile)
    : velocitiesFromFile_(velocitiesFromFile),
      wordsNeeded_(velocitiesFromFile ? kTxtWordsWithVelocities : kTxtWordsWithoutVelocities) {}

// The result refers to a member that the next call overwrites, and its views point into the
// caller's text, so a line must be used up before the next one is read.
const TxtLine& TxtLineReader::Read(std::string_view text) {
  line_ = TxtLine{};
  // SplitWords cuts at a zero byte by itself, but the attributes are taken from this text further
  // down and would otherwise run on past the zero byte.
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);

  // The count can exceed the number of words stored, which shows that attributes follow. With too
  // few words, the rest of the array still holds views from an earlier line, so nothing may be
  // read from it before the count is checked.
  const std::size_t count = SplitWords(text, words_.data(), wordsNeeded_);
  if (count == 0) return line_;  // Empty
  if (count < wordsNeeded_) {
    line_.kind = TxtLineKind::Bad;
    return line_;
  }
  line_.kind = TxtLineKind::Point;
  line_.name = words_[0];
  line_.x = words_[1];
  line_.y = words_[2];
  line_.z = words_[3];
  line_.point.X = ParseNumber(line_.x);
  line_.point.Y = ParseNumber(line_.y);
  line_.point.Z = ParseNumber(line_.z);
  if (velocitiesFromFile_) {
    line_.vx = words_[4];
    line_.vy = words_[5];
    line_.vz = words_[6];
    line_.point.VX = ParseNumber(line_.vx);
    line_.point.VY = ParseNumber(line_.vy);
    line_.point.VZ = ParseNumber(line_.vz);
  }
  // The further attributes start after the last word kept above.
  const std::string_view last = words_[wordsNeeded_ - 1];
  // The stored words are views into this same text, so the pointer difference is an offset in it.
  // For "A 1 2 3  x y" without velocities the last word "3" lies at 6, afterLast is 7, and
  // skipping two blanks gives "x y".
  const std::size_t afterLast = static_cast<std::size_t>(last.data() - text.data()) + last.size();
  line_.attributes = SkipSeparators(text.substr(afterLast));
  return line_;
}

void FormatTxtPointLine(std::string& out, const TxtLine& line, const PointState& point,
                        bool velocitiesFromFile, DecimalMark mark) {
  // Wrapping the mark in a notation sends both overloads through one body, so the line layout is
  // defined once.
  FormatTxtPointLine(out, line, point, velocitiesFromFile, PositionNotation{mark});
}

void FormatTxtPointLine(std::string& out, const TxtLine& line, const PointState& point,
                        bool velocitiesFromFile, const PositionNotation& notation) {
  const DecimalMark mark = notation.mark;
  out.append(line.name);
  const double coordinates[] = {point.X, point.Y, point.Z};
  const std::string_view coordinateTexts[] = {line.x, line.y, line.z};
  for (std::size_t i = 0; i < 3; ++i) {
    out.push_back(' ');
    // The index tells the writer which of the three coordinates it has, and the input word goes
    // along as the text for a value that is not finite.
    WritePositionNumber(out, coordinates[i], notation, i, coordinateTexts[i]);
  }
  if (velocitiesFromFile) {
    const double velocities[] = {point.VX, point.VY, point.VZ};
    const std::string_view velocityTexts[] = {line.vx, line.vy, line.vz};
    for (std::size_t i = 0; i < 3; ++i) {
      out.push_back(' ');
      WriteNumberOrText(out, velocities[i], mark, velocityTexts[i]);
    }
  }
  // Each further attribute as it was, runs of blanks and tabs between them as one blank.
  std::string_view rest = SkipSeparators(line.attributes);
  // The blank goes before each word, so no blank is left at the end and a line without attributes
  // gets nothing added. Attributes "x", two tabs, "y" come out as " x y".
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsWordSeparator(rest[end])) ++end;
    out.push_back(' ');
    out.append(rest.substr(0, end));
    rest = SkipSeparators(rest.substr(end));
  }
}

SingleByteCheck CheckSingleByteText(const std::string& path) {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file(OpenInputFile(path));
  if (!file) return SingleByteCheck::Unreadable;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (got > 0 && std::memchr(buffer.data(), '\0', got) != nullptr) {
      return SingleByteCheck::HasZeroByte;
    }
    // A short read means either the end of the file or an error, and ferror tells them apart. A
    // file of exactly 65536 bytes needs a second read, which returns 0; an empty file ends here at
    // once as SingleByte.
    if (got < buffer.size()) {
      return std::ferror(file.get()) ? SingleByteCheck::Unreadable : SingleByteCheck::SingleByte;
    }
  }
}

}  // namespace koravin
