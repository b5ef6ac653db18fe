// "Datoteka" and "Transformacija" through the controls: the kind by extension, the filter
// order, a refused run, whole runs against the run's golden files.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/dialog/view_cases.h"
#include "win/file_chooser.h"
#include "win_fixture.h"

namespace koravin::win::testing {
namespace {

using koravin::testing::ReadBytes;
using koravin::testing::ScratchFolder;
using koravin::testing::WriteBytes;

TEST_F(WinDialogTest, ExtensionsAreAcceptedInAnyLetterCase) {
  for (const dialog::testing::FileNameCase& c : dialog::testing::kFileNames) {
    SCOPED_TRACE(c.name);
    // A fresh dialog for each name, so that no kind is left from the case before. The recorded
    // messages outlast the dialog and are emptied separately.
    Open();
    host.messages.clear();
    files.answer = std::string("C:\\meritve\\") + c.name;
    Click(kIdFile);
    EXPECT_EQ(Text(kIdFileName), c.field);
    EXPECT_EQ(settings().inputKind, c.kind);
    // A refused name changes the last kind as well: both are then None.
    EXPECT_EQ(settings().lastInputKind, c.kind);
    if (c.kind == InputKind::None) {
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
      EXPECT_EQ(host.messages[0].text, W("Pripona vhodne datoteke ni ustrezna!   "));
      EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    } else {
      EXPECT_TRUE(host.messages.empty());
      EXPECT_EQ(settings().inputPath, files.answer);
    }
  }
}

TEST_F(WinDialogTest, TheFilterOfTheLastAcceptedKindComesFirst) {
  Click(kIdFile);
  EXPECT_EQ(files.lastTitle, " Izbor datoteke");
  // rfind from position 0 can match only at the start, so a result of 0 means that the filter
  // begins with this text.
  EXPECT_EQ(files.lastFilter.rfind("CRD-datoteke (*.crd)|*.crd|CSV", 0), 0u);
  files.answer = "C:\\a.prn";
  Click(kIdFile);
  // An empty answer stands for a cancelled choice. This click serves only to fetch the filter as
  // it is after the .prn file, which counts as the TXT kind.
  files.answer.clear();
  Click(kIdFile);
  EXPECT_EQ(files.lastFilter.rfind("TXT-datoteke (*.txt,*.prn)|*.txt;*.prn|CRD", 0), 0u);
}

TEST(CommonDialogFilter, BarsBecomeZeroCharacters) {
  const std::wstring filter = FilterForCommonDialog("CSV-datoteke (*.csv)|*.csv|Točke|*.xyz;*.asc||");
  // The length is given because the text holds zeros, and without it the string would end at the
  // first: 20 + 1 + 5 + 1 + 5 + 1 + 11 characters and the 2 closing zeros make 46.
  EXPECT_EQ(filter, std::wstring(L"CSV-datoteke (*.csv)\0*.csv\0To\u010Dke\0*.xyz;*.asc\0\0", 46));
}

// After a file is chosen "Transformacija" has the focus, so Enter runs it.
TEST_F(WinDialogTest, EnterAfterTheChoiceRunsTheTransformation) {
  ::SetFocus(Control(kIdFile));
  files.answer = "Z:\\nonexistent\\tocke.csv";
  Click(kIdFile);
  EXPECT_EQ(::GetFocus(), Control(kIdOk));
  Key(VK_RETURN);
  EXPECT_EQ(files.calls, 1);  // not the file dialog again
  ASSERT_EQ(host.messages.size(), 1u);
  // The report of the missing file shows that Enter did start the run.
  EXPECT_EQ(host.messages[0].text, W("Datoteka TOCKE.CSV ni bila najdena!   "));
}

TEST_F(WinDialogTest, CancellingKeepsTheEarlierChoice) {
  files.answer = "C:\\tocke.csv";
  Click(kIdFile);
  files.answer.clear();
  Click(kIdFile);
  // The chooser was asked both times, so the kept name comes from ignoring the empty answer.
  EXPECT_EQ(files.calls, 2);
  EXPECT_EQ(Text(kIdFileName), "TOCKE.CSV");
  EXPECT_EQ(settings().inputKind, InputKind::Csv);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(WinDialogTest, AFullRunOfAnXyzFile) {
  const ScratchFolder folder("win-dialog-run");
  // The letter č is outside ASCII, so this name also tests the path, the capitals in the field and
  // the text of the message.
  const std::string input = folder.File("Točke.xyz");
  const std::string original =
      "4194424.113 1162702.460 4647245.200\r\n4292609.797 1113638.982 4569215.417\r\n";
  WriteBytes(input, original);

  files.answer = input;
  Click(kIdFile);
  EXPECT_EQ(Text(kIdFileName), "TOČKE.XYZ");
  Click(kIdOk);

  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, W(" Obvestilo"));
  EXPECT_EQ(host.messages[0].text,
            W("Transformirana datoteka TOČKE_ITRF2014.XYZ je v isti mapi kot izvorna datoteka.   "));
  // The result goes to a second file, and the input has to keep its bytes.
  EXPECT_EQ(ReadBytes(input), original);
  EXPECT_FALSE(ReadBytes(folder.File("Točke_ITRF2014.xyz")).empty());
  // The count stands in the status only during the run, which leaves it empty, so it is looked for
  // in the history.
  EXPECT_NE(std::find(host.statusHistory.begin(), host.statusHistory.end(), W("2 točki")),
            host.statusHistory.end());
  EXPECT_EQ(Text(kIdStatus), "");
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
  // The chosen name is dropped after the run, but its kind is kept to order the next filter.
  EXPECT_EQ(settings().lastInputKind, InputKind::Xyz);
}

// Sets the dialog to the clock of the golden cases, so that the results don't depend on the day of
// the test.
class GoldenWinRun : public WinDialogTest {
 protected:
  GoldenWinRun() : WinDialogTest(dialog::testing::kGoldenClock) {}
};

// The Windows dialog writes the bytes of the run's golden files, which the Linux dialog
// and the run's own tests write too: options clicked, fields typed, the file chosen.
TEST_F(GoldenWinRun, OutputsEqualTheRunsGoldenFiles) {
  const auto dataFile = [](std::string_view name) {
    return std::string(KORAVIN_TEST_DATA_DIR) + "/" + std::string(name);
  };
  for (const dialog::testing::GoldenRunCase& c : dialog::testing::kGoldenRuns) {
    SCOPED_TRACE(c.name);
    Open();
    host.messages.clear();
    const ScratchFolder folder(std::string("win-golden-") + c.name);
    // The inputs are copied under the names the case gives them, since the run writes its outputs
    // into the same folder; the stored data stay as they are.
    for (const auto& [data, name] : c.inputs) {
      WriteBytes(folder.File(name), ReadBytes(dataFile(data)));
    }
    for (const int id : c.clicks) Click(id);
    for (const auto& [id, text] : c.typed) {
      Clear(id);
      Type(id, text);
      // Makes sure that neither the digit filter nor the limit cut the text, before the outputs
      // that depend on it are compared.
      EXPECT_EQ(Text(id), text);
    }
    files.answer = folder.File(c.chosen);
    Click(kIdFile);
    Click(kIdOk);
    for (const auto& [name, golden] : c.outputs) {
      EXPECT_EQ(ReadBytes(folder.File(name)), ReadBytes(dataFile(golden))) << name;
    }
    // back() below needs at least one message. Only the last is compared, so a case may show
    // others before it.
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, W(c.lastMessage));
  }
}

}  // namespace
}  // namespace koravin::win::testing
