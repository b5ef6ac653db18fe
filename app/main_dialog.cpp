#include "app/main_dialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/digits_edit.h"
#include "dialog/choices.h"
#include "dialog/layout.h"
#include "dialog/texts.h"

namespace koravin::app {

namespace {

using dialog::ControlKind;
using dialog::ControlTemplate;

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

QLineEdit* CreateEdit(const ControlTemplate& control, QWidget* parent) {
  QLineEdit* edit = (control.styles & dialog::kDigitsOnly) != 0
                        ? new DigitsOnlyLineEdit(parent)
                        : new QLineEdit(parent);
  if (control.maxChars > 0) edit->setMaxLength(control.maxChars);
  if ((control.styles & dialog::kCentred) != 0) edit->setAlignment(Qt::AlignCenter);
  edit->setReadOnly((control.styles & dialog::kReadOnly) != 0);
  if ((control.styles & dialog::kBorder) == 0) UseWindowBackground(edit);
  // A field without tab stop takes the focus only from the mouse (to select and copy).
  edit->setFocusPolicy((control.styles & dialog::kTabStop) != 0 ? Qt::StrongFocus
                                                                 : Qt::ClickFocus);
  return edit;
}

}  // namespace

QString ControlName(int id) { return QStringLiteral("ctl%1").arg(id); }

CMyKOLMDlg::CMyKOLMDlg(QWidget* parent, Host* host, FileDialog* fileDialog)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(*this, host),
      m_fileChooser(*this, fileDialog != nullptr ? *fileDialog : m_systemFileDialog),
      m_model(*this, m_host, m_fileChooser),
      m_hIcon(KoravinIcon()) {
  const dialog::DialogTemplate& layout = dialog::MainDialogTemplate();
  setObjectName(QStringLiteral("mainDialog"));
  setWindowTitle(QString::fromUtf8(layout.caption));
  setFont(DialogFont());
  m_baseUnits = BaseUnitsOf(font());
  setFixedSize(DialogUnitsToPixels(m_baseUnits, layout.width, layout.height));
  setWindowIcon(m_hIcon);
  CreateControls();

  m_model.OnInitDialog();
  for (const dialog::FieldCaption& caption : dialog::FieldCaptions()) {
    FitToItsWord(Edit(caption.id));
  }
  m_controls.at(layout.controls.front().id)->setFocus();
}

CMyKOLMDlg::~CMyKOLMDlg() = default;

void CMyKOLMDlg::CreateControls() {
  std::vector<QWidget*> tabOrder;
  std::vector<QWidget*> groupBoxes;
  for (const ControlTemplate& control : dialog::MainDialogTemplate().controls) {
    const QString text = QString::fromUtf8(control.text);
    const int id = control.id;
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::OptionButton: {
        auto* button = new OptionButton(text, this);
        // The check marks are set only from RunSettings, never by Qt's exclusivity.
        button->setAutoExclusive(false);
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this,
                [this, id] { m_model.OnOptionClicked(id); });
        m_options[id] = button;
        widget = button;
        break;
      }
      case ControlKind::Edit: {
        QLineEdit* edit = CreateEdit(control, this);
        if (dialog::FindDateField(id) != nullptr) {
          // textEdited comes from the user's typing, pasting and cutting only; the dialog's
          // own writes (setText) do not raise it.
          connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& now) {
            m_model.OnDateFieldEdited(id, now.toStdString());
          });
        }
        widget = edit;
        break;
      }
      case ControlKind::PushButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault((control.styles & dialog::kDefault) != 0);
        widget = button;
        break;
      }
      case ControlKind::GroupBox: {
        auto* box = new QGroupBox(text, this);
        groupBoxes.push_back(box);
        widget = box;
        break;
      }
      case ControlKind::Text:
      case ControlKind::Icon:
        continue;  // none in this template
    }
    widget->setObjectName(id != dialog::kIdNone ? ControlName(id)
                                                : QString::fromUtf8(control.name));
    if (id != dialog::kIdNone) m_controls[id] = widget;
    widget->setEnabled((control.styles & dialog::kDisabled) == 0);
    widget->setGeometry(DialogUnitsToPixels(m_baseUnits, control.x, control.y, control.width,
                                            control.height));
    if ((control.styles & dialog::kTabStop) != 0) tabOrder.push_back(widget);
  }
  // Frames lie beneath the controls they surround.
  for (QWidget* box : groupBoxes) box->lower();
  for (std::size_t i = 1; i < tabOrder.size(); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }

  const auto onClick = [this](int id, auto handler) {
    connect(static_cast<QPushButton*>(m_controls.at(id)), &QPushButton::clicked, this, handler);
  };
  onClick(kIdFile, [this] { m_model.OnBnClickedFile(); });
  onClick(kIdFormatsHelp, [this] { m_model.OnBnClickedFormatsHelp(); });
  onClick(kIdOk, [this] { m_model.OnOK(); });
  onClick(kIdCancel, [this] { reject(); });
}

void CMyKOLMDlg::contextMenuEvent(QContextMenuEvent* event) {
  // The window manager owns the title bar's menu; the About item is here instead.
  std::unique_ptr<QMenu> menu = CreateContextMenu();
  menu->exec(event->globalPos());
}

std::unique_ptr<QMenu> CMyKOLMDlg::CreateContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  QAction* about = menu->addAction(QString::fromUtf8(dialog::kAboutMenuItem));
  about->setObjectName(QStringLiteral("aboutAction"));
  connect(about, &QAction::triggered, this, [this] { OnSysCommand(kIdmAboutBox); });
  return menu;
}

void CMyKOLMDlg::OnSysCommand(int id) { m_model.OnSysCommand(id); }

void CMyKOLMDlg::ShowAboutBox() {
  CAboutDlg about(m_model.host(), this);
  about.exec();
}

void CMyKOLMDlg::accept() {
  // Enter and the default button start a run; only "Izhod", Escape and the close box
  // end the dialog.
  m_model.OnOK();
}

void CMyKOLMDlg::SetText(int id, std::string_view utf8) {
  QLineEdit* edit = Edit(id);
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  if (edit->text() != text) {
    edit->setText(text);
    edit->setCursorPosition(0);  // a long name shows its beginning
  }
  // Painted now: a run keeps the event loop waiting until it ends.
  edit->repaint();
}

void CMyKOLMDlg::SetCheck(int id, bool checked) { m_options.at(id)->setChecked(checked); }

void CMyKOLMDlg::EnableControl(int id, bool enabled) { m_controls.at(id)->setEnabled(enabled); }

void CMyKOLMDlg::FocusControl(int id) { m_controls.at(id)->setFocus(Qt::OtherFocusReason); }

QLineEdit* CMyKOLMDlg::Edit(int id) const { return static_cast<QLineEdit*>(m_controls.at(id)); }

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
  // All option buttons are one group, as in the template, in the order of their rules.
  const auto rules = dialog::OptionRules();
  const int count = static_cast<int>(rules.size());
  int index = 0;
  while (index < count && m_options.at(rules[index].id) != from) ++index;
  for (int step = 1; step < count; ++step) {
    const int next = (index + (forward ? step : count - step)) % count;
    QRadioButton* target = m_options.at(rules[next].id);
    if (target->isEnabled()) {
      target->setFocus(Qt::OtherFocusReason);
      target->click();  // the same handler as a mouse click
      return true;
    }
  }
  return true;
}

}  // namespace koravin::app
