#include "app/main_dialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <vector>

#ifdef Q_OS_WIN
#include "platform/windows_api.h"  // the system menu
#endif

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/dialog_texts.h"
#include "app/digits_edit.h"
#include "calendar/determination_time.h"
#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/run.h"

namespace koravin::app {

namespace {

enum class Kind {
  Option,          // automatic option button, tab stop
  DisabledOption,  // as Option, disabled for the life of the dialog
  DateEdit,        // border, tab stop, digits only, centred
  Button,
  DefaultButton,
  GroupBox,
  FileField,  // read-only, no border, no tab stop
  Caption,    // disabled, no border, centred
};

struct ControlTemplate {
  Kind kind;
  int id;             // 0 for the group boxes, which have no identifier
  const char* name;   // object name of a group box
  const char* text;   // UTF-8
  int x, y, width, height;  // dialog units
  int maxChars = 0;   // date fields: what the user can type
};

// Template 102, in template order, which is the tab order.
const std::array<ControlTemplate, 36> kMainTemplate = {{
    {Kind::Option, kIdD9617, nullptr, " D96-17", 27, 19, 127, 10},
    {Kind::Option, kIdD17, nullptr, " D17 (ETRF2000)", 27, 34, 127, 10},
    {Kind::Option, kIdItrf2020, nullptr, " ITRF2020", 180, 19, 127, 10},
    {Kind::Option, kIdItrf2014, nullptr, " ITRF2014", 180, 35, 127, 10},
    {Kind::Option, kIdItrf2008, nullptr, " ITRF2008", 180, 51, 127, 10},
    {Kind::Option, kIdItrf2005, nullptr, " ITRF2005", 180, 67, 127, 10},
    {Kind::Option, kIdItrf2000, nullptr, " ITRF2000", 180, 83, 127, 10},
    {Kind::DateEdit, kIdYear, nullptr, "", 51, 120, 33, 12, 4},
    {Kind::DateEdit, kIdMonth, nullptr, "", 96, 120, 24, 12, 2},
    {Kind::DateEdit, kIdDay, nullptr, "", 132, 120, 24, 12, 2},
    {Kind::DateEdit, kIdHour, nullptr, "", 185, 120, 24, 12, 2},
    {Kind::DateEdit, kIdMinute, nullptr, "", 221, 120, 24, 12, 2},
    {Kind::DateEdit, kIdSecond, nullptr, "", 257, 120, 24, 12, 2},
    {Kind::Option, kIdEtrsToItrs, nullptr, " ETRS89   --->   ITRS", 27, 166, 127, 10},
    {Kind::Option, kIdItrsToEtrs, nullptr, " ITRS   --->   ETRS89", 27, 182, 127, 10},
    {Kind::Option, kIdZeroVelocities, nullptr, " ničelni (v ETRF2000)", 180, 167, 127, 10},
    {Kind::Option, kIdVelocitiesFromFile, nullptr, " iz vhodne datoteke", 180, 182, 127, 10},
    {Kind::DisabledOption, kIdVelocityModel, nullptr, " iz modela (različica 1.0)", 180, 197, 127,
     10},
    {Kind::Button, kIdFile, nullptr, "Datoteka", 50, 235, 50, 14},
    {Kind::DefaultButton, kIdOk, nullptr, "Transformacija", 50, 276, 73, 14},
    {Kind::Button, kIdCancel, nullptr, "Izhod", 232, 276, 50, 14},
    {Kind::Button, kIdFormatsHelp, nullptr, "?", 26, 235, 10, 14},
    {Kind::GroupBox, 0, "groupEtrsRealization", " Realizacija ETRS89: ", 17, 7, 139, 44},
    {Kind::GroupBox, 0, "groupItrsRealization", " Realizacija ITRS: ", 170, 7, 142, 93},
    {Kind::GroupBox, 0, "groupDeterminationTime", " Čas določitve ITRS-koordinat (v UTC): ", 17,
     107, 295, 39},
    {Kind::GroupBox, 0, "groupDirection", " Smer transformacije: ", 17, 153, 139, 61},
    {Kind::GroupBox, 0, "groupVelocities", " Vektorji hitrosti: ", 170, 153, 142, 61},
    {Kind::GroupBox, 0, "groupInputFile", "", 17, 221, 295, 35},
    {Kind::FileField, kIdFileName, nullptr, "", 117, 238, 190, 14},
    {Kind::Caption, kIdYearLabel, nullptr, "", 51, 133, 33, 12},
    {Kind::Caption, kIdMonthLabel, nullptr, "", 96, 133, 24, 12},
    {Kind::Caption, kIdDayLabel, nullptr, "", 132, 133, 24, 12},
    {Kind::Caption, kIdHourLabel, nullptr, "", 185, 133, 24, 12},
    {Kind::Caption, kIdMinuteLabel, nullptr, "", 221, 133, 24, 12},
    {Kind::Caption, kIdSecondLabel, nullptr, "", 251, 133, 36, 12},
    {Kind::Caption, kIdStatus, nullptr, "", 7, 292, 154, 12},
}};

constexpr int kDialogWidth = 329;  // dialog units
constexpr int kDialogHeight = 315;

// The twelve option buttons in the order in which their check marks are set.
constexpr std::array<int, 12> kOptionOrder = {
    kIdD9617,      kIdD17,        kIdItrf2020,          kIdItrf2014,
    kIdItrf2008,   kIdItrf2005,   kIdItrf2000,          kIdEtrsToItrs,
    kIdItrsToEtrs, kIdZeroVelocities, kIdVelocitiesFromFile, kIdVelocityModel};

QString FromWindows1250(std::string_view text) {
  return QString::fromStdString(Windows1250ToUtf8(text));
}

// Month, day, minute, second: two digits, a "0" put in front of a single one.
QString TwoDigits(int value) {
  return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

// An option button that answers to a click anywhere in its rectangle, like the
// template's buttons, and not only on its mark and text.
class OptionButton final : public QRadioButton {
 public:
  OptionButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A borderless field shows whatever lies beneath it (the dialog or a group box), as
// the template's fields do.
void UseWindowBackground(QLineEdit* edit) {
  QPalette palette = edit->palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, Qt::transparent);
  }
  edit->setPalette(palette);
  edit->setFrame(false);
}

// The captions under the date fields were sized for the template's narrow font; with a
// wider one a word may not fit. Such a caption grows evenly to both sides, so that it
// stays centred under its field.
void FitToItsWord(QLineEdit* caption) {
  constexpr int kInnerMargins = 6;  // the edit's own margins and caret, in pixels
  const int needed = caption->fontMetrics().horizontalAdvance(caption->text()) + kInnerMargins;
  const QRect place = caption->geometry();
  if (needed <= place.width()) return;
  const int grow = needed - place.width();
  caption->setGeometry(place.adjusted(-grow / 2, 0, grow - grow / 2, 0));
}

}  // namespace

QString ControlName(int id) { return QStringLiteral("ctl%1").arg(id); }

CMyKOLMDlg::CMyKOLMDlg(QWidget* parent, Host* host, FileDialog* fileDialog)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(*this, host),
      m_fileDialog(fileDialog != nullptr ? fileDialog : &m_systemFileDialog),
      m_hIcon(KoravinIcon()),
      m_strFileName(FromWindows1250(FileChoicePrompt())),
      m_strYearLabel(QStringLiteral("leto")),
      m_strMonthLabel(QStringLiteral("mesec")),
      m_strDayLabel(QStringLiteral("dan")),
      m_strHourLabel(QStringLiteral("ura")),
      m_strMinuteLabel(QStringLiteral("minuta")),
      m_strSecondLabel(QStringLiteral("sekunda")) {
  setObjectName(QStringLiteral("mainDialog"));
  setWindowTitle(QString::fromUtf8(kMainDialogCaption));
  setFont(DialogFont());
  m_baseUnits = BaseUnitsOf(font());
  setFixedSize(DialogUnitsToPixels(m_baseUnits, kDialogWidth, kDialogHeight));
  CreateControls();
  OnInitDialog();
}

CMyKOLMDlg::~CMyKOLMDlg() = default;

void CMyKOLMDlg::CreateControls() {
  std::vector<QWidget*> tabOrder;
  std::vector<QWidget*> groupBoxes;
  for (const ControlTemplate& control : kMainTemplate) {
    const QString text = QString::fromUtf8(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
      case Kind::Option:
      case Kind::DisabledOption: {
        auto* button = new OptionButton(text, this);
        // The check marks are set only from RunSettings, never by Qt's exclusivity.
        button->setAutoExclusive(false);
        button->setEnabled(control.kind == Kind::Option);
        button->installEventFilter(this);
        m_options[control.id] = button;
        widget = button;
        break;
      }
      case Kind::DateEdit: {
        auto* edit = new DigitsOnlyLineEdit(this);
        edit->setMaxLength(control.maxChars);
        edit->setAlignment(Qt::AlignCenter);
        widget = edit;
        break;
      }
      case Kind::Button:
      case Kind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(control.kind == Kind::DefaultButton);
        widget = button;
        break;
      }
      case Kind::GroupBox: {
        auto* box = new QGroupBox(text, this);
        box->setObjectName(QString::fromUtf8(control.name));
        groupBoxes.push_back(box);
        widget = box;
        break;
      }
      case Kind::FileField: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        UseWindowBackground(edit);
        widget = edit;
        break;
      }
      case Kind::Caption: {
        auto* edit = new QLineEdit(this);
        edit->setEnabled(false);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setAlignment(Qt::AlignCenter);
        UseWindowBackground(edit);
        widget = edit;
        break;
      }
    }
    if (control.id != 0) {
      widget->setObjectName(ControlName(control.id));
      m_controls[control.id] = widget;
    }
    widget->setGeometry(DialogUnitsToPixels(m_baseUnits, control.x, control.y, control.width,
                                            control.height));
    if (widget->focusPolicy() & Qt::TabFocus) tabOrder.push_back(widget);
  }
  // Frames lie beneath the controls they surround.
  for (QWidget* box : groupBoxes) box->lower();
  for (std::size_t i = 1; i < tabOrder.size(); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }

  const std::array<std::pair<int, void (CMyKOLMDlg::*)()>, 12> optionHandlers = {{
      {kIdD9617, &CMyKOLMDlg::OnBnClickedD9617},
      {kIdD17, &CMyKOLMDlg::OnBnClickedD17},
      {kIdItrf2020, &CMyKOLMDlg::OnBnClickedItrf2020},
      {kIdItrf2014, &CMyKOLMDlg::OnBnClickedItrf2014},
      {kIdItrf2008, &CMyKOLMDlg::OnBnClickedItrf2008},
      {kIdItrf2005, &CMyKOLMDlg::OnBnClickedItrf2005},
      {kIdItrf2000, &CMyKOLMDlg::OnBnClickedItrf2000},
      {kIdEtrsToItrs, &CMyKOLMDlg::OnBnClickedEtrsToItrs},
      {kIdItrsToEtrs, &CMyKOLMDlg::OnBnClickedItrsToEtrs},
      {kIdZeroVelocities, &CMyKOLMDlg::OnBnClickedZeroVelocities},
      {kIdVelocitiesFromFile, &CMyKOLMDlg::OnBnClickedVelocitiesFromFile},
      {kIdVelocityModel, &CMyKOLMDlg::OnBnClickedVelocityModel},
  }};
  for (const auto& [id, handler] : optionHandlers) {
    connect(m_options.at(id), &QAbstractButton::clicked, this,
            [this, handler = handler] { (this->*handler)(); });
  }

  // textEdited comes from the user's typing, pasting and cutting only; the dialog's
  // own writes (setText) do not raise it.
  const std::array<std::pair<int, void (CMyKOLMDlg::*)()>, 6> dateHandlers = {{
      {kIdYear, &CMyKOLMDlg::OnEnChangeYear},
      {kIdMonth, &CMyKOLMDlg::OnEnChangeMonth},
      {kIdDay, &CMyKOLMDlg::OnEnChangeDay},
      {kIdHour, &CMyKOLMDlg::OnEnChangeHour},
      {kIdMinute, &CMyKOLMDlg::OnEnChangeMinute},
      {kIdSecond, &CMyKOLMDlg::OnEnChangeSecond},
  }};
  for (const auto& [id, handler] : dateHandlers) {
    connect(Edit(id), &QLineEdit::textEdited, this,
            [this, handler = handler] { (this->*handler)(); });
  }

  auto* fileButton = static_cast<QPushButton*>(m_controls.at(kIdFile));
  connect(fileButton, &QPushButton::clicked, this, [this] { OnBnClickedFile(); });
  auto* helpButton = static_cast<QPushButton*>(m_controls.at(kIdFormatsHelp));
  connect(helpButton, &QPushButton::clicked, this, [this] { OnBnClickedFormatsHelp(); });
  auto* okButton = static_cast<QPushButton*>(m_controls.at(kIdOk));
  connect(okButton, &QPushButton::clicked, this, [this] { OnOK(); });
  auto* cancelButton = static_cast<QPushButton*>(m_controls.at(kIdCancel));
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CMyKOLMDlg::OnInitDialog() {
  UpdateData(false);
  AddAboutItemToSystemMenu();
  setWindowIcon(m_hIcon);

  ApplyStartDefaults(m_session, m_host.Now());
  SyncOptionButtons();

  // DeterminationTime was set directly; the fields only show it.
  const DeterminationTime& time = m_session.time;
  m_strYear = QString::number(time.year);
  m_strMonth = TwoDigits(time.month);
  m_strDay = TwoDigits(time.day);
  m_strHour = QStringLiteral("12");
  m_strMinute = QStringLiteral("00");
  m_strSecond = QStringLiteral("00");
  UpdateData(false);
  for (const int id : {kIdYearLabel, kIdMonthLabel, kIdDayLabel, kIdHourLabel, kIdMinuteLabel,
                       kIdSecondLabel}) {
    FitToItsWord(Edit(id));
  }

  m_options.at(kIdD9617)->setFocus();
}

