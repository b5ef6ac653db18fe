// SINEX files as they come: an input edited while the output is written, blocks given twice
// or out of order, stations without velocities among stations with them, what the run copies
// without transforming it, and a stream too large to keep in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/transform.h"
#include "files/line_reader.h"
#include "files/sinex_format.h"
#include "run/run.h"
#include "tests/run/sinex_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::Document;
using testing::Layout;
using testing::LinesOf;
using testing::MakeDocument;
using testing::Parse;
using testing::Parsed;
using testing::ReadBytes;
using testing::Replace;
using testing::ReplaceAll;

// Drives whole runs on SINEX texts that MakeDocument builds and the tests then damage by string
// replacement, and compares outcome, messages, folder contents and report with what a user should
// get. A fault present from the start ends as Refused, a file that changes between the two
// readings as Failed, and what can still be transformed as Completed with a warning. The run tests
// share host_, session_ and folder_ from the fixture, so a loop over cases has to clear host_
// before the next run or it would find old messages. The last test leaves the run out and works on
// LineReader directly.
class SinexFaults : public testing::SinexRunTest {
 protected:
  // The messages of the last run that contain `part` (UTF-8).
  std::vector<std::string> MessagesWith(const std::string& caption, const std::string& part) {
    // Captions are compared whole, leading blank included. The text needs only to contain the
    // part, which Cp first converts because the messages are not in UTF-8.
    std::vector<std::string> found;
    for (const auto& m : host_.messages) {
      if (m.caption == caption && m.text.find(Cp(part)) != std::string::npos) {
        found.push_back(m.text);
      }
    }
    return found;
  }
};

// A host that overwrites bytes of the input in place when the run first asks whether to
// stop after its check pass: the second reading finds the file otherwise.
class EditingHost : public testing::RecordingHost {
 public:
  // The offset counts bytes from the start of the file, so it can be taken from the string the
  // file was written from.
  EditingHost(std::string path, std::size_t offset, std::string bytes)
      : path_(std::move(path)), offset_(offset), bytes_(std::move(bytes)) {}
  bool Interrupted() override {
    // Later calls must leave the file alone, so the edit happens once per host and each case needs
    // a new one.
    if (!edited_) {
      edited_ = true;
      // Opening for both reading and writing keeps the existing content; output alone would
      // truncate the file. The stream closes at the end of this block, so the bytes are in the
      // file before the run goes on.
      std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(offset_));
      file.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    }
    // Never asks for a stop, so a run that ends early does so because of the edit and not an
    // interruption.
    return false;
  }

 private:
  std::string path_;
  std::size_t offset_;
  std::string bytes_;
  bool edited_ = false;
};

// The check pass sees a sound file, so the run can notice the damage only while it writes. What
// counts is that it reports the change and leaves nothing behind, whichever part of the file was
// hit.
TEST_F(SinexFaults, InputEditedInPlaceDuringTheWritingEndsTheRunAsChanged) {
  const Document doc = MakeDocument({true, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs});
  const std::string& text = doc.text;
  // With velocities there are 4 x 6 = 24 parameters, and row 24 of the lower triangle is written
  // from columns 1, 4, ... 22. The last match is therefore the line starting at column 22; the + 1
  // steps over the newline to the start of the line.
  const std::size_t lastMatrixLine = text.rfind("\n    24    ") + 1;
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
  };
  // The bytes replace as many others, so the file keeps its length and its size cannot give the
  // edit away. For instance "5" over the first digit turns 4.29260978726821E+06 into
  // 5.29260978726821E+06, a line that still reads well but differs from the one checked.
  const Case cases[] = {
      {"the last matrix line to a column far beyond", lastMatrixLine, "     1  1800"},
      {"the last matrix line to a row far beyond", lastMatrixLine, "99999     1"},
      {"the first matrix line to the last row", text.find("\n     1     1 ") + 1, "    24"},
      {"a value of a station", text.find("4.29260978726821E+06"), "5"},
      {"an index of a station", text.find("\n     7 STAX") + 1, "    99"},
      {"the block of the matrix renamed", text.find("+SOLUTION/MATRIX_ESTIMATE"),
       "+SOLUTION/MATRIX_APRIORI "},
      {"a comment line becomes a block", text.find("*INDEX"), "+SOLUTION/EPOCHS\n"},
      {"the header", 0, "%=SNX 3"},
      {"the end cut off", text.find("%ENDSNX"), "*ENDSNX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's host has edited the file, so the sound text is set up again before each
    // run.
    Choose("urejana.snx", text, Direction::ItrsToEtrs, true);
    EditingHost host(session_.settings.inputPath, c.offset, c.bytes);
    EXPECT_EQ(RunTransformation(session_, host), RunOutcome::Failed);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().caption, " Napaka");
    EXPECT_EQ(host.messages.back().text,
              Cp("Datoteka UREJANA.SNX se je med transformacijo spremenila; izhodne datoteke "
                 "niso bile spremenjene!   "));
    // Only the input may remain: no output, no report and no temporary file.
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"urejana.snx"});
  }
}

