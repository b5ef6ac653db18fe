/*
 * Pins the exact text that WriteProcedure and WriteFrameLabel write for a transformation between
 * an ETRS89 frame and an ITRS frame. Tables pair the two frames, a direction and, where needed,
 * epochs or a coordinate form with the expected strings. Each loop passes a row to the function
 * under test, which writes into a string given by reference, and then compares the whole result.
 * The expected texts are Slovenian and compared character for character, so a change of wording,
 * spacing or line end must be made in these tables too.
 */
#include "engine/procedure.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace koravin {
namespace {

constexpr EtrsRealization kD96 = EtrsRealization::D96_17;
constexpr EtrsRealization kD17 = EtrsRealization::D17;
constexpr ItrsRealization k2000 = ItrsRealization::Itrf2000;
constexpr ItrsRealization k2005 = ItrsRealization::Itrf2005;
constexpr ItrsRealization k2008 = ItrsRealization::Itrf2008;
constexpr ItrsRealization k2014 = ItrsRealization::Itrf2014;
constexpr ItrsRealization k2020 = ItrsRealization::Itrf2020;
constexpr Direction kToItrs = Direction::EtrsToItrs;
constexpr Direction kToEtrs = Direction::ItrsToEtrs;

// Every line gets its CR LF, the last one included, so output that leaves out the final line end
// does not match. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A chain has at least two steps: between ETRF2000 and ITRF2000, and the move between 2016.75 and
// the epoch. D96-17 adds one step and an ITRS frame other than ITRF2000 adds another, so D17 ->
// ITRF2000 has two lines and D96-17 -> ITRF2014 has four. The epoch step is last towards ITRS and
// first from ITRS.
TEST(WriteProcedure, LinesOfEveryChain) {
  const struct {
    const char* name;
    EtrsRealization etrs;
    ItrsRealization itrs;
    Direction direction;
    // Decimal year, expected with three decimals after rounding: 2021.8356164 gives 2021.836, and
    // 1999.9996 carries over to 2000.000. The fixed epoch stays 2016.75, so 2016.7497912871888
    // still gets its own step, written as 2016.750 --> 2016.75.
    double epoch;
    // Held without line ends, which Joined adds.
    std::vector<std::string> lines;
  } cases[] = {
      {"D17 -> ITRF2000", kD17, k2000, kToItrs, 2021.5,
       {" - transformacija koordinat in hitrosti: ETRS89 D17 (ETRF2000@2016.75) --> ITRF2000@2016.75",
        " - transformacija koordinat: ITRF2000@2016.75 --> ITRF2000@2021.500"}},
      {"D96-17 -> ITRF2014", kD96, k2014, kToItrs, 2021.8356164,
       {" - transformacija koordinat: ETRS89 D96-17 --> ETRS89 D17 (ETRF2000@2016.75)",
        " - transformacija koordinat in hitrosti: ETRF2000@2016.75 --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ITRF2014@2016.75",
        " - transformacija koordinat: ITRF2014@2016.75 --> ITRF2014@2021.836"}},
      {"D17 -> ITRF2008", kD17, k2008, kToItrs, 2019.25,
       {" - transformacija koordinat in hitrosti: ETRS89 D17 (ETRF2000@2016.75) --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ITRF2008@2016.75",
        " - transformacija koordinat: ITRF2008@2016.75 --> ITRF2008@2019.250"}},
      {"D96-17 -> ITRF2005", kD96, k2005, kToItrs, 2003.0,
       {" - transformacija koordinat: ETRS89 D96-17 --> ETRS89 D17 (ETRF2000@2016.75)",
        " - transformacija koordinat in hitrosti: ETRF2000@2016.75 --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ITRF2005@2016.75",
        " - transformacija koordinat: ITRF2005@2016.75 --> ITRF2005@2003.000"}},
      {"ITRF2005 -> D96-17", kD96, k2005, kToEtrs, 2022.1,
       {" - transformacija koordinat: ITRF2005@2022.100 --> ITRF2005@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2005@2016.75 --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ETRF2000@2016.75 (ETRS89 D17)",
        " - transformacija koordinat: ETRS89 D17 --> ETRS89 D96-17"}},
      {"ITRF2000 -> D17", kD17, k2000, kToEtrs, 2016.7497912871888,
       {" - transformacija koordinat: ITRF2000@2016.750 --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ETRF2000@2016.75 (ETRS89 D17)"}},
      {"ITRF2008 -> D17", kD17, k2008, kToEtrs, 2020.5,
       {" - transformacija koordinat: ITRF2008@2020.500 --> ITRF2008@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2008@2016.75 --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ETRF2000@2016.75 (ETRS89 D17)"}},
      {"ITRF2014 -> D96-17", kD96, k2014, kToEtrs, 1999.9996,
       {" - transformacija koordinat: ITRF2014@2000.000 --> ITRF2014@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2014@2016.75 --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ETRF2000@2016.75 (ETRS89 D17)",
        " - transformacija koordinat: ETRS89 D17 --> ETRS89 D96-17"}},
      {"D96-17 -> ITRF2020", kD96, k2020, kToItrs, 2023.4,
       {" - transformacija koordinat: ETRS89 D96-17 --> ETRS89 D17 (ETRF2000@2016.75)",
        " - transformacija koordinat in hitrosti: ETRF2000@2016.75 --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ITRF2020@2016.75",
        " - transformacija koordinat: ITRF2020@2016.75 --> ITRF2020@2023.400"}},
      {"ITRF2020 -> D17", kD17, k2020, kToEtrs, 2015.0,
       {" - transformacija koordinat: ITRF2020@2015.000 --> ITRF2020@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2020@2016.75 --> ITRF2000@2016.75",
        " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ETRF2000@2016.75 (ETRS89 D17)"}},
  };
  for (const auto& c : cases) {
    // Puts the name of the chain into a failure message, since the loop runs all chains through
    // the same assertion.
    SCOPED_TRACE(c.name);
    std::string out = "Postopek:\r\n";  // appends to what the report already holds
    WriteProcedure(out, c.etrs, c.itrs, c.direction, c.epoch);
    // Comparing the whole string also catches an extra, missing or misplaced line, and a lost
    // heading.
    EXPECT_EQ(out, "Postopek:\r\n" + Joined(c.lines));
  }
}

// Points at epochs of their own (SINEX solutions from ITRS) name the range of their epochs;
// one epoch for all of them is written as the run's.
TEST(WriteProcedure, PointsAtEpochsOfTheirOwnNameTheirRange) {
  std::string range;
  // The two last arguments are the first and last epoch of the points.
  WriteProcedure(range, kD17, k2020, kToEtrs, 2010.0, 2015.25);
  // Only the first line is compared, because from ITRS the epoch step leads the chain. If there
  // were no CR LF, find would return npos and substr would take the whole text.
  EXPECT_EQ(range.substr(0, range.find("\r\n")),
            " - transformacija koordinat: ITRF2020@(2010.000 do 2015.250) --> ITRF2020@2016.75");
  std::string one;
  std::string run;
  // Equal bounds must collapse to the single-epoch form, 2015.000 and not a range in brackets,
  // throughout the text.
  WriteProcedure(one, kD96, k2014, kToEtrs, 2015.0, 2015.0);
  WriteProcedure(run, kD96, k2014, kToEtrs, 2015.0);
  EXPECT_EQ(one, run);
}

// Towards ITRS the source is the ETRS89 frame, and from ITRS it is the target. D17 also names
// ETRF2000 in brackets, D96-17 does not.
TEST(WriteFrameLabel, SourceAndTargetChangePlacesWithTheDirection) {
  const struct {
    EtrsRealization etrs;
    ItrsRealization itrs;
    Direction direction;
    const char* source;
    const char* target;
  } cases[] = {
      {kD96, k2008, kToItrs, "ETRS89 D96-17/XYZ", "ITRF2008/XYZ"},
      {kD96, k2008, kToEtrs, "ITRF2008/XYZ", "ETRS89 D96-17/XYZ"},
      {kD17, k2014, kToItrs, "ETRS89 D17/XYZ (ETRF2000/XYZ)", "ITRF2014/XYZ"},
      {kD17, k2005, kToEtrs, "ITRF2005/XYZ", "ETRS89 D17/XYZ (ETRF2000/XYZ)"},
      {kD17, k2000, kToItrs, "ETRS89 D17/XYZ (ETRF2000/XYZ)", "ITRF2000/XYZ"},
      {kD96, k2020, kToItrs, "ETRS89 D96-17/XYZ", "ITRF2020/XYZ"},
      {kD17, k2020, kToEtrs, "ITRF2020/XYZ", "ETRS89 D17/XYZ (ETRF2000/XYZ)"},
  };
  for (const auto& c : cases) {
    // The source starts with a heading and the target empty, so the label must be added after
    // existing text and carry no line end of its own.
    std::string source = "Izhodni sistem: ";
    std::string target;
    // No coordinate form is passed here, and the expected labels then end in XYZ.
    WriteFrameLabel(source, c.etrs, c.itrs, c.direction, FrameSelector::Source);
    WriteFrameLabel(target, c.etrs, c.itrs, c.direction, FrameSelector::Target);
    EXPECT_EQ(source, std::string("Izhodni sistem: ") + c.source);
    EXPECT_EQ(target, c.target);
  }
}

// The ETRS89 frame names the form of its coordinates; the ITRS frame is always X, Y, Z.
TEST(WriteFrameLabel, NamesTheFormOfTheEtrsCoordinates) {
  // The ITRS frame is fixed to ITRF2014 for all rows, so only the ETRS89 label varies. For D17 the
  // form appears twice, as in ETRS89 D17/GEO (ETRF2000/GEO).
  const struct {
    EtrsRealization etrs;
    Direction direction;
    EtrsCoordinates coordinates;
    const char* source;
    const char* target;
  } cases[] = {
      {kD96, kToItrs, EtrsCoordinates::Tm, "ETRS89 D96-17/TM", "ITRF2014/XYZ"},
      {kD96, kToEtrs, EtrsCoordinates::Tm, "ITRF2014/XYZ", "ETRS89 D96-17/TM"},
      {kD96, kToItrs, EtrsCoordinates::Geographic, "ETRS89 D96-17/GEO", "ITRF2014/XYZ"},
      {kD17, kToEtrs, EtrsCoordinates::Geographic, "ITRF2014/XYZ",
       "ETRS89 D17/GEO (ETRF2000/GEO)"},
      {kD17, kToItrs, EtrsCoordinates::Geocentric, "ETRS89 D17/XYZ (ETRF2000/XYZ)",
       "ITRF2014/XYZ"},
  };
  for (const auto& c : cases) {
    std::string source;
    std::string target;
    // The same form goes to both calls, whichever side is ETRS89: with Tm from ITRS the source
    // must stay ITRF2014/XYZ while the target ends in TM.
    WriteFrameLabel(source, c.etrs, k2014, c.direction, FrameSelector::Source, c.coordinates);
    WriteFrameLabel(target, c.etrs, k2014, c.direction, FrameSelector::Target, c.coordinates);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(target, c.target);
  }
}

}  // namespace
}  // namespace koravin
