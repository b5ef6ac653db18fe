// Generates large input files of points spread over Slovenia, for the benchmarks.
//
//   generate_input xyz 1000000 out.xyz
//
// Each kind is one writer in the table below; the points are the same for every kind.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Cartesian {
  double X, Y, Z;  // m, geocentric
};

// A fixed sequence (64-bit linear congruential generator, Knuth's MMIX constants), so
// that every run of the benchmark reads the same file.
class Sequence {
 public:
  double Next() {  // uniform in [0, 1)
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_ = 20211001;
};

// Geodetic to geocentric Cartesian on GRS80 (a = 6378137 m, 1/f = 298.257222101).
Cartesian FromGeodetic(double latitudeDeg, double longitudeDeg, double height) {
  constexpr double a = 6378137.0;
  constexpr double f = 1.0 / 298.257222101;
  constexpr double e2 = f * (2.0 - f);
  constexpr double degree = 3.14159265358979323846 / 180.0;
  const double phi = latitudeDeg * degree;
  const double lambda = longitudeDeg * degree;
  const double n = a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
  return {(n + height) * std::cos(phi) * std::cos(lambda),
          (n + height) * std::cos(phi) * std::sin(lambda),
          (n * (1.0 - e2) + height) * std::sin(phi)};
}

// Latitude 45.42..46.88 deg, longitude 13.37..16.61 deg, height 0..2500 m.
Cartesian NextPoint(Sequence& sequence) {
  const double latitude = 45.42 + 1.46 * sequence.Next();
  const double longitude = 13.37 + 3.24 * sequence.Next();
  const double height = 2500.0 * sequence.Next();
  return FromGeodetic(latitude, longitude, height);
}

void AppendMillimetres(std::string& out, double value) {
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3);
  out.append(digits, result.ptr);
}

// One line per point: "X Y Z" with millimetres, CR LF.
void WriteXyzLine(std::string& out, std::uint64_t, const Cartesian& p) {
  AppendMillimetres(out, p.X);
  out += ' ';
  AppendMillimetres(out, p.Y);
  out += ' ';
  AppendMillimetres(out, p.Z);
  out += "\r\n";
}

struct Kind {
  std::string_view name;
  void (*writeHeader)(std::string& out);
  void (*writeLine)(std::string& out, std::uint64_t index, const Cartesian& p);
};

void NoHeader(std::string&) {}

// Further kinds (csv, txt, crd) add a row here.
constexpr Kind kKinds[] = {
    {"xyz", NoHeader, WriteXyzLine},
};

int Usage() {
  std::fputs("usage: generate_input KIND COUNT OUTPUT\n  KIND: xyz\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    if (k.name == argv[1]) kind = &k;
  }
  char* end = nullptr;
  const unsigned long long count = std::strtoull(argv[2], &end, 10);
  if (kind == nullptr || end == argv[2] || *end != '\0') return Usage();

  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "generate_input: cannot create %s\n", argv[3]);
    return 1;
  }
  std::string buffer;
  buffer.reserve(1 << 20);
  kind->writeHeader(buffer);
  Sequence sequence;
  bool ok = true;
  for (unsigned long long i = 0; i < count; ++i) {
    kind->writeLine(buffer, i, NextPoint(sequence));
    if (buffer.size() > (1 << 20) - 256) {
      ok = ok && std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
      buffer.clear();
    }
  }
  ok = ok && std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) {
    std::fprintf(stderr, "generate_input: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
