// Writes the program's icon: koravin-paint-icon <folder> gives <folder>/koravin-128.png and
// <folder>/koravin-256.png (the Linux desktop's) and <folder>/koravin.ico (the Windows
// program's icon 128), each size painted at its own size.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/app_icon.h"

namespace {

void PutLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One image of an icon file as Windows reads it: a 32-bit BGRA bitmap, bottom-up, its height
// doubled for the AND mask that follows (all zero: the alpha channel decides).
QByteArray BitmapEntry(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int size = image.width();
  QByteArray out;
  PutLittleEndian(out, 40, 4);        // BITMAPINFOHEADER
  PutLittleEndian(out, size, 4);
  PutLittleEndian(out, 2 * size, 4);  // colour and mask
  PutLittleEndian(out, 1, 2);         // planes
  PutLittleEndian(out, 32, 2);        // bits per pixel
  for (int i = 0; i < 6; ++i) PutLittleEndian(out, 0, 4);
  for (int y = size - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < size; ++x) PutLittleEndian(out, line[x], 4);  // 0xAARRGGBB as B,G,R,A
  }
  const int maskRow = ((size + 31) / 32) * 4;
  out.append(QByteArray(maskRow * size, '\0'));
  return out;
}

QByteArray PngEntry(const QImage& picture) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

// An .ico file: the sizes below 256 as bitmaps, which every version of Windows reads, and
// 256 as PNG, as Windows keeps its large images.
bool WriteIco(const QString& path, const std::vector<int>& sizes) {
  std::vector<QByteArray> entries;
  for (const int size : sizes) {
    const QImage picture = koravin::app::PaintKoravinIcon(size);
    entries.push_back(size >= 256 ? PngEntry(picture) : BitmapEntry(picture));
  }
  QByteArray out;
  PutLittleEndian(out, 0, 2);  // ICONDIR
  PutLittleEndian(out, 1, 2);  // icons
  PutLittleEndian(out, static_cast<std::uint32_t>(entries.size()), 2);
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int size = sizes[i];
    out.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 means 256
    out.append(static_cast<char>(size >= 256 ? 0 : size));
    out.append('\0');  // no palette
    out.append('\0');
    PutLittleEndian(out, 1, 2);   // planes
    PutLittleEndian(out, 32, 2);  // bits per pixel
    PutLittleEndian(out, static_cast<std::uint32_t>(entries[i].size()), 4);
    PutLittleEndian(out, offset, 4);
    offset += static_cast<std::uint32_t>(entries[i].size());
  }
  for (const QByteArray& entry : entries) out.append(entry);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

}  // namespace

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
  const QString ico = folder + QStringLiteral("/koravin.ico");
  if (!WriteIco(ico, {16, 20, 24, 32, 40, 48, 64, 128, 256})) {
    std::fprintf(stderr, "koravin-paint-icon: cannot write %s\n", qPrintable(ico));
    return 1;
  }
  return 0;
}
