// Writes the program's icon as PNG files: koravin-paint-icon <folder>
// gives <folder>/koravin-128.png and <folder>/koravin-256.png.
#include <QGuiApplication>
#include <QString>

#include <cstdio>

#include "app/app_icon.h"

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: koravin-paint-icon FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (const int size : {128, 256}) {
    const QString path = folder + QStringLiteral("/koravin-%1.png").arg(size);
    if (!koravin::app::PaintKoravinIcon(size).save(path, "PNG")) {
      std::fprintf(stderr, "koravin-paint-icon: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
