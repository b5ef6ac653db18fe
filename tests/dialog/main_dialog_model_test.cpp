// The dialog model through its handlers: the start, the option buttons, the date fields,
// the file choice, help and About, and whole runs against the run's golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "calendar/determination_time.h"
#include "dialog/choices.h"
#include "dialog/controls.h"
#include "dialog/layout.h"
#include "model_fixture.h"
#include "view_cases.h"

namespace koravin::dialog::testing {
namespace {

using koravin::testing::ReadBytes;
using koravin::testing::ScratchFolder;
using koravin::testing::WriteBytes;

// Golden run cases pass both their input and their expected output names through here. The folder
// comes from a macro set at build time, and the path is joined without checking that the file
// exists.
std::string DataFile(std::string_view name) {
  return std::string(KORAVIN_TEST_DATA_DIR) + "/" + std::string(name);
}

// Padding shows only in the fields: the fifth of March reads "03" and "05" on screen, while the
// model's time holds the plain numbers 3 and 5.
TEST_F(ModelTest, StartsWithTodayAtNoonAndTheSixDefaultOptions) {
  const std::map<int, std::string> texts = {
      {kIdFileName, "< -- izberi datoteko"},
      {kIdYear, "2021"}, {kIdMonth, "03"}, {kIdDay, "05"},
      {kIdHour, "12"}, {kIdMinute, "00"}, {kIdSecond, "00"},
      {kIdYearLabel, "leto"}, {kIdMonthLabel, "mesec"}, {kIdDayLabel, "dan"},
      {kIdHourLabel, "ura"}, {kIdMinuteLabel, "minuta"}, {kIdSecondLabel, "sekunda"},
  };
  EXPECT_EQ(view.texts, texts);  // the status field stays empty: never written
  EXPECT_EQ(view.Checked(), kStartChecks);
  // Marks must be recorded for the unchecked buttons too, one for each rule; the checked ones
  // alone would fall short of this count.
  EXPECT_EQ(view.checks.size(), OptionRules().size());

  EXPECT_EQ(settings().etrsRealization, EtrsRealization::D96_17);
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2014);
  EXPECT_EQ(settings().direction, Direction::EtrsToItrs);
  EXPECT_EQ(settings().velocitySource, VelocitySource::ZeroInEtrf2000);
  EXPECT_EQ(settings().etrsForm, EtrsForm{});  // X, Y, Z with ellipsoidal heights
  EXPECT_EQ(settings().inputKind, InputKind::None);
  EXPECT_EQ(settings().lastInputKind, InputKind::None);
  const DeterminationTime& t = time();
  EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
            std::vector<int>({2021, 3, 5, 12, 0, 0}));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.statusHistory.empty());
}

// The clock stands one second before midnight, so an hour field filled from it would read 23 and
// could not pass for the expected noon.
class DecemberModelTest : public ModelTest {
 protected:
  DecemberModelTest() : ModelTest({2023, 12, 15, 23, 59, 59}) {}
};

TEST_F(DecemberModelTest, TwoDigitMonthAndDayGetNoLeadingZero) {
  EXPECT_EQ(view.texts[kIdYear], "2023");
  EXPECT_EQ(view.texts[kIdMonth], "12");
  EXPECT_EQ(view.texts[kIdDay], "15");
  EXPECT_EQ(view.texts[kIdHour], "12");  // noon, whatever the clock's hour
}

// Each table row is one click from the start state. The whole set of marks and every choice in the
// settings is compared, so a click that disturbs another box fails as well.
TEST_F(ModelTest, EveryOptionClickSetsAllMarksAnew) {
  // A disabled button's click, which no view reports, changes nothing either.
  for (const OptionClickCase& c : kOptionClicksFromStart) {
    SCOPED_TRACE(c.clicked);
    Open();
    // Opening the dialog writes marks and texts itself. Both logs are emptied after it, or the
    // order check below would count those writes too.
    view.checkWrites.clear();
    view.textWrites.clear();
    model->OnOptionClicked(c.clicked);
    EXPECT_EQ(view.Checked(), c.checked);
    EXPECT_EQ(settings().etrsRealization, c.etrs);
    EXPECT_EQ(settings().itrsRealization, c.itrs);
    EXPECT_EQ(settings().direction, c.direction);
    EXPECT_EQ(settings().velocitySource, c.velocities);
    EXPECT_EQ(settings().etrsForm, c.form);
    // All of them, in the order of the rules, whatever the dialog manager cleared.
    std::vector<int> order;
    for (const OptionRule& rule : OptionRules()) order.push_back(rule.id);
    EXPECT_EQ(view.checkWrites, order);
    EXPECT_TRUE(view.textWrites.empty());  // nothing else moves
    EXPECT_EQ(time().day, 5);
  }
}

