#include "app/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/app_icon.h"
#include "app/main_dialog.h"
#include "dialog/layout.h"
#include "dialog/main_dialog_model.h"

namespace koravin::app {

namespace {

constexpr int kIconPixels = 32;  // the system's standard icon size

}  // namespace

CAboutDlg::CAboutDlg(Host& host, QWidget* parent)
    // A caption and a modal frame, no system menu and so no close box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_host(host) {
  const dialog::DialogTemplate& layout = dialog::AboutBoxTemplate();
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(QString::fromUtf8(layout.caption));
  setFont(DialogFont());
  m_baseUnits = BaseUnitsOf(font());
  setFixedSize(DialogUnitsToPixels(m_baseUnits, layout.width, layout.height));

  QPushButton* ok = nullptr;
  QPushButton* explanation = nullptr;
  for (const dialog::ControlTemplate& control : layout.controls) {
    const QRect place =
        DialogUnitsToPixels(m_baseUnits, control.x, control.y, control.width, control.height);
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
      case dialog::ControlKind::PushButton: {
        auto* button = new QPushButton(text, this);
        button->setObjectName(ControlName(control.id));
        button->setDefault((control.styles & dialog::kDefault) != 0);
        button->setAutoDefault((control.styles & dialog::kDefault) != 0);
        button->setGeometry(place);
        (control.id == kIdOk ? ok : explanation) = button;
        break;
      }
      case dialog::ControlKind::Icon: {
        // An icon control takes the size of its icon, not that of the template.
        auto* icon = new QLabel(this);
        icon->setObjectName(QString::fromUtf8(control.name));
        icon->setPixmap(KoravinIcon().pixmap(kIconPixels, kIconPixels));
        icon->setGeometry(place.x(), place.y(), kIconPixels, kIconPixels);
        break;
      }
      case dialog::ControlKind::Text: {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromUtf8(control.name));
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(place);
        break;
      }
      default:
        break;
    }
  }
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(explanation, &QPushButton::clicked, this, [this] { OnBnClickedExplanation(); });
  setTabOrder(ok, explanation);
  ok->setFocus();
}

void CAboutDlg::OnBnClickedExplanation() { dialog::ShowExplanation(m_host); }

void CAboutDlg::reject() {
  // Escape (and a close request) arrive here as the cancel identifier, which is the
  // "?" button's: the explanation is shown and the box stays open.
  OnBnClickedExplanation();
}

}  // namespace koravin::app
