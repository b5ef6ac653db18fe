#include "files/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/recording_host.h"

namespace koravin {
namespace {

using testing::ScratchFolder;
using testing::WriteBytes;

std::vector<std::string> ReadAllLines(LineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(line)) lines.emplace_back(line);
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class LineReaderLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderLines, SplitsAsDocumented) {
  const LineCase& c = GetParam();
  ScratchFolder folder(std::string("line-reader-") + c.name);
  const std::string path = folder.File("input.txt");
  WriteBytes(path, c.bytes);

  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(ReadAllLines(reader), c.lines);
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.LineNumber(), c.lines.size());
  std::string_view line;
  EXPECT_FALSE(reader.ReadLine(line)) << "the end stays the end";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderLines,
    ::testing::Values(
        LineCase{"crlf", "a b\r\nc d\r\n", {"a b", "c d", ""}},
        LineCase{"lf", "a\nb\n", {"a", "b", ""}},
        LineCase{"no_final_lf", "a\r\nlast", {"a", "last"}},
        LineCase{"empty_file", "", {""}},
        LineCase{"cr_only", "a b\rc d\r", {"a b", "c d", ""}},
        LineCase{"cr_only_no_final_cr", "a\rlast", {"a", "last"}},
        LineCase{"lone_cr_ends_a_line", "a\rb\r\n\r\r\n", {"a", "b", "", "", ""}},
        LineCase{"mixed_line_ends", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "", "e"}},
        LineCase{"lf_cr_is_two_ends", "a\n\rb", {"a", "", "b"}},
        LineCase{"empty_lines", "\n\r\n\n", {"", "", "", ""}},
        LineCase{"zero_byte_cuts_the_line", std::string("ab\0cd\r\nnext", 11), {"ab", "next"}},
        LineCase{"bytes_unchanged", "\x8a\x9e\xe8 \xff\n", {"\x8a\x9e\xe8 \xff", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, ReadsLinesLongerThanTheBufferWhole) {
  ScratchFolder folder("line-reader-long");
  const std::string path = folder.File("long.txt");
  // Lines across the 1 MiB read boundary and one of 3 MiB: each must come back whole.
  const std::string shortLine(2047, 'x');
  const std::string longLine(3 * 1024 * 1024 + 17, 'y');
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 600; ++i) {
    std::string line = std::to_string(i) + shortLine;
    bytes += line + "\r\n";
    expected.push_back(line);
  }
  bytes += longLine + "\r\n";
  expected.push_back(longLine);
  bytes += "tail";
  expected.emplace_back("tail");
  WriteBytes(path, bytes);

  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  const std::vector<std::string> lines = ReadAllLines(reader);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// A CR LF that straddles the end of the first 1 MiB read, or the LF right after it; a lone
// CR as the last byte of the read, whose line ends only once the next byte is known.
TEST(LineReader, LineEndsAcrossTheReadBoundary) {
  ScratchFolder folder("line-reader-boundary");
  const std::string path = folder.File("boundary.txt");
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (const std::string end : {"\r\n", "\r", "\n"}) {
    for (const std::size_t length : {kChunk - 2, kChunk - 1, kChunk}) {
      const std::string first(length, 'x');
      WriteBytes(path, first + end + "next" + end);
      LineReader reader;
      ASSERT_TRUE(reader.Open(path));
      EXPECT_EQ(ReadAllLines(reader), (std::vector<std::string>{first, "next", ""}))
          << length << " " << end.size();
      EXPECT_EQ(reader.BytesRead(), length + 4 + 2 * end.size());
    }
  }
}

// The longest line is a limit to the byte: a line of that many bytes is read whole
// (whatever its end), one byte more is a failed read; the buffer stays within the limit and
// one read, and a line cut by the limit tells whether it held a zero byte.
TEST(LineReader, TheLongestLineIsExact) {
  ScratchFolder folder("line-reader-longest");
  const std::string path = folder.File("long.txt");
  constexpr std::size_t kLimit = std::size_t{3} << 20;
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  const struct {
    std::string bytes;
    bool read;
    bool zeroByte;
  } cases[] = {
      {std::string(kLimit, 'x') + "\r\nnext", true, false},
      {std::string(kLimit, 'x') + "\rnext", true, false},
      {std::string(kLimit, 'x'), true, false},
      {std::string(kLimit + 1, 'x') + "\r\n", false, false},
      {std::string(kLimit + 1, 'x'), false, false},
      {std::string(kLimit + kChunk, 'x') + "\n", false, false},
      {std::string(kLimit + kChunk, '\0'), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    WriteBytes(path, c.bytes);
    LineReader reader;
    reader.SetLongestLine(kLimit);
    ASSERT_TRUE(reader.Open(path));
    std::string_view line;
    EXPECT_EQ(reader.ReadLine(line), c.read);
    EXPECT_EQ(reader.Failed(), !c.read);
    if (c.read) {
      EXPECT_EQ(line.size(), kLimit);
    }
    EXPECT_EQ(reader.LineHadZeroByte(), c.zeroByte);
    EXPECT_LE(reader.HeldBytes(), kLimit + kChunk);
  }
}

TEST(LineReader, RewindStartsAgainFromTheFirstLine) {
  ScratchFolder folder("line-reader-rewind");
  const std::string path = folder.File("input.txt");
  WriteBytes(path, "one\r\ntwo\r\nthree");

  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(line));
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(reader.LineNumber(), 2u);
  ASSERT_TRUE(reader.Rewind());
  EXPECT_EQ(reader.LineNumber(), 0u);
  EXPECT_EQ(ReadAllLines(reader), (std::vector<std::string>{"one", "two", "three"}));
  ASSERT_TRUE(reader.Rewind()) << "also after the end was reached";
  EXPECT_EQ(ReadAllLines(reader).size(), 3u);
}

// How far a file is read, in bytes of the lines returned with their line ends, across the
// buffer's refills; the file's size as opened; a stream has none.
TEST(LineReader, BytesReadAndSize) {
  ScratchFolder folder("line-reader-bytes");
  const std::string path = folder.File("input.txt");
  std::string bytes;
  std::vector<std::uint64_t> ends;
  for (int i = 0; i < 200000; ++i) {  // about 3 MiB: several refills of the buffer
    bytes += std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    ends.push_back(bytes.size());
  }
  bytes += "last";
  ends.push_back(bytes.size());
  WriteBytes(path, bytes);

  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.Size(), bytes.size());
  EXPECT_EQ(reader.BytesRead(), 0u);
  std::string_view line;
  for (const std::uint64_t end : ends) {
    ASSERT_TRUE(reader.ReadLine(line));
    ASSERT_EQ(reader.BytesRead(), end) << reader.LineNumber();
  }
  EXPECT_FALSE(reader.ReadLine(line));
  ASSERT_TRUE(reader.Rewind());
  EXPECT_EQ(reader.BytesRead(), 0u);
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(reader.BytesRead(), 3u);

  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  std::fputs("1 2 3\n4 5 6\n", stream);
  std::rewind(stream);
  LineReader streamReader;
  streamReader.OpenStream(stream);
  EXPECT_EQ(streamReader.Size(), 0u);
  ASSERT_TRUE(streamReader.ReadLine(line));
  ASSERT_TRUE(streamReader.Rewind());
  ASSERT_TRUE(streamReader.ReadLine(line));
  ASSERT_TRUE(streamReader.ReadLine(line));
  EXPECT_EQ(streamReader.BytesRead(), 12u);
  streamReader.Close();
  std::fclose(stream);
}

TEST(LineReader, MissingFileDoesNotOpen) {
  ScratchFolder folder("line-reader-missing");
  LineReader reader;
  EXPECT_FALSE(reader.Open(folder.File("absent.txt")));
  EXPECT_FALSE(reader.IsOpen());
  std::string_view line;
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_FALSE(reader.Rewind());
}

// A folder chosen as input must not read as an empty file.
TEST(LineReader, FolderIsAFailureNotAnEmptyFile) {
  ScratchFolder folder("line-reader-folder");
  LineReader reader;
  if (!reader.Open(folder.path().string())) SUCCEED() << "refused at open";
  std::string_view line;
  if (reader.IsOpen()) {
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(reader.Failed());
  }
}

TEST(LineReader, FileIsOnlyRead) {
  ScratchFolder folder("line-reader-readonly");
  const std::string path = folder.File("input.txt");
  const std::string bytes = "a\r\nb\n";
  WriteBytes(path, bytes);
  {
    LineReader reader;
    ASSERT_TRUE(reader.Open(path));
    ReadAllLines(reader);
  }
  EXPECT_EQ(testing::ReadBytes(path), bytes);
}

// A stream (standard input) is read once: the lines of a check pass are kept in memory
// and read again after Rewind, also when the pass read past the first buffer's worth.
TEST(LineReader, StreamKeepsWhatTheCheckPassReadForOneRewind) {
  std::vector<std::string> expected;
  std::string bytes;
  for (int i = 0; i < 100000; ++i) {  // about 3 MiB: several refills of the buffer
    expected.push_back(std::to_string(i) + std::string(25, i % 2 == 0 ? 'a' : 'b'));
    bytes += expected.back() + "\r\n";
  }
  bytes += std::string("zero\0byte", 9);
  expected.push_back("zero");

  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
  std::rewind(stream);
  for (const std::size_t checkLines : {std::size_t{0}, std::size_t{1}, std::size_t{60000}}) {
    std::rewind(stream);
    LineReader reader;
    reader.OpenStream(stream);
    std::string_view line;
    for (std::size_t n = 0; n < checkLines; ++n) ASSERT_TRUE(reader.ReadLine(line));
    ASSERT_TRUE(reader.Rewind()) << checkLines;
    EXPECT_EQ(reader.LineNumber(), 0u);
    EXPECT_EQ(ReadAllLines(reader), expected) << checkLines;
    EXPECT_TRUE(reader.LineHadZeroByte());
    EXPECT_FALSE(reader.Failed());
    EXPECT_FALSE(reader.Rewind()) << "a stream is not read twice";
    reader.Close();
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0) << "Close leaves the stream to its owner";
  }
  std::fclose(stream);
}