// There is no reopening between these clicks, unlike in the table test above: a click that reset
// an earlier box would show in the final marks.
TEST_F(ModelTest, ChoicesInAllSixBoxesStandTogether) {
  for (const int id : kClicksInAllBoxes) model->OnOptionClicked(id);
  EXPECT_EQ(view.Checked(), kChecksAfterClicksInAllBoxes);
}

// Each case replays a list of actions after a new Open(). An action with a file name is a file
// choice, kIdOk is a run, and any other id is a click on an option button.
TEST_F(ModelTest, WhatAppliesIsEnabledAndChosen) {
  for (const EnablingCase& c : kEnablingCases) {
    SCOPED_TRACE(c.name);
    Open();
    for (const Action& action : c.actions) {
      if (action.file != nullptr) {
        // The path need not exist, because choosing a file judges only its name; the file itself
        // is first needed when a run starts.
        files.answer = std::string("/nonexistent/") + action.file;
        model->OnBnClickedFile();
      } else if (action.click == kIdOk) {
        model->OnOK();
      } else {
        model->OnOptionClicked(action.click);
      }
    }
    EXPECT_EQ(view.Disabled(OptionControls()), c.disabled);
    // The model's own answer and the state last given to the view must agree for every option
    // control, or the two could drift apart unnoticed.
    for (const int id : OptionControls()) EXPECT_EQ(model->IsEnabled(id), view.enabled[id]) << id;
    EXPECT_EQ(view.Checked(), c.checked);
    EXPECT_EQ(settings().etrsForm, c.form);
  }
}

// Whatever the user clicks, before or after choosing a file of any kind, the run takes the
// form that the dialog shows: none of its settings' checks refuses it.
TEST_F(ModelTest, NoFormThatTheDialogOffersIsRefused) {
  const int realizations[] = {kIdD9617, kIdD17};
  const int coordinates[] = {kIdEtrsXyz, kIdEtrsGeographic, kIdEtrsTm};
  const int heights[] = {kIdEllipsoidalHeight, kIdNormalHeight};
  // 5 names, 2 orders, 2 realizations before, 3 coordinate forms, 2 heights and 2 realizations
  // after make 240 combinations, each from a newly opened dialog.
  for (const char* name : {"a.csv", "a.txt", "a.xyz", "a.crd", "a.snx"}) {
    for (const bool fileFirst : {true, false}) {
      for (const int before : realizations) {
        for (const int form : coordinates) {
          for (const int height : heights) {
            for (const int after : realizations) {
              SCOPED_TRACE(::testing::Message() << name << (fileFirst ? " first, " : " last, ")
                                                << before << ' ' << form << ' ' << height
                                                << ' ' << after);
              Open();
              files.answer = std::string("/nonexistent/") + name;
              if (fileFirst) model->OnBnClickedFile();
              for (const int id : {before, form, height, after}) model->OnOptionClicked(id);
              if (!fileFirst) model->OnBnClickedFile();
              // Without an accepted file the validation would judge no input kind at all, so the
              // combination stops here if the name was refused.
              ASSERT_NE(settings().inputKind, InputKind::None);
              const auto refusal = ValidateRunSettings(settings(), time());
              // Dereferencing the optional is sound here: the streamed text is evaluated only when
              // the expectation fails, which is when a refusal exists.
              EXPECT_FALSE(refusal.has_value()) << *refusal;
            }
          }
        }
      }
    }
  }
}

// The order of clicks matters: D17 comes last, when D96/TM and normal heights are already chosen,
// so the switch itself has to leave a form that D17 can run with.
TEST_F(ModelTest, AD17RunAfterD96TMIsNotRefused) {
  for (const int id : {kIdEtrsTm, kIdNormalHeight, kIdD17}) model->OnOptionClicked(id);
  files.answer = "/nonexistent/tocke.xyz";
  model->OnBnClickedFile();
  model->OnOK();
  ASSERT_EQ(host.messages.size(), 1u);
  // It goes as far as the input, which the form's refusal would have come before.
  EXPECT_EQ(host.messages[0].text.find(W("D96/TM")), std::string::npos) << host.messages[0].text;
}