void CMyKOLMDlg::AddAboutItemToSystemMenu() {
#ifdef Q_OS_WIN
  const QString item = QString::fromUtf8(kAboutMenuItem);
  if (item.isEmpty()) return;
  HMENU systemMenu = ::GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
  if (systemMenu == nullptr) return;
  ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(systemMenu, MF_STRING, kIdmAboutBox,
                reinterpret_cast<const wchar_t*>(item.utf16()));
#endif
  // Elsewhere the window manager owns the title-bar menu; the item is in the dialog's
  // context menu instead (contextMenuEvent).
}

#ifdef Q_OS_WIN
bool CMyKOLMDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  // Windows hands every message of the window here as a MSG; the low four bits of a
  // system command's wParam are the system's own.
  const MSG* msg = static_cast<const MSG*>(message);
  if (eventType == "windows_generic_MSG" && msg->message == WM_SYSCOMMAND &&
      (msg->wParam & 0xFFF0) == kIdmAboutBox) {
    OnSysCommand(static_cast<int>(msg->wParam));
    *result = 0;
    return true;
  }
  return QDialog::nativeEvent(eventType, message, result);
}
#else
void CMyKOLMDlg::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu = CreateContextMenu();
  menu->exec(event->globalPos());
}
#endif

std::unique_ptr<QMenu> CMyKOLMDlg::CreateContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  QAction* about = menu->addAction(QString::fromUtf8(kAboutMenuItem));
  about->setObjectName(QStringLiteral("aboutAction"));
  connect(about, &QAction::triggered, this, [this] { OnSysCommand(kIdmAboutBox); });
  return menu;
}