TEST_F(SinexFaults, BlocksGivenTwiceOrMatricesBeforeTheirParametersAreRefusedWithTheirLine) {
  const Document doc = MakeDocument({false, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs, true});
  const std::string& good = doc.text;
  // The estimates' block split after index 3; its matrix moved between the halves.
  const std::string split = Replace(good, "\n     4 STAX", "\n-SOLUTION/ESTIMATE\n+SOLUTION/ESTIMATE\n     4 STAX");
  const std::size_t estimates = good.find("+SOLUTION/ESTIMATE");
  const std::size_t matrix = good.find("+SOLUTION/MATRIX_ESTIMATE");
  const std::size_t apriori = good.find("+SOLUTION/APRIORI");
  const std::string matrixBlock = good.substr(matrix, apriori - matrix);
  const std::string withoutMatrix = good.substr(0, matrix) + good.substr(apriori);
  // The offset of the estimates still holds in the text without the matrix, because the part cut
  // out comes after it.
  const std::string matrixFirst = good.substr(0, estimates) + matrixBlock +
                                  withoutMatrix.substr(estimates);
  const std::string emptyMatrixFirst =
      good.substr(0, estimates) +
      "+SOLUTION/MATRIX_ESTIMATE L COVA\n-SOLUTION/MATRIX_ESTIMATE L COVA\n" +
      good.substr(estimates);
  // The matrix of the first half alone, between the halves.
  std::string firstHalfMatrix;
  // Lines that do not parse as matrix lines, the block's first and last, are kept, so the
  // shortened block stays well formed. In the lower triangle rows 1 to 3 reach no further than
  // column 3, so they refer only to parameters of the first half.
  for (const std::string& line : LinesOf(matrixBlock)) {
    SinexMatrixLine m;
    if (ParseSinexMatrixLine(line, m) == SinexLineFault::None && m.row > 3) continue;
    firstHalfMatrix += line + "\n";
  }
  const std::string splitWithMatrixBetween =
      Replace(withoutMatrix, "\n     4 STAX",
              "\n-SOLUTION/ESTIMATE\n" + firstHalfMatrix + "+SOLUTION/ESTIMATE\n     4 STAX");
  const std::size_t aprioriMatrix = good.find("+SOLUTION/MATRIX_APRIORI");
  // Everything from the a priori matrix up to %ENDSNX is moved before the a priori values, and the
  // end line is written anew.
  const std::string aprioriMatrixFirst =
      good.substr(0, apriori) + good.substr(aprioriMatrix, good.find("%ENDSNX") - aprioriMatrix) +
      good.substr(apriori, aprioriMatrix - apriori) + "%ENDSNX\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // UTF-8
  };
  const Case cases[] = {
      {"two blocks of estimates", split,
       "Blok +SOLUTION/ESTIMATE je v datoteki drugič; parametri morajo biti v enem bloku. "
       "(11. vrstica)"},
      {"the matrix before the estimates", matrixFirst,
       "Blok +SOLUTION/MATRIX_ESTIMATE stoji pred parametri, na katere se nanaša "
       "(+SOLUTION/ESTIMATE). (5. vrstica)"},
      {"an empty matrix before the estimates", emptyMatrixFirst,
       "Blok +SOLUTION/MATRIX_ESTIMATE stoji pred parametri, na katere se nanaša "
       "(+SOLUTION/ESTIMATE). (5. vrstica)"},
      {"the matrix between two blocks of estimates", splitWithMatrixBetween,
       "Blok +SOLUTION/MATRIX_ESTIMATE stoji pred parametri, na katere se nanaša "
       "(+SOLUTION/ESTIMATE). (11. vrstica)"},
      {"the a priori matrix before its values", aprioriMatrixFirst,
       "Blok +SOLUTION/MATRIX_APRIORI stoji pred parametri, na katere se nanaša "
       "(+SOLUTION/APRIORI)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = testing::RecordingHost();
    Choose("bloki.snx", c.text, Direction::ItrsToEtrs, false);
    EXPECT_EQ(Run(), RunOutcome::Refused);
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_EQ(host_.messages.back().caption, " Napaka");
    // Only a part of the message is looked for, as the text around it is not what this test is
    // about.
    EXPECT_NE(host_.messages.back().text.find(Cp(c.message)), std::string::npos)
        << host_.messages.back().text;
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"bloki.snx"});
  }
}

