/*
 * Checks the small helpers that turn a run's settings into the words and file names it shows,
 * without writing a file. Settings are filled by choosing an input path or a stream extension; the
 * names are then built from them, a suffix for the target frame and, optionally, a RunIo that
 * redirects the outputs. Paths keep the case of the input's base name, while the names for display
 * are in upper case. The count forms tested first choose the Slovene noun ending after a number.
 */
#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/run_context.h"
#include "run/run_io.h"
#include "tests/run/run_fixture.h"

namespace koravin {
namespace {

TEST(CountForm, FollowsTheCountModuloHundred) {
  struct Case {
    std::uint64_t n;
    CountFormKind form;
    const char* ending;
  };
  // The remainder by 100 decides, not the last digit: 1, 2, 3 and 4 have forms of their own, but
  // 11, 12, 111 and 114 fall back to the genitive plural. The last row leaves 3; narrowed to a
  // signed 32-bit integer it would become -93 and lose its plural.
  const Case cases[] = {
      {0, CountFormKind::GenitivePlural, ""}, {1, CountFormKind::Singular, "a"},
      {2, CountFormKind::Dual, "i"},          {3, CountFormKind::Plural, "e"},
      {4, CountFormKind::Plural, "e"},        {5, CountFormKind::GenitivePlural, ""},
      {11, CountFormKind::GenitivePlural, ""}, {12, CountFormKind::GenitivePlural, ""},
      {100, CountFormKind::GenitivePlural, ""}, {101, CountFormKind::Singular, "a"},
      {102, CountFormKind::Dual, "i"},        {104, CountFormKind::Plural, "e"},
      {111, CountFormKind::GenitivePlural, ""}, {114, CountFormKind::GenitivePlural, ""},
      {1001, CountFormKind::Singular, "a"},   {4294967203ULL, CountFormKind::Plural, "e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountForm(c.n), c.form) << c.n;
    // The ending goes on a bare stem, so "točk" gives točka, točki, točke and, with the empty
    // ending, točk.
    EXPECT_EQ(CountEnding(CountForm(c.n)), c.ending) << c.n;
  }
}

TEST(TargetSuffix, NamesTheTargetFrame) {
  struct Case {
    Direction direction;
    EtrsRealization etrs;
    ItrsRealization itrs;
    const char* suffix;
  };
  // Each row sets both realizations, but only the one on the side the direction leads to may
  // appear in the suffix: D17 with ITRF2000 gives "_ITRF2000" one way and "_D17" the other.
  const Case cases[] = {
      {Direction::EtrsToItrs, EtrsRealization::D96_17, ItrsRealization::Itrf2014, "_ITRF2014"},
      {Direction::EtrsToItrs, EtrsRealization::D17, ItrsRealization::Itrf2008, "_ITRF2008"},
      {Direction::EtrsToItrs, EtrsRealization::D17, ItrsRealization::Itrf2005, "_ITRF2005"},
      {Direction::EtrsToItrs, EtrsRealization::D17, ItrsRealization::Itrf2000, "_ITRF2000"},
      {Direction::EtrsToItrs, EtrsRealization::D17, ItrsRealization::Itrf2020, "_ITRF2020"},
      {Direction::ItrsToEtrs, EtrsRealization::D96_17, ItrsRealization::Itrf2014, "_D96-17"},
      {Direction::ItrsToEtrs, EtrsRealization::D17, ItrsRealization::Itrf2000, "_D17"},
  };
  for (const Case& c : cases) {
    RunSettings settings;
    settings.direction = c.direction;
    settings.etrsRealization = c.etrs;
    settings.itrsRealization = c.itrs;
    EXPECT_EQ(MakeTargetSuffix(settings), c.suffix);
  }
}

TEST(RunFileNames, KeepThePathsCaseAndShowUpperCaseNames) {
  struct Case {
    const char* input;
    const char* outputPath;
    const char* outputName;
  };
  // The extension gets a fixed case whatever the input's: lower case for the text kinds, upper
  // case for CRD.
  const Case cases[] = {
      {"/m/Tocke.csv", "/m/Tocke_ITRF2014.csv", "TOCKE_ITRF2014.CSV"},
      {"/m/a.TXT", "/m/a_ITRF2014.txt", "A_ITRF2014.TXT"},
      {"/m/a.prn", "/m/a_ITRF2014.prn", "A_ITRF2014.PRN"},
      {"/m/a.ASC", "/m/a_ITRF2014.asc", "A_ITRF2014.ASC"},
      {"/m/a.XyZ", "/m/a_ITRF2014.xyz", "A_ITRF2014.XYZ"},
      {"/m/a.crd", "/m/a_ITRF2014.CRD", "A_ITRF2014.CRD"},
  };
  for (const Case& c : cases) {
    RunSettings settings;
    ASSERT_TRUE(ChooseInputFile(settings, c.input));
    const RunFileNames names = MakeRunFileNames(settings, "_ITRF2014");
    EXPECT_EQ(names.outputPath, c.outputPath);
    EXPECT_EQ(names.outputName, c.outputName);
    // Cutting four characters removes the dot and a three-letter extension, so new rows need an
    // extension of that length.
    const std::string base = std::string(c.input).substr(0, std::string(c.input).size() - 4);
    EXPECT_EQ(names.reportPath, base + "_ITRF2014.rep");
    // Only the base of the displayed report name is in upper case: TOCKE_ITRF2014.CSV goes with
    // TOCKE_ITRF2014.rep.
    EXPECT_EQ(names.reportName, names.outputName.substr(0, names.outputName.size() - 4) + ".rep");
  }
}

TEST(RunFileNames, BerneseRunsAddTheVelocityFiles) {
  RunSettings settings;
  ASSERT_TRUE(ChooseInputFile(settings, "/m/Postaje.crd"));
  const RunFileNames names = MakeRunFileNames(settings, "_D96-17");
  EXPECT_EQ(names.velocityInputPath, "/m/Postaje.VEL");
  EXPECT_EQ(names.velocityInputName, "POSTAJE.VEL");
  EXPECT_EQ(names.velocityOutputPath, "/m/Postaje_D96-17.VEL");
  EXPECT_EQ(names.velocityOutputName, "POSTAJE_D96-17.VEL");

  // The same settings are used again, so anything left from the Bernese choice would show as a
  // velocity output path.
  ASSERT_TRUE(ChooseInputFile(settings, "/m/Postaje.xyz"));
  EXPECT_TRUE(MakeRunFileNames(settings, "_D17").velocityOutputPath.empty());
}

TEST(RunFileNames, AnOutputFolderTakesTheOutputsUnderTheSameNames) {
  RunIo io;
  // With or without a trailing slash, the folder must be joined by exactly one separator.
  for (const char* folder : {"/out", "/out/"}) {
    io.outputFolder = folder;
    RunSettings settings;
    ASSERT_TRUE(ChooseInputFile(settings, "/ro/share/Postaje.crd"));
    const RunFileNames names = MakeRunFileNames(settings, "_D17", io);
    EXPECT_EQ(names.outputPath, "/out/Postaje_D17.CRD");
    EXPECT_EQ(names.outputName, "POSTAJE_D17.CRD");
    EXPECT_EQ(names.reportPath, "/out/Postaje_D17.rep");
    EXPECT_EQ(names.velocityInputPath, "/ro/share/Postaje.VEL") << "read beside the input";
    EXPECT_EQ(names.velocityOutputPath, "/out/Postaje_D17.VEL");
    EXPECT_EQ(names.velocityOutputName, "POSTAJE_D17.VEL");
  }
}

TEST(RunFileNames, AStreamWritesToStandardOutputAndTheReportOnlyWhenNamed) {
  RunIo io;
  io.input = stdin;
  io.output = stdout;
  RunSettings settings;
  ASSERT_TRUE(ChooseInputStream(settings, ".csv"));
  RunFileNames names = MakeRunFileNames(settings, "_ITRF2014", io);
  EXPECT_EQ(names.outputPath, "");
  EXPECT_EQ(names.outputName, "STDOUT");
  EXPECT_EQ(names.reportPath, "");
  EXPECT_EQ(names.reportName, "");

  io.reportPath = "/m/dnevno poročilo.rep";
  names = MakeRunFileNames(settings, "_ITRF2014", io);
  EXPECT_EQ(names.reportPath, "/m/dnevno poročilo.rep");
  // A report path given by the caller is kept as it is in UTF-8; its displayed name is in
  // Windows-1250 and wholly in upper case, extension and č included.
  EXPECT_EQ(names.reportName, Utf8ToWindows1250("DNEVNO POROČILO.REP"));
}

TEST(ChooseInputStream, TakesTheKindOfAFileWithTheExtension) {
  struct Case {
    const char* extension;
    InputKind kind;
  };
  const Case cases[] = {{".xyz", InputKind::Xyz}, {".asc", InputKind::Xyz},
                        {".CSV", InputKind::Csv}, {".txt", InputKind::Txt},
                        {".prn", InputKind::Txt}, {".crd", InputKind::None},
                        {".dat", InputKind::None}};
  for (const Case& c : cases) {
    RunSettings settings;
    EXPECT_EQ(ChooseInputStream(settings, c.extension), c.kind != InputKind::None) << c.extension;
    EXPECT_EQ(settings.inputKind, c.kind) << c.extension;
    // The name is set even when the extension is refused, as for .crd and .dat, so only the return
    // value and the kind tell a refusal.
    EXPECT_EQ(settings.inputName, "STDIN");
  }
}

}  // namespace
}  // namespace koravin