void CMyKOLMDlg::OnSysCommand(int id) {
  if ((id & 0xFFF0) != kIdmAboutBox) return;
  CAboutDlg about(m_host, this);
  about.exec();
}

void CMyKOLMDlg::accept() {
  // Enter and the default button start a run; only "Izhod", Escape and the close box
  // end the dialog.
  OnOK();
}

void CMyKOLMDlg::OnOK() { RunTransformation(m_session, m_host); }

void CMyKOLMDlg::OnBnClickedFile() {
  const QStringList filters = FilterToQt(FileFilterFor(m_session.settings.lastInputKind));
  const QString chosen = m_fileDialog->GetOpenFileName(
      this, QString::fromUtf8(kFileDialogTitle), filters, RememberedFolder());
  if (chosen.isEmpty()) return;  // cancelled: the earlier choice stands
  RememberFolderOf(chosen);

  // The path goes to the run in the system's own encoding, as it opens files with it.
  const std::string path = QFile::encodeName(chosen).toStdString();
  if (ChooseInputFile(m_session.settings, path)) {
    m_strFileName = FromWindows1250(m_session.settings.inputName);
    // The file is chosen: Enter now runs the transformation.
    m_controls.at(kIdOk)->setFocus(Qt::OtherFocusReason);
  } else {
    m_host.ShowMessage(ErrorCaption(), ExtensionRefusedMessage(), MessageIcon::Error);
    m_strFileName = FromWindows1250(FileChoicePrompt());
  }
  UpdateData(false);
}