// Cases name a field twice: by its control id for the edit and by a pointer to member for the
// value. All other date fields are then compared with their values from before the edit.
TEST_F(ModelTest, AFieldsTextSetsItsValueAndNothingElse) {
  for (const FieldTextCase& c : kPastedTexts) {
    SCOPED_TRACE(c.text);
    Open();
    view.textWrites.clear();
    view.checkWrites.clear();
    // Held by value on purpose: a reference to the model's time would follow the edit, and the
    // comparison below would hold for any change.
    const DeterminationTime before = time();
    model->OnDateFieldEdited(c.field, c.text);
    EXPECT_EQ(time().*c.member, c.value);
    EXPECT_EQ(model->Text(c.field), c.text);
    for (const DateField& other : DateFields()) {
      if (other.id != c.field) {
        EXPECT_EQ(time().*other.field, before.*other.field) << other.id;
      }
    }
    // The field already shows what the user made; nothing is written back.
    EXPECT_TRUE(view.textWrites.empty());
    EXPECT_TRUE(view.checkWrites.empty());
  }
}

// The handler gets the whole text after each keystroke and stores its number at once, with empty
// text as 0. Half-typed years such as 202 are therefore kept without complaint; judging the date
// is left to the run.
TEST_F(ModelTest, TypingAYearPassesThroughEveryIntermediateValue) {
  std::vector<int> seen;
  for (const char* text : {"", "2", "20", "202", "2021"}) {
    model->OnDateFieldEdited(kIdYear, text);
    seen.push_back(time().year);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 20, 202, 2021}));
}

TEST_F(ModelTest, AnEmptiedMonthRefusesTheRun) {
  model->OnDateFieldEdited(kIdMonth, "");
  EXPECT_EQ(time().month, 0);
  // With no file chosen the run would be refused for that reason. A chosen name leaves the month
  // as the expected complaint, and since this file does not exist, the month must be judged before
  // the input is opened.
  files.answer = "/nonexistent/tocke.xyz";
  model->OnBnClickedFile();
  model->OnOK();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
  EXPECT_EQ(host.messages[0].text,
            W("Neustrezen izbor meseca določitve koordinat; ta je lahko med 1 in 12.   \n"
              "Popravi mesec določitve koordinat!"));
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
}

TEST_F(ModelTest, ExtensionsAreAcceptedInAnyLetterCase) {
  for (const FileNameCase& c : kFileNames) {
    SCOPED_TRACE(c.name);
    Open();
    host.messages.clear();
    // Zero marks "focus not moved": a refused name must leave it so, while an accepted one must
    // set it to the OK button.
    view.focus = 0;
    files.answer = std::string("/tmp/meritve/") + c.name;
    model->OnBnClickedFile();
    EXPECT_EQ(view.texts[kIdFileName], c.field);
    EXPECT_EQ(settings().inputKind, c.kind);
    // No kind was accepted earlier in the row, so a refused name leaves None here too. After an
    // accepted file the last kind would survive a refusal.
    EXPECT_EQ(settings().lastInputKind, c.kind);
    if (c.kind == InputKind::None) {
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
      EXPECT_EQ(host.messages[0].text, W("Pripona vhodne datoteke ni ustrezna!   "));
      EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
      EXPECT_EQ(view.focus, 0);
    } else {
      EXPECT_TRUE(host.messages.empty());
      // Settings keep the path exactly as chosen, although the field shows the name in capitals.
      EXPECT_EQ(settings().inputPath, files.answer);
      EXPECT_EQ(view.focus, kIdOk);  // Enter now runs it
    }
  }
}

// A SINEX packed by gzip or compress is refused with the advice to unpack it, not as an
// unknown extension; the name field goes back to the prompt as for any refused name.
TEST_F(ModelTest, APackedSinexIsToBeUnpackedFirst) {
  for (const auto& [name, shown] : {std::pair{"EPN.snx.gz", "EPN.SNX.GZ"},
                                    std::pair{"EPN.SNX.Z", "EPN.SNX.Z"}}) {
    SCOPED_TRACE(name);
    Open();
    host.messages.clear();
    files.answer = std::string("/tmp/meritve/") + name;
    model->OnBnClickedFile();
    EXPECT_EQ(view.texts[kIdFileName], "< -- izberi datoteko");
    EXPECT_EQ(settings().inputKind, InputKind::None);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
    EXPECT_EQ(host.messages[0].text,
              W(std::string("Datoteka ") + shown +
                " je stisnjena (gzip ali compress). Razpakiraj jo in izberi razpakirano "
                "datoteko!   "));
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  }
}

