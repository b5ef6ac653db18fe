// "Datoteka" and "Transformacija": the kind by extension, the refusal, the filter order,
// a refused run and a full run through the dialog.
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

#include "dialog_fixture.h"
#include "tests/dialog/view_cases.h"

namespace koravin::app::testing {
namespace {

using koravin::testing::ReadBytes;
using koravin::testing::ScratchFolder;
using koravin::testing::WriteBytes;


TEST_F(DialogTest, ExtensionsAreAcceptedInAnyLetterCase) {
  for (const dialog::testing::FileNameCase& c : dialog::testing::kFileNames) {
    SCOPED_TRACE(c.name);
    Open();
    host.messages.clear();
    files.answer = QStringLiteral("/tmp/meritve/") + QString::fromUtf8(c.name);
    Click(kIdFile);
    EXPECT_EQ(Text(kIdFileName), QString::fromUtf8(c.field));
    EXPECT_EQ(settings().inputKind, c.kind);
    EXPECT_EQ(settings().lastInputKind, c.kind);
    if (c.kind == InputKind::None) {
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
      EXPECT_EQ(host.messages[0].text, W("Pripona vhodne datoteke ni ustrezna!   "));
      EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    } else {
      EXPECT_TRUE(host.messages.empty());
      EXPECT_EQ(settings().inputPath, files.answer.toStdString());
    }
  }
}

TEST_F(DialogTest, TheFilterOfTheLastAcceptedKindComesFirst) {
  const char* const crdFirst = "CRD-datoteke (*.crd)";
  const char* const csvFirst = "CSV-datoteke (*.csv)";
  struct Step {
    const char* chosen;
    const char* firstFilterOfNextChoice;
  };
  const Step steps[] = {
      {"a.csv", csvFirst},
      {"b.dat", csvFirst},  // a refused file leaves the order as it was
      {"c.crd", crdFirst},
      {"d.prn", "TXT-datoteke (*.txt *.prn)"},
      {"e.asc", "XYZ-datoteke (*.xyz *.asc)"},
      {"f.snx", "SINEX-datoteke (*.snx)"},
  };
  files.answer.clear();
  Click(kIdFile);
  ASSERT_FALSE(files.lastFilters.isEmpty());
  EXPECT_EQ(files.lastFilters.front(), crdFirst);  // first use after start
  EXPECT_EQ(files.lastTitle, " Izbor datoteke");
  EXPECT_EQ(files.lastOwner, dialog.get());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.chosen);
    files.answer = QStringLiteral("/tmp/") + step.chosen;
    Click(kIdFile);
    files.answer.clear();
    Click(kIdFile);
    EXPECT_EQ(files.lastFilters.front(), QString::fromUtf8(step.firstFilterOfNextChoice));
    EXPECT_EQ(files.lastFilters.size(), 5);
  }
}

// The folder of the last chosen file outlives the dialog: the next start opens the file
// dialog there, unless the folder is gone.
TEST_F(DialogTest, TheFileDialogOpensWhereTheLastFileWasChosen) {
  QSettings().clear();
  Click(kIdFile);
  EXPECT_EQ(files.lastFolder, "");  // never chosen: the working folder
  auto folder = std::make_unique<ScratchFolder>("remembered-folder");
  const QString path = QString::fromStdString(folder->path().string());
  files.answer = path + "/tocke.csv";
  Click(kIdFile);

  Open();  // a new start
  files.answer.clear();
  Click(kIdFile);
  EXPECT_EQ(files.lastFolder, path);

  folder.reset();
  Open();
  Click(kIdFile);
  EXPECT_EQ(files.lastFolder, "");
}

// After a file is chosen "Transformacija" has the focus, so Enter runs it.
TEST_F(DialogTest, EnterAfterTheChoiceRunsTheTransformation) {
  Control(kIdFile)->setFocus();
  files.answer = QStringLiteral("/nonexistent/tocke.csv");
  Click(kIdFile);
  EXPECT_EQ(QApplication::focusWidget(), Control(kIdOk));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(files.calls, 1);  // not the file dialog again
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, W("Datoteka TOCKE.CSV ni bila najdena!   "));
}

TEST_F(DialogTest, CancellingKeepsTheEarlierChoice) {
  files.answer = QStringLiteral("/tmp/tocke.csv");
  Click(kIdFile);
  files.answer.clear();
  Click(kIdFile);
  EXPECT_EQ(files.calls, 2);
  EXPECT_EQ(Text(kIdFileName), "TOCKE.CSV");
  EXPECT_EQ(settings().inputKind, InputKind::Csv);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(DialogTest, ARefusedFileUndoesAnEarlierAcceptedOne) {
  files.answer = QStringLiteral("/tmp/tocke.csv");
  Click(kIdFile);
  files.answer = QStringLiteral("/tmp/tocke.bak");
  Click(kIdFile);
  host.messages.clear();
  Click(kIdOk);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, W("Izberi datoteko za transformacijo!   "));
  EXPECT_EQ(settings().lastInputKind, InputKind::Csv);
}