void CMyKOLMDlg::OnBnClickedFormatsHelp() {
  m_host.ShowMessage(FormatsHelpCaption(), FormatsHelpText(), MessageIcon::Information);
}

void CMyKOLMDlg::OnBnClickedD9617() {
  m_session.settings.etrsRealization = EtrsRealization::D96_17;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedD17() {
  m_session.settings.etrsRealization = EtrsRealization::D17;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedItrf2020() {
  m_session.settings.itrsRealization = ItrsRealization::Itrf2020;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedItrf2014() {
  m_session.settings.itrsRealization = ItrsRealization::Itrf2014;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedItrf2008() {
  m_session.settings.itrsRealization = ItrsRealization::Itrf2008;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedItrf2005() {
  m_session.settings.itrsRealization = ItrsRealization::Itrf2005;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedItrf2000() {
  m_session.settings.itrsRealization = ItrsRealization::Itrf2000;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedEtrsToItrs() {
  m_session.settings.direction = Direction::EtrsToItrs;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedItrsToEtrs() {
  m_session.settings.direction = Direction::ItrsToEtrs;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedZeroVelocities() {
  m_session.settings.velocitySource = VelocitySource::ZeroInEtrf2000;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedVelocitiesFromFile() {
  m_session.settings.velocitySource = VelocitySource::FromFile;
  SyncOptionButtons();
}
void CMyKOLMDlg::OnBnClickedVelocityModel() {
  m_session.settings.velocitySource = VelocitySource::FromModel;
  SyncOptionButtons();
}

void CMyKOLMDlg::SyncOptionButtons() {
  const RunSettings& s = m_session.settings;
  SetCheck(kIdD9617, s.etrsRealization == EtrsRealization::D96_17);
  SetCheck(kIdD17, s.etrsRealization == EtrsRealization::D17);
  SetCheck(kIdItrf2020, s.itrsRealization == ItrsRealization::Itrf2020);
  SetCheck(kIdItrf2014, s.itrsRealization == ItrsRealization::Itrf2014);
  SetCheck(kIdItrf2008, s.itrsRealization == ItrsRealization::Itrf2008);
  SetCheck(kIdItrf2005, s.itrsRealization == ItrsRealization::Itrf2005);
  SetCheck(kIdItrf2000, s.itrsRealization == ItrsRealization::Itrf2000);
  SetCheck(kIdEtrsToItrs, s.direction == Direction::EtrsToItrs);
  SetCheck(kIdItrsToEtrs, s.direction == Direction::ItrsToEtrs);
  SetCheck(kIdZeroVelocities, s.velocitySource == VelocitySource::ZeroInEtrf2000);
  SetCheck(kIdVelocitiesFromFile, s.velocitySource == VelocitySource::FromFile);
  SetCheck(kIdVelocityModel, s.velocitySource == VelocitySource::FromModel);
}

void CMyKOLMDlg::SetCheck(int id, bool checked) { m_options.at(id)->setChecked(checked); }

void CMyKOLMDlg::OnEnChangeYear() {
  OnDateFieldEdited(&CMyKOLMDlg::m_strYear, &DeterminationTime::year);
}
void CMyKOLMDlg::OnEnChangeMonth() {
  OnDateFieldEdited(&CMyKOLMDlg::m_strMonth, &DeterminationTime::month);
}
void CMyKOLMDlg::OnEnChangeDay() {
  OnDateFieldEdited(&CMyKOLMDlg::m_strDay, &DeterminationTime::day);
}
void CMyKOLMDlg::OnEnChangeHour() {
  OnDateFieldEdited(&CMyKOLMDlg::m_strHour, &DeterminationTime::hour);
}
void CMyKOLMDlg::OnEnChangeMinute() {
  OnDateFieldEdited(&CMyKOLMDlg::m_strMinute, &DeterminationTime::minute);
}
void CMyKOLMDlg::OnEnChangeSecond() {
  OnDateFieldEdited(&CMyKOLMDlg::m_strSecond, &DeterminationTime::second);
}

void CMyKOLMDlg::OnDateFieldEdited(QString CMyKOLMDlg::*member,
                                   std::int32_t DeterminationTime::*field) {
  UpdateData(true);
  // Any value the rule gives is stored; only a run judges it.
  m_session.time.*field = TextToInteger((this->*member).toStdString());
  UpdateData(false);
}

QLineEdit* CMyKOLMDlg::Edit(int id) const { return static_cast<QLineEdit*>(m_controls.at(id)); }

void CMyKOLMDlg::UpdateData(bool save) {
  const std::array<std::pair<int, QString CMyKOLMDlg::*>, 14> exchange = {{
      {kIdFileName, &CMyKOLMDlg::m_strFileName},
      {kIdYear, &CMyKOLMDlg::m_strYear},
      {kIdMonth, &CMyKOLMDlg::m_strMonth},
      {kIdDay, &CMyKOLMDlg::m_strDay},
      {kIdHour, &CMyKOLMDlg::m_strHour},
      {kIdMinute, &CMyKOLMDlg::m_strMinute},
      {kIdSecond, &CMyKOLMDlg::m_strSecond},
      {kIdYearLabel, &CMyKOLMDlg::m_strYearLabel},
      {kIdMonthLabel, &CMyKOLMDlg::m_strMonthLabel},
      {kIdDayLabel, &CMyKOLMDlg::m_strDayLabel},
      {kIdHourLabel, &CMyKOLMDlg::m_strHourLabel},
      {kIdMinuteLabel, &CMyKOLMDlg::m_strMinuteLabel},
      {kIdSecondLabel, &CMyKOLMDlg::m_strSecondLabel},
      {kIdStatus, &CMyKOLMDlg::m_strStatus},
  }};
  for (const auto& [id, member] : exchange) {
    QLineEdit* edit = Edit(id);
    if (save) {
      this->*member = edit->text();
    } else if (edit->text() != this->*member) {
      edit->setText(this->*member);
      edit->setCursorPosition(0);  // a long name shows its beginning
    }
  }
}

void CMyKOLMDlg::ShowStatusText(const QString& text) {
  UpdateData(true);
  m_strStatus = text;
  UpdateData(false);
  // Painted now: the run keeps the event loop waiting until it ends.
  Edit(kIdStatus)->repaint();
}

void CMyKOLMDlg::ShowFileNameText(const QString& text) {
  UpdateData(true);
  m_strFileName = text;
  UpdateData(false);
  Edit(kIdFileName)->repaint();
}

bool CMyKOLMDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* button = qobject_cast<QRadioButton*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (button != nullptr) {
      if (key == Qt::Key_Down || key == Qt::Key_Right) return MoveAmongOptions(button, true);
      if (key == Qt::Key_Up || key == Qt::Key_Left) return MoveAmongOptions(button, false);
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool CMyKOLMDlg::MoveAmongOptions(QRadioButton* from, bool forward) {
  int index = 0;
  while (index < static_cast<int>(kOptionOrder.size()) && m_options.at(kOptionOrder[index]) != from) {
    ++index;
  }
  const int count = static_cast<int>(kOptionOrder.size());
  for (int step = 1; step < count; ++step) {
    const int next = (index + (forward ? step : count - step)) % count;
    QRadioButton* target = m_options.at(kOptionOrder[next]);
    if (target->isEnabled()) {
      target->setFocus(Qt::OtherFocusReason);
      target->click();  // the same handler as a mouse click
      return true;
    }
  }
  return true;
}

}  // namespace koravin::app