// Steps build on each other without reopening. Only the last accepted kind moves to the front; the
// rest keep their fixed order. After d.prn, choosing e.asc gives XYZ, CRD, CSV and not XYZ, TXT.
TEST_F(ModelTest, TheFilterOfTheLastAcceptedKindComesFirst) {
  struct Step {
    const char* chosen;
    const char* nextFilterStartsWith;
  };
  const Step steps[] = {
      {"a.csv", "CSV-datoteke (*.csv)|*.csv|CRD-datoteke (*.crd)|*.crd|TXT"},
      {"b.dat", "CSV-datoteke (*.csv)|*.csv|CRD"},  // a refused file leaves the order
      {"c.crd", "CRD-datoteke (*.crd)|*.crd|CSV"},
      {"d.prn", "TXT-datoteke (*.txt,*.prn)|*.txt;*.prn|CRD-datoteke (*.crd)|*.crd|CSV"},
      {"e.asc", "XYZ-datoteke (*.xyz,*.asc)|*.xyz;*.asc|CRD-datoteke (*.crd)|*.crd|CSV"},
      {"f.SNX", "SINEX-datoteke (*.snx)|*.snx|CRD-datoteke (*.crd)|*.crd|CSV"},
  };
  files.answer.clear();
  model->OnBnClickedFile();
  EXPECT_EQ(files.lastFilter,
            "CRD-datoteke (*.crd)|*.crd|CSV-datoteke (*.csv)|*.csv|TXT-datoteke (*.txt,*.prn)|"
            "*.txt;*.prn|XYZ-datoteke (*.xyz,*.asc)|*.xyz;*.asc|SINEX-datoteke (*.snx)|"
            "*.snx||");  // first use after start
  EXPECT_EQ(files.lastTitle, " Izbor datoteke");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.chosen);
    files.answer = std::string("/tmp/") + step.chosen;
    model->OnBnClickedFile();
    // The first call got its filter before the new choice counted. A second, cancelled call reads
    // the filter that follows from it without changing the choice.
    files.answer.clear();
    model->OnBnClickedFile();
    EXPECT_EQ(files.lastFilter.rfind(step.nextFilterStartsWith, 0), 0u) << files.lastFilter;
    // Five kinds with two bars each make 10, and the closing bar makes 11, so no kind is lost or
    // doubled by the reordering.
    EXPECT_EQ(std::count(files.lastFilter.begin(), files.lastFilter.end(), '|'), 11);
  }
}

TEST_F(ModelTest, CancellingKeepsTheEarlierChoice) {
  files.answer = "/tmp/tocke.csv";
  model->OnBnClickedFile();
  files.answer.clear();
  view.textWrites.clear();
  model->OnBnClickedFile();
  EXPECT_EQ(files.calls, 2);
  EXPECT_TRUE(view.textWrites.empty());
  EXPECT_EQ(view.texts[kIdFileName], "TOCKE.CSV");
  EXPECT_EQ(settings().inputKind, InputKind::Csv);
  EXPECT_TRUE(host.messages.empty());
}

// A refusal clears the current kind, so OK asks for a file again, but the last accepted kind stays
// for the order of the filters.
TEST_F(ModelTest, ARefusedFileUndoesAnEarlierAcceptedOne) {
  files.answer = "/tmp/tocke.csv";
  model->OnBnClickedFile();
  files.answer = "/tmp/tocke.bak";
  model->OnBnClickedFile();
  // Drops the message about the unknown extension, so that the single one expected below comes
  // from OnOK.
  host.messages.clear();
  model->OnOK();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, W("Izberi datoteko za transformacijo!   "));
  EXPECT_EQ(settings().lastInputKind, InputKind::Csv);
}

TEST_F(ModelTest, ARefusedRunLeavesStatusAndFileFieldAsTheyWere) {
  view.textWrites.clear();
  model->OnOK();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
  EXPECT_EQ(host.messages[0].text, W("Izberi datoteko za transformacijo!   "));
  EXPECT_TRUE(view.textWrites.empty());
  EXPECT_TRUE(host.statusHistory.empty());
}

// One call on the model's host reaches two receivers in two encodings: the view gets UTF-8, the
// outer host the Windows-1250 bytes.
TEST_F(ModelTest, TheRunsStatusAndFileFieldGoToTheViewAndTheHost) {
  model->host().ShowStatus(W("1000 točk"));
  EXPECT_EQ(view.texts[kIdStatus], "1000 točk");
  EXPECT_EQ(host.status, W("1000 točk"));
  model->host().ShowFileName(W("< -- izberi datoteko"));
  EXPECT_EQ(view.texts[kIdFileName], "< -- izberi datoteko");
  EXPECT_EQ(host.fileName, W("< -- izberi datoteko"));
  model->host().ShowMessage(W(" Obvestilo"), W("Besedilo"), MessageIcon::Information);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(model->host().Now().year, 2021);
}

