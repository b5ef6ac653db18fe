#include "app/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/app_icon.h"
#include "app/dialog_texts.h"
#include "app/main_dialog.h"

namespace koravin::app {

namespace {

constexpr int kAboutWidth = 297;  // dialog units
constexpr int kAboutHeight = 109;
constexpr int kIconPixels = 32;   // the system's standard icon size

QLabel* AddText(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

CAboutDlg::CAboutDlg(Host& host, QWidget* parent)
    // A caption and a modal frame, no system menu and so no close box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_host(host) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(QString::fromUtf8(kAboutDialogCaption));
  setFont(DialogFont());
  m_baseUnits = BaseUnitsOf(font());
  setFixedSize(DialogUnitsToPixels(m_baseUnits, kAboutWidth, kAboutHeight));

  auto* ok = new QPushButton(QStringLiteral("V redu"), this);
  ok->setObjectName(ControlName(kIdOk));
  ok->setDefault(true);
  ok->setGeometry(DialogUnitsToPixels(m_baseUnits, 104, 77, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* explanation = new QPushButton(QStringLiteral("?"), this);
  explanation->setObjectName(ControlName(kIdCancel));
  explanation->setAutoDefault(false);
  explanation->setGeometry(DialogUnitsToPixels(m_baseUnits, 280, 7, 10, 14));
  connect(explanation, &QPushButton::clicked, this, [this] { OnBnClickedExplanation(); });

  // An icon control takes the size of its icon, not that of the template.
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("aboutIcon"));
  icon->setPixmap(KoravinIcon().pixmap(kIconPixels, kIconPixels));
  const QRect iconPlace = DialogUnitsToPixels(m_baseUnits, 7, 7, 21, 20);
  icon->setGeometry(iconPlace.x(), iconPlace.y(), kIconPixels, kIconPixels);

  AddText(this, "aboutVersion", "KORAVIN, različica 1.0")
      ->setGeometry(DialogUnitsToPixels(m_baseUnits, 36, 10, 180, 8));
  AddText(this, "aboutPurpose",
          "Transformacije med slovenskimi realizacijami ETRS89 in realizacijami ITRS")
      ->setGeometry(DialogUnitsToPixels(m_baseUnits, 36, 24, 254, 8));
  AddText(this, "aboutAuthor", "Brenovar, oktober 2021")
      ->setGeometry(DialogUnitsToPixels(m_baseUnits, 36, 40, 254, 8));

  setTabOrder(ok, explanation);
  ok->setFocus();
}

void CAboutDlg::OnBnClickedExplanation() {
  m_host.ShowMessage(ExplanationCaption(), ExplanationText(), MessageIcon::Information);
}

void CAboutDlg::reject() {
  // Escape (and a close request) arrive here as the cancel identifier, which is the
  // "?" button's: the explanation is shown and the box stays open.
  OnBnClickedExplanation();
}

}  // namespace koravin::app
