// koravin: the dialog.
#include <QApplication>

#include "app/app_icon.h"
#include "app/koravin_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KORAVIN"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
  QApplication::setDesktopFileName(QStringLiteral("koravin"));
  QApplication::setWindowIcon(koravin::app::KoravinIcon());

  koravin::app::CMyKOLMApp theApp;
  return theApp.Run();
}
