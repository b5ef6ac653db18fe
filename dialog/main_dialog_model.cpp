#include "dialog/main_dialog_model.h"

#include <string>

#include "calendar/determination_time.h"
#include "dialog/choices.h"
#include "dialog/controls.h"
#include "dialog/layout.h"
#include "dialog/texts.h"
#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/run.h"

namespace koravin::dialog {

namespace {

// Month, day, minute, second: a "0" put in front of a single digit.
std::string TwoDigits(int value) {
  std::string text;
  if (value < 10) text += '0';
  text += std::to_string(value);
  return text;
}

}  // namespace

void MainDialogModel::RunHost::ShowMessage(std::string_view caption, std::string_view text,
                                           MessageIcon icon) {
  outer_.ShowMessage(caption, text, icon);
}

void MainDialogModel::RunHost::ShowStatus(std::string_view text) {
  model_.ShowText(kIdStatus, Windows1250ToUtf8(text));
  outer_.ShowStatus(text);
}

void MainDialogModel::RunHost::ShowFileName(std::string_view text) {
  model_.ShowText(kIdFileName, Windows1250ToUtf8(text));
  outer_.ShowFileName(text);
}

LocalDateTime MainDialogModel::RunHost::Now() { return outer_.Now(); }

bool MainDialogModel::RunHost::Interrupted() { return outer_.Interrupted(); }

MainDialogModel::MainDialogModel(DialogView& view, Host& host, FileChooser& files)
    : m_view(view), m_host(host), m_files(files), m_runHost(*this, host) {}

void MainDialogModel::OnInitDialog() {
  // The members' first texts: the prompt in the file field, the six words under the date
  // fields; the date, time and status fields empty.
  ShowText(kIdFileName, Windows1250ToUtf8(FileChoicePrompt()));
  for (const FieldCaption& caption : FieldCaptions()) ShowText(caption.id, caption.text);

  // The time of determination is set directly, not through its fields, whose own writes
  // are no edits of the user.
  ApplyStartDefaults(m_session, m_host.Now());
  m_wantedForm = m_session.settings.etrsForm;
  SyncOptionButtons();
  const DeterminationTime& time = m_session.time;
  ShowText(kIdYear, std::to_string(time.year));
  ShowText(kIdMonth, TwoDigits(time.month));
  ShowText(kIdDay, TwoDigits(time.day));
  ShowText(kIdHour, "12");
  ShowText(kIdMinute, "00");
  ShowText(kIdSecond, "00");
}

void MainDialogModel::OnOptionClicked(int id) {
  const OptionRule* rule = FindOptionRule(id);
  if (rule == nullptr) return;
  if (IsEnabled(id)) {
    RunSettings& settings = m_session.settings;
    settings.etrsForm = m_wantedForm;
    Choose(settings, rule->choice, rule->code);
    m_wantedForm = settings.etrsForm;
  }
  // Also after a disabled button's click, whose mark a dialog manager may have set.
  ApplyWantedForm();
}

void MainDialogModel::ApplyWantedForm() {
  m_session.settings.etrsForm = ApplicableForm(m_wantedForm, m_session.settings);
  SyncOptionButtons();
}

void MainDialogModel::SyncOptionButtons() {
  for (const EnablingRule& rule : EnablingRules()) {
    m_view.EnableControl(rule.id, rule.enabled(m_session.settings));
  }
  for (const OptionRule& rule : OptionRules()) {
    m_view.SetCheck(rule.id, ChosenCode(m_session.settings, rule.choice) == rule.code);
  }
}

bool MainDialogModel::IsEnabled(int id) const {
  if (const EnablingRule* rule = FindEnablingRule(id)) return rule->enabled(m_session.settings);
  const ControlTemplate* control = FindControl(MainDialogTemplate(), id);
  return control == nullptr || (control->styles & kDisabled) == 0;
}

void MainDialogModel::OnDateFieldEdited(int id, std::string_view utf8) {
  const DateField* field = FindDateField(id);
  if (field == nullptr) return;
  m_texts[id] = std::string(utf8);
  // Any value the rule gives is stored; only a run judges it.
  m_session.time.*(field->field) = TextToInteger(utf8);
}

void MainDialogModel::OnBnClickedFile() {
  RunSettings& settings = m_session.settings;
  const std::string path =
      m_files.ChooseInputFile(kFileDialogTitle, FileFilterFor(settings.lastInputKind));
  if (path.empty()) return;  // cancelled: the earlier choice stands
  if (ChooseInputFile(settings, path)) {
    ShowText(kIdFileName, Windows1250ToUtf8(settings.inputName));
    // The file is chosen: Enter now runs the transformation.
    m_view.FocusControl(kIdOk);
  } else {
    m_host.ShowMessage(ErrorCaption(), RefusedNameMessage(settings.inputName),
                       MessageIcon::Error);
    ShowText(kIdFileName, Windows1250ToUtf8(FileChoicePrompt()));
  }
  ApplyWantedForm();  // the file's kind decides which forms it can hold
}

void MainDialogModel::OnBnClickedFormatsHelp() {
  m_host.ShowMessage(FormatsHelpCaption(), FormatsHelpText(), MessageIcon::Information);
}

void MainDialogModel::OnOK() {
  RunTransformation(m_session, m_runHost);
  // The end of a run (and some early stops) clears the file choice, and with it what the
  // file's kind held back.
  ApplyWantedForm();
}

bool MainDialogModel::OnSysCommand(int command) {
  if ((command & 0xFFF0) != kIdmAboutBox) return false;
  m_view.ShowAboutBox();
  return true;
}

const std::string& MainDialogModel::Text(int id) const {
  static const std::string kEmpty;
  const auto found = m_texts.find(id);
  return found != m_texts.end() ? found->second : kEmpty;
}

void MainDialogModel::ShowText(int id, const std::string& utf8) {
  std::string& member = m_texts[id];
  if (member == utf8) return;
  member = utf8;
  m_view.SetText(id, utf8);
}

void ShowExplanation(Host& host) {
  host.ShowMessage(ExplanationCaption(), ExplanationText(), MessageIcon::Information);
}

}  // namespace koravin::dialog