// Removes one station's velocities from a sound file by hand, renumbers the rest, and compares the
// station's output with a single point run. Both directions are covered.
TEST_F(SinexFaults, StationWithoutVelocitiesIsAtRestInEtrf2000AsInARunWithZeroVelocities) {
  for (const Direction direction : {Direction::ItrsToEtrs, Direction::EtrsToItrs}) {
    SCOPED_TRACE(static_cast<int>(direction));
    const Layout layout{true, true, SinexMatrixType::Cova, false, direction};
    const Document doc = MakeDocument(layout);
    // KOPE (parameters 13-18) without its velocities and their rows of the matrix.
    std::string text;
    for (const std::string& line : LinesOf(doc.text)) {
      SinexMatrixLine m;
      SinexParameterLine p;
      const bool parameter = ParseSinexParameterLine(line, p) == SinexLineFault::None &&
                             p.site == "KOPE" && p.type.substr(0, 3) == "VEL";
      // The tests on length and leading blank come first, so block lines and comments are never
      // parsed as matrix lines.
      const bool row = line.size() > 12 && line[0] == ' ' &&
                       ParseSinexMatrixLine(line, m) == SinexLineFault::None;
      if (parameter) continue;
      if (row && (m.row >= 16 && m.row <= 18)) continue;
      // Row 20 shows the effect: its line from column 16 holds only columns 16 to 18 and vanishes,
      // while its line with columns 19 and 20 is written as row 17 from column 16.
      if (row) {  // the rows after KOPE's velocities move up by three, so do their columns
        std::vector<double> values;
        int first = 0;
        for (int i = 0; i < m.count; ++i) {
          const int column = m.column + i;
          if (column >= 16 && column <= 18) continue;
          // The first value kept fixes the starting column of the new line; the values after it
          // follow without a gap.
          if (values.empty()) first = column > 18 ? column - 3 : column;
          values.push_back(m.values[i]);
        }
        if (values.empty()) continue;
        std::string written;
        AppendSinexMatrixLine(written, m.row > 18 ? m.row - 3 : m.row, first, values.data(),
                              static_cast<int>(values.size()));
        text += written + "\n";
        continue;
      }
      // MARI's parameters follow KOPE's, so index 19 becomes 16. The index fills the first six
      // characters, and the rest of the line is kept as it is.
      if (ParseSinexParameterLine(line, p) == SinexLineFault::None && p.index > 18) {
        char index[16];
        std::snprintf(index, sizeof index, "%6d", p.index - 3);
        text += index + line.substr(6) + "\n";
        continue;
      }
      text += line + "\n";
    }
    // The header states the number of parameters, 24 - 3 = 21, and must agree with the shortened
    // block. It keeps "S V" because the other stations still have velocities.
    text = Replace(text, " 00024 2 S V", " 00021 2 S V");
    const bool fromItrs = direction == Direction::ItrsToEtrs;
    host_ = testing::RecordingHost();
    Choose("mirujoca.snx", text, direction, true);
    // The same day as the file's REF_EPOCH, 15:001:00000.
    if (fromItrs) SetTime(2015, 1, 1);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const Parsed out =
        Parse(ReadBytes(folder_.File(fromItrs ? "mirujoca_D96-17.SNX" : "mirujoca_ITRF2020.SNX")));
    // The output has the 21 parameters of the input: no velocities are added for KOPE.
    ASSERT_EQ(out.values.size(), 21u);

    // KOPE as a point run with zero velocities (at rest in ETRF2000) at the same epoch.
    TransformRequest request = Request(layout);
    // Replaces the FromFile that Request derives from the layout, so that the point run treats
    // KOPE as at rest.
    request.velocitySource = VelocitySource::ZeroInEtrf2000;
    request.point = testing::kSinexStations[2].point;
    request.point.VX = request.point.VY = request.point.VZ = 0.0;
    const PointState kope = TransformPoint(request);
    for (int k = 0; k < 3; ++k) {
      std::string expected;
      // Both numbers are compared as SINEX text, since the file's value has already been rounded
      // to these decimals and would not equal the unrounded result of the point run. Entries 12 to
      // 14 are parameters 13 to 15, KOPE's X, Y and Z.
      AppendSinexNumber(expected, (&kope.X)[k], kSinexValueDecimals);
      std::string written;
      AppendSinexNumber(written, out.values[12 + static_cast<std::size_t>(k)],
                        kSinexValueDecimals);
      EXPECT_EQ(written, expected) << k;
    }
    const auto warnings = MessagesWith(" Opozorilo", "Postaje brez hitrosti (VELX, VELY, VELZ) "
                                                     "so transformirane kot mirujoče v ETRF2000");
    // One warning names the stations concerned, rather than one for each missing velocity.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("KOPE  A    1"), std::string::npos);
    const std::string report = ReadBytes(folder_.File(fromItrs ? "mirujoca_D96-17.rep"
                                                               : "mirujoca_ITRF2020.rep"));
    EXPECT_NE(report.find(Cp("mirujoče v ETRF2000 (ničelni vektorji hitrosti): KOPE  A    1.")),
              std::string::npos)
        << report;
  }
}

