#include "app/start_up.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace koravin::app {

namespace {

// Qt's Slovenian translation was made when the standard buttons ("OK", "Cancel", "Open")
// took their texts from QDialogButtonBox; Qt 6 asks QPlatformTheme for them. This
// translator answers QPlatformTheme with the button box's translation of the same text.
class StandardButtonTexts final : public QTranslator {
 public:
  StandardButtonTexts(const QTranslator& qt, QObject* parent) : QTranslator(parent), qt_(qt) {}

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    if (qstrcmp(context, "QPlatformTheme") != 0) return QString();
    return qt_.translate("QDialogButtonBox", sourceText, disambiguation, n);
  }
  bool isEmpty() const override { return qt_.isEmpty(); }

 private:
  const QTranslator& qt_;
};

}  // namespace

void SetProgramNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("KORAVIN"));
  QCoreApplication::setApplicationName(QStringLiteral("KORAVIN"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
  QGuiApplication::setDesktopFileName(QStringLiteral("koravin"));
}

bool InstallQtTranslation() {
  QCoreApplication* application = QCoreApplication::instance();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // qtbase_sl where Qt's texts are split by module, else the whole of Qt's texts in qt_sl.
  auto* qt = new QTranslator(application);
  if (!qt->load(QStringLiteral("qtbase_sl"), folder) &&
      !qt->load(QStringLiteral("qt_sl"), folder)) {
    delete qt;
    return false;
  }
  // The last installed is asked first: Qt's own translation before the button texts.
  QCoreApplication::installTranslator(new StandardButtonTexts(*qt, application));
  QCoreApplication::installTranslator(qt);
  return true;
}

}  // namespace koravin::app