TEST_F(DialogTest, ARefusedRunLeavesStatusAndFileFieldAsTheyWere) {
  Click(kIdOk);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
  EXPECT_EQ(host.messages[0].text, W("Izberi datoteko za transformacijo!   "));
  EXPECT_EQ(Text(kIdStatus), "");
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
  EXPECT_TRUE(host.statusHistory.empty());

  // An XYZ file with velocities from the file is refused before anything is opened.
  files.answer = QStringLiteral("/nonexistent/tocke.xyz");
  Click(kIdFile);
  Click(kIdVelocitiesFromFile);
  host.messages.clear();
  Click(kIdOk);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            W("Uporaba danih vektorjev hitrosti pri transformaciji XYZ-datoteke ni predvidena.   "
              "\nIzberi drug format vhodne datoteke ali drugačen tip vektorjev hitrosti!   "));
  EXPECT_EQ(Text(kIdFileName), "TOCKE.XYZ");
  EXPECT_EQ(Text(kIdStatus), "");
}

TEST_F(DialogTest, AFullRunOfAnXyzFile) {
  const ScratchFolder folder("dialog-run");
  const std::string input = folder.File("Tocke.xyz");
  const std::string original =
      "4194424.113 1162702.460 4647245.200\r\n4292609.797 1113638.982 4569215.417\r\n";
  WriteBytes(input, original);

  files.answer = QString::fromStdString(input);
  Click(kIdFile);
  EXPECT_EQ(Text(kIdFileName), "TOCKE.XYZ");
  Click(kIdOk);

  ASSERT_FALSE(host.messages.empty());
  const auto& last = host.messages.back();
  EXPECT_EQ(last.caption, W(" Obvestilo"));
  EXPECT_EQ(last.text,
            W("Transformirana datoteka TOCKE_ITRF2014.XYZ je v isti mapi kot izvorna datoteka.   "));
  EXPECT_EQ(last.icon, MessageIcon::Information);
  EXPECT_EQ(host.messages.size(), 1u);  // no bad lines, no point outside the domain

  EXPECT_EQ(ReadBytes(input), original);  // the input is only read
  const std::string output = ReadBytes(folder.File("Tocke_ITRF2014.xyz"));
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2);
  EXPECT_FALSE(ReadBytes(folder.File("Tocke_ITRF2014.rep")).empty());

  // The status showed the checks and the final count, and is empty again; the file
  // choice is cleared, the kind of this file stays first in the next file dialog.
  EXPECT_NE(std::find(host.statusHistory.begin(), host.statusHistory.end(), W("2 točki")),
            host.statusHistory.end());
  EXPECT_EQ(Text(kIdStatus), "");
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
  EXPECT_EQ(settings().inputKind, InputKind::None);
  EXPECT_EQ(settings().lastInputKind, InputKind::Xyz);

  host.messages.clear();
  Click(kIdOk);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, W("Izberi datoteko za transformacijo!   "));
}

class GoldenDialogRun : public DialogTest {
 protected:
  GoldenDialogRun() : DialogTest(dialog::testing::kGoldenClock) {}
};

// The dialog writes the bytes of the run's golden files, its options and fields set
// through its widgets.
TEST_F(GoldenDialogRun, OutputsEqualTheRunsGoldenFiles) {
  const auto dataFile = [](std::string_view name) {
    return std::string(KORAVIN_TEST_DATA_DIR) + "/" + std::string(name);
  };
  for (const dialog::testing::GoldenRunCase& c : dialog::testing::kGoldenRuns) {
    SCOPED_TRACE(c.name);
    Open();
    host.messages.clear();
    const ScratchFolder folder(std::string("qt-golden-") + c.name);
    for (const auto& [data, name] : c.inputs) {
      WriteBytes(folder.File(name), ReadBytes(dataFile(data)));
    }
    for (const int id : c.clicks) Click(id);
    for (const auto& [id, text] : c.typed) {
      QLineEdit* edit = Control<QLineEdit>(id);
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, QString::fromUtf8(text));
      EXPECT_EQ(edit->text(), QString::fromUtf8(text));
    }
    files.answer = QString::fromStdString(folder.File(c.chosen));
    Click(kIdFile);
    Click(kIdOk);
    for (const auto& [name, golden] : c.outputs) {
      EXPECT_EQ(ReadBytes(folder.File(name)), ReadBytes(dataFile(golden))) << name;
    }
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, W(c.lastMessage));
  }
}

}  // namespace
}  // namespace koravin::app::testing