TEST_F(SinexFaults, WhatIsCopiedOrTakenFromTheRunIsNamedInAWarning) {
  const Document itrs = MakeDocument({false, true, SinexMatrixType::Cova, false,
                                      Direction::ItrsToEtrs});
  const Document etrs = MakeDocument({false, true, SinexMatrixType::Cova, false,
                                      Direction::EtrsToItrs});
  // Carries its own %ENDSNX because it is put in place of the file's end line.
  const std::string neq =
      "+SOLUTION/NORMAL_EQUATION_VECTOR\n     1 STAX   GSR1  A    1 15:001:00000 m    2  "
      "1.00000000000000E+00\n-SOLUTION/NORMAL_EQUATION_VECTOR\n%ENDSNX\n";
  struct Case {
    const char* what;
    std::string text;
    Direction direction;
    const char* warning;  // UTF-8
  };
  // Replace changes only the first match, and a changed line no longer matches, so three nested
  // calls reach STAX, STAY and STAZ of GSR1 solution 1 in turn. Solution 2 keeps its epoch and
  // must not be named. The date 01.07.2021 is the one the session holds.
  const Case cases[] = {
      {"solutions without an epoch",
       Replace(Replace(Replace(itrs.text, "GSR1  A    1 15:001:00000", "GSR1  A    1 00:000:00000"),
                       "GSR1  A    1 15:001:00000", "GSR1  A    1 00:000:00000"),
               "GSR1  A    1 15:001:00000", "GSR1  A    1 00:000:00000"),
       Direction::ItrsToEtrs,
       "Rešitve brez epohe (REF_EPOCH 00:000:00000) so transformirane za dan določitve "
       "koordinat 01.07.2021: GSR1  A    1."},
      {"normal equations", Replace(itrs.text, "%ENDSNX\n", neq), Direction::ItrsToEtrs,
       "Normalne enačbe (+SOLUTION/NORMAL_EQUATION_VECTOR) so prepisane netransformirane."},
      {"a misspelt matrix block",
       ReplaceAll(itrs.text, "SOLUTION/MATRIX_ESTIMATE", "SOLUTION/MATRIX_ESTIMTE"),
       Direction::ItrsToEtrs,
       "Bloki, ki jih oblika SINEX ne pozna, so prepisani netransformirani: "
       "+SOLUTION/MATRIX_ESTIMTE."},
      {"D96-17 at another epoch than its own",
       ReplaceAll(etrs.text, " 16:275:36600 m", " 15:001:00000 m"), Direction::EtrsToItrs,
       "Epoha koordinat (REF_EPOCH) v datoteki EPOHA.SNX je 15:001:00000, epoha D96-17 pa "
       "16:275:36600."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = testing::RecordingHost();
    Choose("epoha.snx", c.text, c.direction, false);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    // Exactly one, although several parameter lines of the file have the same cause.
    EXPECT_EQ(MessagesWith(" Opozorilo", c.warning).size(), 1u);
    const std::string report = ReadBytes(folder_.File(
        c.direction == Direction::ItrsToEtrs ? "epoha_D96-17.rep" : "epoha_ITRF2020.rep"));
    EXPECT_NE(report.find(Cp(c.warning)), std::string::npos) << report;
  }
  // A file in order gives none of them.
  host_ = testing::RecordingHost();
  // The unchanged file has D96-17's own epoch, so this run shows that the warnings above come from
  // the edits and not from the document itself.
  Choose("epoha.snx", etrs.text, Direction::EtrsToItrs, false);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  for (const auto& m : host_.messages) EXPECT_NE(m.caption, " Opozorilo") << m.text;
}

// A stream that outgrows what is kept in memory goes on in a temporary file and is read
// again from there whole: the lines of a file far longer than the look-ahead, every one.
TEST(SinexStream, StreamBeyondTheLookAheadIsReadAgainWholeFromItsSpill) {
  std::string text;
  // About 4.3 MB in 200000 lines: well beyond the 1 MiB or so the buffer may grow to, yet far
  // below the 64 MiB look-ahead, so it is the buffer that runs out. The end line, which has no
  // newline, makes 200001.
  for (int i = 0; i < 200000; ++i) text += "* comment line " + std::to_string(i) + "\n";
  text += "%ENDSNX";
  std::FILE* stream = testing::StreamOf(text);
  ASSERT_NE(stream, nullptr);
  for (const bool spill : {false, true}) {
    SCOPED_TRACE(spill);
    // Both readers use the same stream, so the second must start again from its beginning.
    std::rewind(stream);
    LineReader reader;
    reader.OpenStream(stream);
    reader.SetLongestLine(1000);  // the buffer's growth ends near 1 MiB
    reader.SetLookAhead(std::size_t{64} << 20);
    reader.SetSpill(spill);
    std::string_view line;
    std::uint64_t count = 0;
    while (reader.ReadLine(line)) ++count;
    // Running out of room is not a read error; LookAheadFull alone tells an early stop from the
    // end of the stream.
    EXPECT_FALSE(reader.Failed());
    if (!spill) {
      // Without a spill the reading stops where the buffer can keep no more: not the end.
      EXPECT_TRUE(reader.LookAheadFull());
      EXPECT_LT(count, 200001u);
      continue;
    }
    EXPECT_FALSE(reader.LookAheadFull());
    EXPECT_EQ(count, 200001u);
    // Going back works here although the start of the stream has long left the buffer, because the
    // spill holds it.
    ASSERT_TRUE(reader.Rewind());
    std::string again;
    while (reader.ReadLine(line)) {
      again.append(line);
      again += '\n';
    }
    EXPECT_FALSE(reader.Failed());
    // The loop ends each line with a newline, including the last, which had none in the text;
    // hence the one added here.
    EXPECT_EQ(again, text + "\n");
    reader.Close();
  }
  std::fclose(stream);
}

}  // namespace
}  // namespace koravin
