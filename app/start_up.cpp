#include "app/start_up.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <utility>

namespace koravin::app {

namespace {

// Qt's Slovenian translation was made before some of Qt's texts moved to other classes:
// Qt 6 asks QPlatformTheme for the standard buttons ("OK", "Cancel", "Open"), once
// QDialogButtonBox's, and QAbstractFileIconProvider for the file types ("Folder",
// "Drive"), once QFileDialog's. This translator answers the new context with the
// translation's text of the old one.
class MovedTexts final : public QTranslator {
 public:
  MovedTexts(const QTranslator& qt, QObject* parent) : QTranslator(parent), qt_(qt) {}

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    for (const auto& [now, before] : kMoved) {
      if (qstrcmp(context, now) == 0) return qt_.translate(before, sourceText, disambiguation, n);
    }
    return QString();
  }
  bool isEmpty() const override { return qt_.isEmpty(); }

 private:
  static constexpr std::pair<const char*, const char*> kMoved[] = {
      {"QPlatformTheme", "QDialogButtonBox"},
      {"QAbstractFileIconProvider", "QFileDialog"},
  };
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
  // The last installed is asked first: Qt's own translation before the moved texts.
  QCoreApplication::installTranslator(new MovedTexts(*qt, application));
  QCoreApplication::installTranslator(qt);
  return true;
}

}  // namespace koravin::app
