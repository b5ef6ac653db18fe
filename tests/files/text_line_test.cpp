/*
 * Checks that the words of a text line, counted from 1 and parted by blanks and tabs, come out
 * alike from CTextLine and from the free functions over a string view. Two parameterised suites
 * send shared tables through both forms, one for counting and picking words, the other for the
 * tail that begins at a given word. The plain tests after them cover sizes, joining, copying, word
 * numbers below the first and splitting into an array that is too small.
 */
#include "files/text_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace koravin {
namespace {

// One line and all its words; the test checks CTextLine and the view functions against
// the same expectations, and Word(count + 1) as empty.
struct WordsCase {
  std::string line;
  std::vector<std::string> words;
  friend void PrintTo(const WordsCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.line);
  }
};

class TextLineWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(TextLineWords, CountAndWordsAgreeInBothForms) {
  const WordsCase& c = GetParam();
  const std::int32_t count = static_cast<std::int32_t>(c.words.size());
  // The view carries the full length, so the 7-byte case with a zero inside reaches the
  // constructor whole, and the words must still end at that zero.
  const CTextLine line{std::string_view(c.line)};

  EXPECT_EQ(line.WordCount(), count);
  EXPECT_EQ(WordCount(c.line), c.words.size());
  for (std::int32_t n = 1; n <= count; ++n) {
    EXPECT_EQ(line.Word(n).view(), c.words[n - 1]) << "word " << n;
    EXPECT_EQ(Word(c.line, n), c.words[n - 1]) << "word " << n;
  }
  EXPECT_EQ(line.Word(count + 1).view(), "");
  EXPECT_EQ(Word(c.line, count + 1), "");

  std::string_view split[8];
  // Fatal on a mismatch, because the loop below runs by the expected count and would otherwise
  // compare entries that were never filled.
  ASSERT_EQ(SplitWords(c.line, split, 8), c.words.size());
  for (std::size_t i = 0; i < c.words.size() && i < 8; ++i) EXPECT_EQ(split[i], c.words[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineWords,
    ::testing::Values(
        // The example line of the help text: quotation marks belong to the word.
        WordsCase{"GRAZ 4194424.113 1162702.460 4647245.200 \"Gradec\"",
                  {"GRAZ", "4194424.113", "1162702.460", "4647245.200", "\"Gradec\""}},
        WordsCase{" \t GRAZ \t\t 1  2\t ", {"GRAZ", "1", "2"}},
        WordsCase{"", {}},
        WordsCase{" \t \t", {}},
        WordsCase{"A 1 \"Nova Gorica\"", {"A", "1", "\"Nova", "Gorica\""}},
        // Commas, semicolons and CR are word characters; other control bytes too.
        WordsCase{"a,b;c\r d\ve", {"a,b;c\r", "d\ve"}},
        WordsCase{"x", {"x"}},
        WordsCase{std::string("a b\0c d", 7), {"a", "b"}}),
    [](const auto& info) { return testing::NumberedName(info.index, info.param.line); });

struct TailCase {
  std::string line;
  // Number of words to pass over; 0 drops only the separators before the first word.
  std::int32_t k;
  // Separators inside and at the end stay: passing over one word of "  A  B\tC  " leaves "B\tC  ".
  std::string tail;
  friend void PrintTo(const TailCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.line) << " after word " << c.k;
  }
};

class TextLineTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(TextLineTail, FromStartOfWordKPlusOneToTheEnd) {
  const TailCase& c = GetParam();
  EXPECT_EQ(CTextLine(std::string_view(c.line)).TailFromWord(c.k).view(), c.tail);
  // The cast needs k of 0 or more, which every row has; a negative value would turn into a huge
  // word number.
  EXPECT_EQ(TailFromWord(c.line, static_cast<std::size_t>(c.k)), c.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineTail,
    ::testing::Values(TailCase{"  A  B\tC  ", 0, "A  B\tC  "},
                      TailCase{"  A  B\tC  ", 1, "B\tC  "},
                      TailCase{"  A  B\tC  ", 2, "C  "},
                      TailCase{"  A  B\tC  ", 3, ""},
                      TailCase{"   ", 0, ""},
                      TailCase{"A", 1, ""}),
    [](const auto& info) {
      return testing::NumberedName(info.index,
                                   "after " + std::to_string(info.param.k) + " " + info.param.line);
    });

// Size 0 means no text at all and size 1 an empty text, so the two stay distinguishable. A zero
// inside the input ends the text: "ab\0cd" keeps two characters and gives 3.
TEST(CTextLine, SizeCountsTheTerminatingZero) {
  const CTextLine empty;
  EXPECT_EQ(empty.size(), 0);
  EXPECT_STREQ(empty.text(), "");
  EXPECT_EQ(CTextLine("").size(), 1);
  EXPECT_EQ(CTextLine("GRAZ").size(), 5);
  EXPECT_EQ(CTextLine(std::string_view("ab\0cd", 5)).size(), 3);
  EXPECT_EQ(CTextLine(static_cast<const char*>(nullptr)).size(), 0);
}

TEST(CTextLine, ConcatenationBuildsANewObject) {
  const CTextLine base("Datoteka ");
  const CTextLine joined = base + "A.CSV" + std::string_view("   ");
  EXPECT_EQ(joined.view(), "Datoteka A.CSV   ");
  // 9 + 5 + 3 characters and the terminating zero make 18.
  EXPECT_EQ(joined.size(), 18);
  EXPECT_EQ(base.view(), "Datoteka ") << "the operand is unchanged";
  EXPECT_EQ((CTextLine() + "x").view(), "x");
  // Joining an empty text to an object without text still yields a text, so the size goes from 0
  // to 1.
  EXPECT_EQ((CTextLine() + "").size(), 1);
}

TEST(CTextLine, CopiesOwnTheirBuffer) {
  CTextLine a("one two");
  CTextLine b(a);
  CTextLine c;
  c = a;
  // Replacing a after both copies were made shows that neither b nor c depends on its buffer.
  a = CTextLine("three");
  a = a;  // self-assignment keeps the text
  EXPECT_EQ(a.view(), "three");
  EXPECT_EQ(b.view(), "one two");
  EXPECT_EQ(c.Word(2).view(), "two");
  c = CTextLine();
  EXPECT_EQ(c.size(), 0);
}

TEST(CTextLine, WordBeforeTheFirstIsEmpty) {
  const CTextLine line("A B");
  EXPECT_EQ(line.Word(0).view(), "");
  // Passing over 0 words is valid and gives the line from its first word, so -1 is the first value
  // out of range.
  EXPECT_EQ(line.TailFromWord(-1).view(), "");
  EXPECT_EQ(Word("A B", 0), "");
}

TEST(SplitWords, CountsBeyondCapacity) {
  std::string_view words[2];
  // The result is the number of words in the line, not the number stored, so a caller must limit
  // its loop to the capacity as well.
  EXPECT_EQ(SplitWords("a b c d", words, 2), 4u);
  EXPECT_EQ(words[0], "a");
  EXPECT_EQ(words[1], "b");
}

}  // namespace
}  // namespace koravin
