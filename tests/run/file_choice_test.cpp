/*
 * Checks how a chosen path turns into run settings, and what the user is told when it is refused.
 * The ending of the upper-case display name decides the input kind; a name without a kind gets
 * either the advice to unpack it or the general message about the extension. ChooseInputFile
 * writes its result into the RunSettings passed to it, so tests that call it twice on one object
 * show what a later choice replaces and what it leaves. Each test builds its own settings, so
 * their order does not matter. The last test covers the values a new session starts with.
 */
#include <array>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/session.h"

namespace koravin {
namespace {

// The names are given in upper case already, as the display name is; lower-case paths are tried
// through ChooseInputFile below.
struct KindCase {
  const char* name;
  InputKind kind;
};

TEST(FileChoice, KindFollowsTheLastFourCharactersOfTheUpperCaseName) {
  // The edges of the four-character rule: ".XYZ" is just long enough, "XYZ" is one short, and
  // "A.XYZ " ends in "XYZ " with its blank, so it has no kind.
  const KindCase cases[] = {
      {"TOCKE.CSV", InputKind::Csv},  {"A.TXT", InputKind::Txt},     {"A.PRN", InputKind::Txt},
      {"A.XYZ", InputKind::Xyz},      {"A.ASC", InputKind::Xyz},     {"A.CRD", InputKind::Crd},
      {".XYZ", InputKind::Xyz},       {"A.VEL", InputKind::None},    {"A.DAT", InputKind::None},
      {"TOCKE", InputKind::None},     {"A.CSV.BAK", InputKind::None}, {"XYZ", InputKind::None},
      {"", InputKind::None},          {"A.XYZ ", InputKind::None},  {"EPN.SNX", InputKind::Sinex},
      {"EPN.SNX.GZ", InputKind::None},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(KindFromFileName(c.name), c.kind) << c.name;
  }
}

// A name that gives no kind is refused; a SINEX packed by gzip or compress (by its name, in
// any letter case, as the display name has it) with the advice to unpack it.
TEST(FileChoice, APackedSinexNameIsToBeUnpackedAnyOtherIsAnUnknownExtension) {
  const std::string packed =
      " je stisnjena (gzip ali compress). Razpakiraj jo in izberi razpakirano datoteko!   ";
  const char* const packedNames[] = {"EPN.SNX.GZ", "EPN.SNX.Z", ".SNX.GZ"};
  // Near misses: no SNX before the packing suffix, another packer, no dot before SNX, or something
  // after the suffix, be it ".BAK" or a single blank.
  const char* const otherNames[] = {"EPN.GZ", "TOCKE.CSV.GZ", "EPN.SNX.BZ2", "EPN.SNX.ZIP",
                                    "EPNSNX.GZ", "EPN.SNX.GZ.BAK", "EPN.SNX.Z "};
  for (const char* name : packedNames) {
    EXPECT_TRUE(IsPackedSinexName(name)) << name;
    EXPECT_EQ(RefusedNameMessage(name), "Datoteka " + std::string(name) + packed);
  }
  for (const char* name : otherNames) {
    EXPECT_FALSE(IsPackedSinexName(name)) << name;
    EXPECT_EQ(RefusedNameMessage(name), ExtensionRefusedMessage()) << name;
  }
  RunSettings settings;
  // The choice is refused, yet the name is still recorded in upper case, since the message is
  // built from settings.inputName afterwards.
  EXPECT_FALSE(ChooseInputFile(settings, "/data/epn.Snx.gZ"));
  EXPECT_EQ(settings.inputKind, InputKind::None);
  EXPECT_EQ(RefusedNameMessage(settings.inputName), "Datoteka EPN.SNX.GZ" + packed);
}

TEST(FileChoice, ChoosingRecordsPathAndUpperCaseWindows1250Name) {
  RunSettings settings;
  ASSERT_TRUE(ChooseInputFile(settings, "/data/meritve/točke.XyZ"));
  EXPECT_EQ(settings.inputPath, "/data/meritve/točke.XyZ");  // never converted
  // The folders are dropped and č becomes Č, one byte in Windows-1250 but two in UTF-8, so a plain
  // UTF-8 literal would not match.
  EXPECT_EQ(settings.inputName, Utf8ToWindows1250("TOČKE.XYZ"));
  EXPECT_EQ(settings.inputKind, InputKind::Xyz);
  EXPECT_EQ(settings.lastInputKind, InputKind::Xyz);
}

TEST(FileChoice, RefusedExtensionClearsTheKindButKeepsTheLastAcceptedOne) {
  RunSettings settings;
  ASSERT_TRUE(ChooseInputFile(settings, "postaje.crd"));
  // A refusal still replaces the name, while lastInputKind stays at Crd from the call before.
  EXPECT_FALSE(ChooseInputFile(settings, "postaje.vel"));
  EXPECT_EQ(settings.inputKind, InputKind::None);
  EXPECT_EQ(settings.lastInputKind, InputKind::Crd);
  EXPECT_EQ(settings.inputName, "POSTAJE.VEL");
  EXPECT_EQ(ExtensionRefusedMessage(), "Pripona vhodne datoteke ni ustrezna!   ");
  EXPECT_EQ(FileChoicePrompt(), "< -- izberi datoteko");
}

TEST(FileChoice, EmptyPathChangesNothing) {
  RunSettings settings;
  ASSERT_TRUE(ChooseInputFile(settings, "a.csv"));
  // Returns false as a refusal does, but the earlier choice stays valid; a caller cannot conclude
  // from false that the kind is None.
  EXPECT_FALSE(ChooseInputFile(settings, ""));
  EXPECT_EQ(settings.inputKind, InputKind::Csv);
  EXPECT_EQ(settings.inputPath, "a.csv");
}

TEST(Session, StartDefaultsAreTheDialogs) {
  Session session;
  ApplyStartDefaults(session, {2021, 3, 5, 9, 7, 3});
  EXPECT_EQ(session.settings.etrsRealization, EtrsRealization::D96_17);
  EXPECT_EQ(session.settings.itrsRealization, ItrsRealization::Itrf2014);
  EXPECT_EQ(session.settings.direction, Direction::EtrsToItrs);
  EXPECT_EQ(session.settings.velocitySource, VelocitySource::ZeroInEtrf2000);
  EXPECT_EQ(session.settings.inputKind, InputKind::None);
  const DeterminationTime& t = session.time;
  // The date is kept but the time becomes noon: 9:07:03 gives 12:00:00. The parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour, t.minute, t.second}),
            (std::array{2021, 3, 5, 12, 0, 0}));
}

}  // namespace
}  // namespace koravin
