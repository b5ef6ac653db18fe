// Pictures of the dialogs for the documentation:
//   koravin-screenshot DIALOG.png [ABOUT.png]
// Run it on Qt's offscreen platform. The date is fixed so that the picture does not
// change from day to day.
#include <QApplication>
#include <QString>

#include <cstdio>

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/main_dialog.h"

namespace {

class PictureHost final : public koravin::Host {
 public:
  void ShowMessage(std::string_view, std::string_view, koravin::MessageIcon) override {}
  void ShowStatus(std::string_view) override {}
  void ShowFileName(std::string_view) override {}
  koravin::LocalDateTime Now() override { return {2021, 10, 15, 9, 30, 0}; }
};

bool Save(QWidget& widget, const char* path) {
  widget.show();
  QApplication::processEvents();
  if (!widget.grab().save(QString::fromLocal8Bit(path), "PNG")) {
    std::fprintf(stderr, "koravin-screenshot: cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(koravin::app::KoravinIcon());
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: koravin-screenshot DIALOG.png [ABOUT.png]\n");
    return 2;
  }
  PictureHost host;
  koravin::app::CMyKOLMDlg dialog(nullptr, &host);
  if (!Save(dialog, argv[1])) return 1;
  if (argc == 3) {
    koravin::app::CAboutDlg about(dialog.host(), &dialog);
    if (!Save(about, argv[2])) return 1;
  }
  return 0;
}
