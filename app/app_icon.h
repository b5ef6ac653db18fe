// The program's icon, painted by our own code at any size: a globe with its grid of
// meridians and parallels between two arrows that stand for the two directions of the
// transformation.
#pragma once

#include <QIcon>
#include <QImage>

namespace koravin::app {

// A square 32-bit picture with transparent corners, `size` pixels wide.
QImage PaintKoravinIcon(int size);

// The window icon: the picture at 16, 32, 128 and 256 pixels.
QIcon KoravinIcon();

}  // namespace koravin::app
