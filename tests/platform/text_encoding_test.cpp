/*
 * Checks the conversions between UTF-8 and Windows-1250 against fixed pairs, then over all 256
 * byte values, so that a wrong table entry shows up in at least one direction. Further tests cover
 * input the code page cannot express, upper-casing done on the code page bytes, and program texts
 * converted through a macro.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace koravin {
namespace {

// Letters and signs of every row of the upper half, with their UTF-8 and Windows-1250.
struct CodeCase {
  const char* utf8;
  const char* cp1250;
};

constexpr CodeCase kCodes[] = {
    {"€", "\x80"},  {"„", "\x84"},  {"‰", "\x89"},  {"Š", "\x8a"},  {"Ž", "\x8e"},
    {"Ź", "\x8f"},  {"–", "\x96"},  {"™", "\x99"},  {"š", "\x9a"},  {"ž", "\x9e"},
    {"\u00a0", "\xa0"}, {"ˇ", "\xa1"}, {"Ł", "\xa3"}, {"Ą", "\xa5"}, {"§", "\xa7"},
    {"Ż", "\xaf"},  {"°", "\xb0"},  {"ł", "\xb3"},  {"ą", "\xb9"},  {"ľ", "\xbe"},
    {"Ŕ", "\xc0"},  {"Ć", "\xc6"},  {"Č", "\xc8"},  {"Đ", "\xd0"},  {"×", "\xd7"},
    {"ß", "\xdf"},  {"ć", "\xe6"},  {"č", "\xe8"},  {"đ", "\xf0"},  {"÷", "\xf7"},
    {"ţ", "\xfe"},  {"˙", "\xff"},
};

TEST(Windows1250, KnownCharactersBothWays) {
  for (const CodeCase& c : kCodes) {
    EXPECT_EQ(Utf8ToWindows1250(c.utf8), c.cp1250) << c.utf8;
    EXPECT_EQ(Windows1250ToUtf8(c.cp1250), c.utf8) << c.utf8;
  }
  EXPECT_EQ(Utf8ToWindows1250("Neustrezen izbor leta določitve koordinat"),
            "Neustrezen izbor leta dolo\xe8itve koordinat");
}

TEST(Windows1250, EveryAssignedByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    // Built by count, so byte 0 gives a string of length one instead of an empty one.
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Windows1250ToUtf8(byte);
    // These five bytes have no character; they decode to U+FFFD, which cannot lead back to the
    // byte, so the round trip is skipped.
    if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) {
      EXPECT_EQ(utf8, "\xEF\xBF\xBD") << "unassigned byte " << b;
      continue;
    }
    EXPECT_EQ(utf8.size() == 1, b < 0x80) << b;
    EXPECT_EQ(Utf8ToWindows1250(utf8), byte) << b;
  }
}

// A well-formed character outside the page gives one question mark whatever its length, while
// malformed input gives one for each bad byte: the surrogate ED A0 80 becomes three.
TEST(Windows1250, WhatTheCodePageCannotHoldBecomesAQuestionMark) {
  struct Row {
    std::string utf8;
    std::string cp1250;
  };
  for (const Row& row : {
           Row{"a\u00c5b", "a?b"},                // Å is not in the page
           Row{"\u4e2d", "?"},                    // three-byte character
           Row{"\U0001F600x", "?x"},              // four-byte character
           Row{"\u0081", "?"},                    // not the unassigned byte itself
           Row{"\xc4", "?"},                      // lead byte at the end
           Row{"\xc4x", "?x"},                    // missing continuation
           Row{"\x8d\x8d", "??"},                 // stray continuation bytes
           Row{"\xc0\xaf", "??"},                 // overlong '/'
           Row{"\xed\xa0\x80", "???"},            // surrogate half
           Row{"\xf4\x90\x80\x80", "????"},       // beyond U+10FFFF
           Row{"\xff", "?"},
           Row{std::string("a\0b", 3), std::string("a\0b", 3)},
       }) {
    EXPECT_EQ(Utf8ToWindows1250(row.utf8), row.cp1250);
  }
}

// Capitals lie at no single distance: š 9A to Š 8A is 0x10, ą B9 to Ą A5 is 0x14. Subtracting 0x20
// throughout the upper rows would turn ÷ (F7) into × (D7).
TEST(Windows1250, UpperCase) {
  struct Row {
    const char* text;
    const char* upper;
  };
  for (const Row& row : {
           Row{"šžčćđ", "ŠŽČĆĐ"}, Row{"abc xyz.csv", "ABC XYZ.CSV"}, Row{"ŠŽČĆĐ", "ŠŽČĆĐ"},
           Row{"łąşľżśťź", "ŁĄŞĽŻŚŤŹ"}, Row{"áéíóúýöüäôőűůřňďěĺŕţăîâçęë", "ÁÉÍÓÚÝÖÜÄÔŐŰŮŘŇĎĚĹŔŢĂÎÂÇĘË"},
           Row{"ß÷µ×°1_-", "ß÷µ×°1_-"},
       }) {
    EXPECT_EQ(Windows1250ToUtf8(UpperWindows1250(Utf8ToWindows1250(row.text))), row.upper)
        << row.text;
  }
}

TEST(Windows1250, ProgramTextsAreConvertedOnce) {
  const std::string& first = KORAVIN_TEXT("Napačen čas");
  // The literal is split after each escape because the following e or a would be read as another
  // hex digit.
  EXPECT_EQ(first, "Napa\xe8" "en \xe8" "as");
}

}  // namespace
}  // namespace koravin
