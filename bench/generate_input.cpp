// Generates large input files of points spread over Slovenia, for the benchmarks.
//
//   generate_input xyz 1000000 out.xyz
//   generate_input crd 10000 POSTAJE.CRD && generate_input vel 10000 POSTAJE.VEL
//
// Each kind is one writer in the table below; the points (and their velocities) are the
// same for every kind, also for the kinds that give them as latitude, longitude and h or as
// D96/TM e, n with h or with the SVS2010 height H (SLO-VRP2016/Koper, (c) GURS, CC BY 4.0).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/quasi_geoid.h"
#include "engine/transverse_mercator.h"

namespace {

struct Cartesian {
  double X, Y, Z;  // m, geocentric
};

// A fixed sequence (64-bit linear congruential generator, Knuth's MMIX constants), so
// that every run of the benchmark reads the same file.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  double Next() {  // uniform in [0, 1)
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_;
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

struct Geodetic {
  double latitude, longitude;  // deg
  double height;               // m, ellipsoidal
};

// Latitude 45.42..46.88 deg, longitude 13.37..16.61 deg, height 0..2500 m.
Geodetic NextGeodetic(Sequence& sequence) {
  const double latitude = 45.42 + 1.46 * sequence.Next();
  const double longitude = 13.37 + 3.24 * sequence.Next();
  const double height = 2500.0 * sequence.Next();
  return {latitude, longitude, height};
}

// A station velocity in ETRF2000, m/yr: a few millimetres a year in each component
// (-3.5..4.5 mm/yr), far below the 1 m/yr of the plausibility check. It has its own
// sequence, so the positions do not depend on whether a kind writes velocities.
Cartesian NextVelocity(Sequence& sequence) {
  return {0.0005 + 0.008 * (sequence.Next() - 0.5), 0.0005 + 0.008 * (sequence.Next() - 0.5),
          0.0005 + 0.008 * (sequence.Next() - 0.5)};
}

struct Point {
  Geodetic geodetic;   // the position as latitude, longitude, h
  Cartesian position;  // m
  Cartesian velocity;  // m/yr
};

void AppendFixed(std::string& out, double value, int decimals) {
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  out.append(digits, result.ptr);
}

void AppendMillimetres(std::string& out, double value) { AppendFixed(out, value, 3); }

// Velocities to 0.01 mm/yr, as a GNSS velocity solution gives them.
void AppendVelocity(std::string& out, double value) { AppendFixed(out, value, 5); }

// "T0000001": a name without blanks or separators, unique up to ten million points.
void AppendPointName(std::string& out, std::uint64_t index) {
  char text[24];
  std::snprintf(text, sizeof text, "T%07llu",
                static_cast<unsigned long long>(index % 10000000 + 1));
  out += text;
}

// An attribute behind the numbers, one word from a short list of survey marks.
std::string_view Attribute(std::uint64_t index) {
  constexpr std::string_view kMarks[] = {"mejnik", "reper", "klin", "kamen", "cev"};
  return kMarks[index % (sizeof kMarks / sizeof kMarks[0])];
}

// One line per point: "X Y Z" with millimetres, CR LF.
void WriteXyzLine(std::string& out, std::uint64_t, const Point& p) {
  AppendMillimetres(out, p.position.X);
  out += ' ';
  AppendMillimetres(out, p.position.Y);
  out += ' ';
  AppendMillimetres(out, p.position.Z);
  out += "\r\n";
}

// Name, X, Y, Z, [VX, VY, VZ,] attribute, joined by `separator`, CR LF.
void AppendDelimitedLine(std::string& out, std::uint64_t index, const Point& p, char separator,
                         bool velocities) {
  AppendPointName(out, index);
  for (double value : {p.position.X, p.position.Y, p.position.Z}) {
    out += separator;
    AppendMillimetres(out, value);
  }
  if (velocities) {
    for (double value : {p.velocity.X, p.velocity.Y, p.velocity.Z}) {
      out += separator;
      AppendVelocity(out, value);
    }
  }
  out += separator;
  out += Attribute(index);
  out += "\r\n";
}

// CSV with a header line (read as a header by the run: its X, Y, Z texts are not numbers).
void WriteCsvHeader(std::string& out) { out += "Oznaka,X,Y,Z,Opis\r\n"; }
void WriteCsvVelocityHeader(std::string& out) { out += "Oznaka,X,Y,Z,VX,VY,VZ,Opis\r\n"; }
void WriteCsvLine(std::string& out, std::uint64_t index, const Point& p) {
  AppendDelimitedLine(out, index, p, ',', false);
}
void WriteCsvVelocityLine(std::string& out, std::uint64_t index, const Point& p) {
  AppendDelimitedLine(out, index, p, ',', true);
}

// The position as latitude and longitude (10 decimals) and h (4), as the run writes them.
void WriteXyzGeographicLine(std::string& out, std::uint64_t, const Point& p) {
  AppendFixed(out, p.geodetic.latitude, 10);
  out += ' ';
  AppendFixed(out, p.geodetic.longitude, 10);
  out += ' ';
  AppendFixed(out, p.geodetic.height, 4);
  out += "\r\n";
}

// The position as D96/TM e, n and h or the SVS2010 height H, each with 4 decimals.
void AppendPlane(std::string& out, const Point& p, char separator, bool normalHeight) {
  const koravin::PlanePoint plane =
      koravin::D96TmFromGeographic(p.geodetic.latitude, p.geodetic.longitude);
  const double height =
      normalHeight ? p.geodetic.height -
                         *koravin::QuasiGeoidHeight(p.geodetic.latitude, p.geodetic.longitude)
                   : p.geodetic.height;
  AppendFixed(out, plane.easting, 4);
  out += separator;
  AppendFixed(out, plane.northing, 4);
  out += separator;
  AppendFixed(out, height, 4);
}
void WriteXyzTmLine(std::string& out, std::uint64_t, const Point& p) {
  AppendPlane(out, p, ' ', false);
  out += "\r\n";
}
void WriteXyzTmSvs2010Line(std::string& out, std::uint64_t, const Point& p) {
  AppendPlane(out, p, ' ', true);
  out += "\r\n";
}
void WriteTxtTmSvs2010Line(std::string& out, std::uint64_t index, const Point& p) {
  AppendPointName(out, index);
  out += ' ';
  AppendPlane(out, p, ' ', true);
  out += ' ';
  out += Attribute(index);
  out += "\r\n";
}

void WriteTxtLine(std::string& out, std::uint64_t index, const Point& p) {
  AppendDelimitedLine(out, index, p, ' ', false);
}
void WriteTxtVelocityLine(std::string& out, std::uint64_t index, const Point& p) {
  AppendDelimitedLine(out, index, p, ' ', true);
}

// Bernese name block, columns 0-20: station number (1-999, repeating), two blanks, a
// four-character name that is unique for the first 36^4 stations, the designation.
// The CRD and VEL files of one count name their stations alike, line by line.
void AppendBerneseNameBlock(std::string& out, std::uint64_t index) {
  constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char text[32];
  std::snprintf(text, sizeof text, "%3u  %c%c%c%c 14501M001  ",
                static_cast<unsigned>(index % 999 + 1), kDigits[index / 46656 % 36],
                kDigits[index / 1296 % 36], kDigits[index / 36 % 36], kDigits[index % 36]);
  out += text;
}

// A 15-character field with 5 decimals: the decimal point falls in columns 30, 45, 60.
void AppendBerneseField(std::string& out, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%15.5f", value);
  out += text;
}

void WriteBerneseHeader(std::string& out, std::string_view datum, std::string_view columns) {
  out += "GENERATED STATIONS\r\n";
  out.append(80, '-');
  out += "\r\nLOCAL GEODETIC DATUM: ";
  out += datum;
  out += "\r\n\r\nNUM  STATION NAME           ";
  out += columns;
  out += "\r\n\r\n";
}

void WriteCrdHeader(std::string& out) {
  WriteBerneseHeader(out, "ETRF2000          EPOCH: 1995-07-22  8:00:30",
                     "X (M)          Y (M)          Z (M)     FLAG");
}
void WriteVelHeader(std::string& out) {
  WriteBerneseHeader(out, "ETRF2000", "VX (M/Y)       VY (M/Y)       VZ (M/Y)  FLAG   PLATE");
}

void WriteCrdLine(std::string& out, std::uint64_t index, const Point& p) {
  AppendBerneseNameBlock(out, index);
  AppendBerneseField(out, p.position.X);
  AppendBerneseField(out, p.position.Y);
  AppendBerneseField(out, p.position.Z);
  out += "    A\r\n";
}
void WriteVelLine(std::string& out, std::uint64_t index, const Point& p) {
  AppendBerneseNameBlock(out, index);
  AppendBerneseField(out, p.velocity.X);
  AppendBerneseField(out, p.velocity.Y);
  AppendBerneseField(out, p.velocity.Z);
  out += "    A    EURA\r\n";
}

struct Kind {
  std::string_view name;
  void (*writeHeader)(std::string& out);
  void (*writeLine)(std::string& out, std::uint64_t index, const Point& p);
};

void NoHeader(std::string&) {}

constexpr Kind kKinds[] = {
    {"xyz", NoHeader, WriteXyzLine},
    {"xyz-geo", NoHeader, WriteXyzGeographicLine},
    {"xyz-tm", NoHeader, WriteXyzTmLine},
    {"xyz-tm-svs2010", NoHeader, WriteXyzTmSvs2010Line},
    {"txt-tm-svs2010", NoHeader, WriteTxtTmSvs2010Line},
    {"csv", WriteCsvHeader, WriteCsvLine},
    {"csv-vel", WriteCsvVelocityHeader, WriteCsvVelocityLine},
    {"txt", NoHeader, WriteTxtLine},
    {"txt-vel", NoHeader, WriteTxtVelocityLine},
    {"crd", WriteCrdHeader, WriteCrdLine},
    {"vel", WriteVelHeader, WriteVelLine},
};

// The matrices of a generated SINEX.
enum class SinexMatrix {
  FullCova,       // snx: full lower COVA, parameters station by station
  FullInfo,       // snx-info: the same as a normal matrix (INFO)
  BlockCova,      // snx-blocks: each station solution's own 6 x 6 block only
  ScatteredCova,  // snx-scattered: full lower COVA, parameters by type across the stations
  Normal,         // snx-neq: no matrix of the estimates; SOLUTION/APRIORI (the same
                  // values) and the normal equations: the INFO matrix's values as N, b small
};

// A SINEX of COUNT station solutions with velocities (ITRF2014 at 2021:182:43200) and their
// lower matrix: 6 COUNT parameters, 18 COUNT^2 + 3 COUNT values when full. Variances of
// 1 mm^2 and 0.01 mm^2/yr^2, small covariances of a fixed sequence (|correlation| below
// 5e-7, the matrix diagonally dominant); INFO gives the reciprocal variances and covariances
// of the same correlations.
bool WriteSinex(std::FILE* file, unsigned long long count, SinexMatrix matrix) {
  std::string buffer;
  const unsigned long long n = 6 * count;
  const bool scattered = matrix == SinexMatrix::ScatteredCova;
  const bool normal = matrix == SinexMatrix::Normal;
  const bool info = matrix == SinexMatrix::FullInfo || normal;
  // Station and slot (0-5: X, Y, Z, VX, VY, VZ) of parameter i.
  auto station = [&](unsigned long long i) { return scattered ? i % count : i / 6; };
  auto slot = [&](unsigned long long i) { return scattered ? i / count : i % 6; };
  char line[128];
  std::snprintf(line, sizeof line,
                "%%=SNX 2.02 KOR 21:182:43200 KOR 21:001:00000 21:365:00000 P %05llu 2 S V\n",
                n % 100000);
  buffer += line;
  buffer += "+FILE/REFERENCE\n DESCRIPTION        generated for the benchmark\n"
            " SOFTWARE           generate_input\n-FILE/REFERENCE\n"
            "+FILE/COMMENT\n REFERENCE FRAME ITRF2014\n-FILE/COMMENT\n+SOLUTION/ESTIMATE\n";
  Sequence positions(20211001);
  Sequence velocities(19950722);
  static const char* kTypes[] = {"STAX", "STAY", "STAZ", "VELX", "VELY", "VELZ"};
  std::string values(n * 8, '\0');  // by parameter, as doubles
  for (unsigned long long s = 0; s < count; ++s) {
    const Geodetic g = NextGeodetic(positions);
    const Cartesian x = FromGeodetic(g.latitude, g.longitude, g.height);
    const Cartesian v = NextVelocity(velocities);
    const double station[6] = {x.X, x.Y, x.Z, v.X, v.Y, v.Z};
    for (unsigned long long k = 0; k < 6; ++k) {
      const unsigned long long i = scattered ? k * count + s : 6 * s + k;
      std::memcpy(&values[8 * i], &station[k], 8);
    }
  }
  std::string parameters;
  std::string vector;  // of the normal equations: the same columns, no standard deviation
  Sequence rightHandSide(20250101);
  for (unsigned long long i = 0; i < n; ++i) {
    double value = 0.0;
    std::memcpy(&value, &values[8 * i], 8);
    const unsigned long long k = slot(i);
    const int prefix = std::snprintf(line, sizeof line,
                                     " %5llu %-6s %04llu  A    1 21:182:43200 %-4s 2 ",
                                     (i + 1) % 100000, kTypes[k], station(i) % 10000,
                                     k < 3 ? "m" : "m/y");
    if (normal) {
      vector.append(line, static_cast<std::size_t>(prefix));
      char b[32];
      std::snprintf(b, sizeof b, "%21.14E\n", (rightHandSide.Next() - 0.5) * 1e3);
      vector += b;
    }
    std::snprintf(line + prefix, sizeof line - static_cast<std::size_t>(prefix), "%21.14E %11.5E\n",
                  value, k < 3 ? 1e-3 : 1e-4);
    parameters += line;
  }
  buffer += parameters;
  buffer += "-SOLUTION/ESTIMATE\n";
  if (normal) {
    buffer += "+SOLUTION/APRIORI\n" + parameters + "-SOLUTION/APRIORI\n";
    buffer += "+SOLUTION/NORMAL_EQUATION_VECTOR\n" + vector + "-SOLUTION/NORMAL_EQUATION_VECTOR\n";
  }
  parameters = {};
  vector = {};
  const char* header = normal ? "SOLUTION/NORMAL_EQUATION_MATRIX L"
                       : info ? "SOLUTION/MATRIX_ESTIMATE L INFO"
                              : "SOLUTION/MATRIX_ESTIMATE L COVA";
  buffer += "+";
  buffer += header;
  buffer += "\n";
  Sequence covariances(20160930);
  auto variance = [&](unsigned long long i) { return slot(i) < 3 ? 1e-6 : 1e-8; };
  bool ok = true;
  for (unsigned long long r = 0; r < n; ++r) {
    const unsigned long long first = matrix == SinexMatrix::BlockCova ? r / 6 * 6 : 0;
    for (unsigned long long c = first; c <= r; c += 3) {
      int written = std::snprintf(line, sizeof line, " %5llu %5llu", (r + 1) % 100000,
                                  (c + 1) % 100000);
      for (unsigned long long k = c; k <= r && k < c + 3; ++k) {
        const double scale = std::sqrt(variance(r) * variance(k));
        double value = k == r ? variance(r) : (covariances.Next() - 0.5) * 1e-6 * scale;
        if (info) value = k == r ? 1.0 / value : value / (scale * scale);
        written += std::snprintf(line + written, sizeof line - written, " %21.14E", value);
      }
      buffer.append(line, static_cast<std::size_t>(written));
      buffer += '\n';
    }
    if (buffer.size() > (1 << 20)) {
      ok = ok && std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
      buffer.clear();
    }
  }
  buffer += "-";
  buffer += header;
  buffer += "\n%ENDSNX\n";
  ok = ok && std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
  return ok;
}

struct SinexKind {
  std::string_view name;
  SinexMatrix matrix;
};
constexpr SinexKind kSinexKinds[] = {
    {"snx", SinexMatrix::FullCova},
    {"snx-info", SinexMatrix::FullInfo},
    {"snx-blocks", SinexMatrix::BlockCova},
    {"snx-scattered", SinexMatrix::ScatteredCova},
    {"snx-neq", SinexMatrix::Normal},
};

int Usage() {
  std::fputs(
      "usage: generate_input KIND COUNT OUTPUT\n"
      "  KIND: xyz, csv, csv-vel (with VX, VY, VZ), txt, txt-vel, crd, vel\n"
      "        xyz-geo (latitude, longitude, h), xyz-tm (D96/TM e, n, h),\n"
      "        xyz-tm-svs2010 (e, n, SVS2010 H), txt-tm-svs2010 (name e n H attribute)\n"
      "  crd and vel of one COUNT name the same stations line by line\n"
      "        snx (COUNT station solutions with velocities and a full COVA matrix),\n"
      "        snx-info (the same as an INFO matrix), snx-blocks (COVA of each station\n"
      "        solution only), snx-scattered (full COVA, parameters by type),\n"
      "        snx-neq (a priori values and normal equations, N as snx-info's matrix)\n",
      stderr);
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
  const SinexKind* sinex = nullptr;
  for (const SinexKind& k : kSinexKinds) {
    if (k.name == argv[1]) sinex = &k;
  }
  if ((kind == nullptr && sinex == nullptr) || end == argv[2] || *end != '\0') return Usage();

  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "generate_input: cannot create %s\n", argv[3]);
    return 1;
  }
  if (sinex != nullptr) {
    const bool written = WriteSinex(file, count, sinex->matrix);
    if (std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "generate_input: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  std::string buffer;
  buffer.reserve(1 << 20);
  kind->writeHeader(buffer);
  Sequence positions(20211001);
  Sequence velocities(19950722);
  bool ok = true;
  for (unsigned long long i = 0; i < count; ++i) {
    const Geodetic geodetic = NextGeodetic(positions);
    const Point point{geodetic, FromGeodetic(geodetic.latitude, geodetic.longitude, geodetic.height),
                      NextVelocity(velocities)};
    kind->writeLine(buffer, i, point);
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
