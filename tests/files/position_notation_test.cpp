// The numbers of the geographic and D96/TM forms in a line: fixed decimals (10 for latitude
// and longitude, 4 for lengths), the run's decimal mark, and the column titles of a header.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "files/csv_format.h"
#include "files/position_notation.h"
#include "files/txt_format.h"
#include "files/xyz_format.h"

namespace koravin {
namespace {

constexpr EtrsForm kGeographic{EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal};
constexpr EtrsForm kTmSvs{EtrsCoordinates::Tm, EtrsHeight::Svs2010};

TEST(PositionNotation, FixedDecimalsPerFormAndMark) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    EtrsForm form;
    DecimalMark mark;
    double value;
    std::size_t index;
    const char* asRead;
    const char* written;
  } cases[] = {
      {kGeographic, DecimalMark::Point, 46.0480945146, 0, "", "46.0480945146"},
      {kGeographic, DecimalMark::Comma, 14.54369156811, 1, "", "14,5436915681"},
      {kGeographic, DecimalMark::Point, 352.39556931611, 2, "", "352.3956"},
      {kGeographic, DecimalMark::Point, -3.7038, 1, "", "-3.7038000000"},
      {kTmSvs, DecimalMark::Point, 464687.026005, 0, "", "464687.0260"},
      {kTmSvs, DecimalMark::Comma, 101022.809429, 1, "", "101022,8094"},
      {kTmSvs, DecimalMark::Comma, -0.25, 2, "", "-0,2500"},
      {kTmSvs, DecimalMark::Point, 0.0, 2, "", "0.0000"},
      {kTmSvs, DecimalMark::Point, 2.00005, 2, "", "2.0000"},  // the binary value is below
      {kTmSvs, DecimalMark::Point, 9.99996, 2, "", "10.0000"},  // carries into the units
      {kTmSvs, DecimalMark::Point, 1e20, 0, "", "100000000000000000000.0000"},
      {kTmSvs, DecimalMark::Point, inf, 0, "1e400", "1e400"},  // as read
      // Geocentric: WriteNumber's 16 significant digits.
      {EtrsForm{}, DecimalMark::Comma, 4292612.9106, 0, "", "4292612,910600000"},
  };
  for (const auto& c : cases) {
    std::string out = "|";
    WritePositionNumber(out, c.value, PositionNotation::Of(c.form, c.mark), c.index, c.asRead);
    EXPECT_EQ(out, std::string("|") + c.written) << c.value;
  }
}

TEST(PositionNotation, TitlesOfEachForm) {
  using Titles = std::array<std::string_view, 3>;
  EXPECT_EQ(PositionTitles(EtrsForm{}), (Titles{"X", "Y", "Z"}));
  EXPECT_EQ(PositionTitles({EtrsCoordinates::Geocentric, EtrsHeight::Svs2010}),
            (Titles{"X", "Y", "Z"}));
  EXPECT_EQ(PositionTitles(kGeographic), (Titles{"fi", "lambda", "h"}));
  EXPECT_EQ(PositionTitles({EtrsCoordinates::Geographic, EtrsHeight::Svs2010}),
            (Titles{"fi", "lambda", "H"}));
  EXPECT_EQ(PositionTitles({EtrsCoordinates::Tm, EtrsHeight::Ellipsoidal}),
            (Titles{"e", "n", "h"}));
  EXPECT_EQ(PositionTitles(kTmSvs), (Titles{"e", "n", "H"}));
}

// Each kind writes the position in the notation and everything else as before: names (a
// dot in a name stays a dot under the decimal comma), attributes, the rest of a CSV line,
// velocities in the form of WriteNumber.
TEST(PositionNotation, EveryKindWritesItsLineInTheNotation) {
  const PointState point{464687.026005, 101022.809429, 305.935741, 0.0006, -0.00015, 0.0};
  const PositionNotation comma = PositionNotation::Of(kTmSvs, DecimalMark::Comma);

  std::string xyz;
  AppendXyzLine(xyz, point, ';', comma);
  EXPECT_EQ(xyz, "464687,0260;101022,8094;305,9357\r\n");

  TxtLineReader txtReader(true);
  const TxtLine& txt = txtReader.Read("T.1 1 2 3 0.1 0.2 0.3 \"Ljubljana\"  x");
  std::string txtOut;
  FormatTxtPointLine(txtOut, txt, point, true, comma);
  EXPECT_EQ(txtOut,
            "T.1 464687,0260 101022,8094 305,9357 0,000600000000000 -0,000150000000000 "
            "0,000000000000000 \"Ljubljana\" x");

  CsvLineReader csvReader(';', false);
  const CsvLine& header = csvReader.Read("Ime;X;Y;Z;Opis", 1);
  ASSERT_EQ(header.kind, CsvLineKind::Header);
  std::string headerOut;
  FormatCsvHeaderLine(headerOut, header, ';', false, PositionTitles(kTmSvs));
  EXPECT_EQ(headerOut, "Ime;e;n;H;Opis");
  const CsvLine& csv = csvReader.Read("T.1;1;2;3;Ljubljana;center", 2);
  std::string csvOut;
  FormatCsvPointLine(csvOut, csv, point, ';', false, comma);
  EXPECT_EQ(csvOut, "T.1;464687,0260;101022,8094;305,9357;Ljubljana;center");
}

}  // namespace
}  // namespace koravin
