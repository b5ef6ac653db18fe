// Prints GSR1 in ITRF2020 at 2024.0, transformed from D96-17.
#include <cstdio>
#include <vector>

#include <koravin/koravin.h>

int main() {
  koravin::TransformerOptions options;
  options.source = koravin::FrameFromName("D96-17");
  options.target = koravin::Frame::Itrf2020;
  options.epoch = 2024.0;
  std::vector<double> x{4292609.797}, y{1113638.982}, z{4569215.417};
  // Transform overwrites x, y and z and returns the number of points transformed; anything but 1
  // here ends the program with status 1.
  if (koravin::Transformer(options).Transform({x, y, z}) != 1) return 1;
  std::printf("%.4f %.4f %.4f\n", x[0], y[0], z[0]);
  return 0;
}