TEST_F(ModelTest, FormatHelpAndExplanationChangeNothing) {
  view.textWrites.clear();
  view.checkWrites.clear();
  model->OnBnClickedFormatsHelp();
  ShowExplanation(model->host());
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].caption, W(" Podprti formati datotek"));
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(std::count(host.messages[0].text.begin(), host.messages[0].text.end(), '\n'), 29);
  EXPECT_EQ(host.messages[1].caption, W(" Pojasnilo"));
  EXPECT_EQ(host.messages[1].text.rfind(W("Program KORAVIN omogoča časovno odvisne"), 0), 0u);
  EXPECT_EQ(host.messages[1].icon, MessageIcon::Information);
  EXPECT_TRUE(view.textWrites.empty());
  EXPECT_TRUE(view.checkWrites.empty());
}

// The handler has to ignore the low four bits before comparing, and its result tells the caller
// whether the command was taken.
TEST_F(ModelTest, OnlyTheAboutItemOpensTheAboutBox) {
  struct Case {
    int command;
    bool about;
  };
  const Case cases[] = {
      {kIdmAboutBox, true},
      {kIdmAboutBox | 0x3, true},  // the low four bits are the system's
      {0xF060, false},             // close
      {0xF010, false},             // move
  };
  for (const Case& c : cases) {
    view.aboutBoxes = 0;
    EXPECT_EQ(model->OnSysCommand(c.command), c.about) << c.command;
    EXPECT_EQ(view.aboutBoxes, c.about ? 1 : 0) << c.command;
  }
}

TEST_F(ModelTest, AFullRunClearsTheFileChoiceAndKeepsTheKind) {
  const ScratchFolder folder("model-run");
  const std::string input = folder.File("Tocke.xyz");
  const std::string original =
      "4194424.113 1162702.460 4647245.200\r\n4292609.797 1113638.982 4569215.417\r\n";
  WriteBytes(input, original);
  files.answer = input;
  model->OnBnClickedFile();
  EXPECT_EQ(view.texts[kIdFileName], "TOCKE.XYZ");
  model->OnOK();

  ASSERT_EQ(host.messages.size(), 1u);  // no bad lines, no point outside the domain
  EXPECT_EQ(host.messages[0].text,
            W("Transformirana datoteka TOCKE_ITRF2014.XYZ je v isti mapi kot izvorna datoteka.   "));
  EXPECT_EQ(ReadBytes(input), original);  // the input is only read
  EXPECT_NE(std::find(host.statusHistory.begin(), host.statusHistory.end(), W("2 točki")),
            host.statusHistory.end());
  // A field never written would read as empty too; the status history checked above shows that a
  // text was there before.
  EXPECT_EQ(view.texts[kIdStatus], "");
  EXPECT_EQ(view.texts[kIdFileName], "< -- izberi datoteko");
  EXPECT_EQ(settings().inputKind, InputKind::None);
  EXPECT_EQ(settings().lastInputKind, InputKind::Xyz);

  host.messages.clear();
  // Pressing OK again proves by behaviour that the choice is gone: the finished file is not run a
  // second time.
  model->OnOK();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, W("Izberi datoteko za transformacijo!   "));
}

// Date fields that a case does not type keep the clock's date, so the golden outputs hold only
// under this fixed clock.
class GoldenModelRun : public ModelTest {
 protected:
  GoldenModelRun() : ModelTest(kGoldenClock) {}
};

TEST_F(GoldenModelRun, OutputsEqualTheRunsGoldenFiles) {
  for (const GoldenRunCase& c : kGoldenRuns) {
    SCOPED_TRACE(c.name);
    Open();
    host.messages.clear();
    const ScratchFolder folder(std::string("model-golden-") + c.name);
    for (const auto& [data, name] : c.inputs) {
      // Inputs are copied because a run writes its output beside its input; the test data folder
      // stays unchanged.
      WriteBytes(folder.File(name), ReadBytes(DataFile(data)));
    }
    for (const int id : c.clicks) model->OnOptionClicked(id);
    for (const auto& [id, text] : c.typed) model->OnDateFieldEdited(id, text);
    files.answer = folder.File(c.chosen);
    model->OnBnClickedFile();
    model->OnOK();
    for (const auto& [name, golden] : c.outputs) {
      EXPECT_EQ(ReadBytes(folder.File(name)), ReadBytes(DataFile(golden))) << name;
    }
    // Calling back() on an empty vector is undefined, so a run without any message must end the
    // test here.
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, W(c.lastMessage));
  }
}

}  // namespace
}  // namespace koravin::dialog::testing