// A check pass keeps at most the look-ahead: a stream of integer coordinates that never
// settles a decimal mark no longer grows the memory with the input (72 MB in once took
// 200 MB). The pass stops, neither at the end nor failed; after Rewind every line comes
// back whole and in order, the one cut by the bound included.
TEST(LineReader, StreamKeepsNoMoreThanItsLookAhead) {
  std::string bytes;
  std::size_t lines = 0;
  while (bytes.size() < 3 * LineReader::kDefaultLookAhead) {
    bytes += std::to_string(4292609 + lines) + " 1113638 4569215\r\n";
    ++lines;
  }
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
  std::rewind(stream);

  LineReader reader;
  reader.OpenStream(stream);
  std::string_view line;
  std::size_t checked = 0;
  while (reader.ReadLine(line)) ++checked;
  EXPECT_TRUE(reader.LookAheadFull());
  EXPECT_FALSE(reader.Failed());
  EXPECT_GT(checked, 0u);
  EXPECT_LT(checked, lines / 2);
  EXPECT_LE(reader.HeldBytes(), LineReader::kDefaultLookAhead);

  ASSERT_TRUE(reader.Rewind());
  EXPECT_FALSE(reader.LookAheadFull());
  std::size_t read = 0;
  bool inOrder = true;
  while (reader.ReadLine(line)) {
    if (read < lines) {
      inOrder = inOrder && line == std::to_string(4292609 + read) + " 1113638 4569215";
    }
    ++read;
  }
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(read, lines + 1);  // and the empty line after the last line end
  EXPECT_FALSE(reader.Failed());
  EXPECT_LE(reader.HeldBytes(), LineReader::kDefaultLookAhead);
  std::fclose(stream);
}

}  // namespace
}  // namespace koravin
