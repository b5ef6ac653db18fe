// The I/O floor of a run: the same file shape read with LineReader, split into words or
// fields, parsed with ParseNumber (PlainDecimal for the Bernese columns), written with
// WriteNumber (the 15-character fields for Bernese) through OutputFile; no
// transformation, no domain check, no report, no format pre-pass. A run's time is
// compared with this pass over the same file.
//
//   io_floor xyz     INPUT.xyz OUTPUT.xyz
//   io_floor csv     INPUT.csv OUTPUT.csv      name,X,Y,Z,rest
//   io_floor csv-vel INPUT.csv OUTPUT.csv      name,X,Y,Z,VX,VY,VZ,rest
//   io_floor txt     INPUT.txt OUTPUT.txt      name X Y Z attributes...
//   io_floor txt-vel INPUT.txt OUTPUT.txt      name X Y Z VX VY VZ attributes...
//   io_floor crd     INPUT.CRD OUTPUT.CRD OUTPUT.VEL
//   io_floor crd-vel INPUT.CRD INPUT.VEL OUTPUT.CRD OUTPUT.VEL
//
// The Bernese pass with velocities reads the VEL file line by line beside the CRD file
// (the generated files name their stations in the same order), so its floor holds no
// index of stations.
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/crd_format.h"
#include "files/line_reader.h"
#include "files/number_text.h"
#include "files/output_file.h"
#include "files/sinex_format.h"
#include "files/text_line.h"

namespace koravin {
namespace {

constexpr std::size_t kFieldsWithoutVelocities = 4;  // name, X, Y, Z
constexpr std::size_t kFieldsWithVelocities = 7;     // and VX, VY, VZ
constexpr std::size_t kMaxWords = 16;                // TXT words kept per line

int Usage() {
  std::fputs(
      "usage: io_floor xyz|csv|csv-vel|txt|txt-vel|snx INPUT OUTPUT\n"
      "       io_floor crd INPUT.CRD OUTPUT.CRD OUTPUT.VEL\n"
      "       io_floor crd-vel INPUT.CRD INPUT.VEL OUTPUT.CRD OUTPUT.VEL\n",
      stderr);
  return 2;
}

bool Finish(LineReader& input, OutputFile& output) {
  const bool read = !input.Failed();
  const bool written = output.Commit();
  return read && written;
}

bool XyzPass(LineReader& input, OutputFile& output) {
  std::string line;
  std::string_view raw;
  std::string_view words[3];
  while (input.ReadLine(raw)) {
    if (SplitWords(raw, words, 3) != 3) continue;
    line.clear();
    WriteNumber(line, ParseNumber(words[0]), DecimalMark::Point);
    line += ' ';
    WriteNumber(line, ParseNumber(words[1]), DecimalMark::Point);
    line += ' ';
    WriteNumber(line, ParseNumber(words[2]), DecimalMark::Point);
    line += "\r\n";
    output.Write(line);
  }
  return Finish(input, output);
}

// Cuts at the first `splits` commas; the last piece is the rest of the line. Returns the
// number of pieces.
std::size_t SplitAtCommas(std::string_view raw, std::size_t splits,
                          std::array<std::string_view, kFieldsWithVelocities + 1>& pieces) {
  std::size_t count = 0;
  while (count < splits) {
    const std::size_t comma = raw.find(',');
    if (comma == std::string_view::npos) break;
    pieces[count++] = raw.substr(0, comma);
    raw.remove_prefix(comma + 1);
  }
  pieces[count++] = raw;
  return count;
}

bool CsvPass(LineReader& input, OutputFile& output, std::size_t fields) {
  std::string line;
  std::string_view raw;
  std::array<std::string_view, kFieldsWithVelocities + 1> pieces;
  while (input.ReadLine(raw)) {
    const std::size_t count = SplitAtCommas(raw, fields, pieces);
    if (count < fields) continue;
    line.clear();
    line += pieces[0];
    for (std::size_t i = 1; i < fields; ++i) {
      line += ',';
      WriteNumber(line, ParseNumber(pieces[i]), DecimalMark::Point);
    }
    if (count > fields) {
      line += ',';
      line += pieces[fields];
    }
    line += "\r\n";
    output.Write(line);
  }
  return Finish(input, output);
}

bool TxtPass(LineReader& input, OutputFile& output, std::size_t fields) {
  std::string line;
  std::string_view raw;
  std::string_view words[kMaxWords];
  while (input.ReadLine(raw)) {
    const std::size_t count = SplitWords(raw, words, kMaxWords);
    if (count < fields) continue;
    line.clear();
    line += words[0];
    for (std::size_t i = 1; i < fields; ++i) {
      line += ' ';
      WriteNumber(line, ParseNumber(words[i]), DecimalMark::Point);
    }
    for (std::size_t i = fields; i < count && i < kMaxWords; ++i) {
      line += ' ';
      line += words[i];
    }
    line += "\r\n";
    output.Write(line);
  }
  return Finish(input, output);
}

constexpr std::size_t kBerneseStationLineMin = 51;  // shorter lines hold no station

// The three 15-character fields of a Bernese station line, by their columns.
std::array<double, 3> BerneseValues(std::string_view raw) {
  std::array<double, 3> values{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t first = kBerneseFirstFieldColumn + i * kBerneseFieldWidth;
    if (first < raw.size()) values[i] = PlainDecimal(raw.substr(first, kBerneseFieldWidth));
  }
  return values;
}

// The six header lines of the CRD go to both outputs as they are; then each station line
// gives one CRD line (name block, X, Y, Z, flag) and one VEL line (name block, the
// velocities read or zeros, flag and plate).
bool CrdPass(LineReader& input, LineReader* velocities, OutputFile& crdOutput,
             OutputFile& velOutput) {
  std::string_view raw;
  std::string_view velocityRaw;
  for (std::size_t i = 0; i < kBerneseHeaderLines && input.ReadLine(raw); ++i) {
    if (velocities != nullptr) velocities->ReadLine(velocityRaw);
    crdOutput.Write(raw);
    crdOutput.WriteLineEnd();
    velOutput.Write(raw);
    velOutput.WriteLineEnd();
  }
  std::string crdLine;
  std::string velLine;
  while (input.ReadLine(raw)) {
    if (raw.size() < kBerneseStationLineMin) continue;
    std::array<double, 3> velocity{};
    if (velocities != nullptr) {
      do {
        if (!velocities->ReadLine(velocityRaw)) return false;  // fewer VEL stations
      } while (velocityRaw.size() < kBerneseStationLineMin);
      velocity = BerneseValues(velocityRaw);
    }
    const std::array<double, 3> position = BerneseValues(raw);
    const std::string_view nameBlock = raw.substr(0, kBerneseNameBlockLength);
    crdLine.assign(nameBlock);
    velLine.assign(nameBlock);
    for (std::size_t i = 0; i < 3; ++i) {
      AppendBerneseNumber(crdLine, position[i]);
      AppendBerneseNumber(velLine, velocity[i]);
    }
    crdLine += "    A\r\n";
    velLine += "    G    EURA\r\n";
    crdOutput.Write(crdLine);
    velOutput.Write(velLine);
  }
  const bool velocitiesRead = velocities == nullptr || !velocities->Failed();
  const bool velWritten = velOutput.Commit();
  return Finish(input, crdOutput) && velWritten && velocitiesRead;
}

// SINEX: every ESTIMATE line read in its columns and written anew in the format's widths,
// every matrix line read and written with its values, the other lines copied; one reading.
bool SinexPass(LineReader& input, OutputFile& output) {
  std::string_view raw;
  std::string line;
  bool estimate = false;
  bool matrix = false;
  while (input.ReadLine(raw)) {
    line.clear();
    if (!raw.empty() && (raw[0] == '+' || raw[0] == '-')) {
      const bool open = raw[0] == '+';
      estimate = open && raw.substr(1, 17) == "SOLUTION/ESTIMATE";
      matrix = open && raw.substr(1, 24) == "SOLUTION/MATRIX_ESTIMATE";
      line.assign(raw);
    } else if (estimate && !raw.empty() && raw[0] != '*') {
      SinexParameterLine p;
      if (ParseSinexParameterLine(raw, p) != SinexLineFault::None) return false;
      AppendSinexParameterLine(line, raw, p, p.refEpoch, p.value, p.sigma);
    } else if (matrix && !raw.empty() && raw[0] != '*') {
      SinexMatrixLine m;
      if (ParseSinexMatrixLine(raw, m) != SinexLineFault::None) return false;
      AppendSinexMatrixLine(line, m.row, m.column, m.values, m.count);
    } else {
      line.assign(raw);
    }
    line += "\r\n";
    output.Write(line);
  }
  return Finish(input, output);
}

int Floor(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string_view kind = argv[1];
  LineReader input;
  OutputFile output;
  bool ok = false;
  if (kind == "crd" || kind == "crd-vel") {
    const bool withVelocities = kind == "crd-vel";
    if (argc != (withVelocities ? 6 : 5)) return Usage();
    LineReader velocities;
    OutputFile velOutput;
    const int outputs = withVelocities ? 4 : 3;
    if (!input.Open(argv[2]) || (withVelocities && !velocities.Open(argv[3])) ||
        !output.Create(argv[outputs]) || !velOutput.Create(argv[outputs + 1])) {
      std::fputs("io_floor: cannot open the files\n", stderr);
      return 1;
    }
    ok = CrdPass(input, withVelocities ? &velocities : nullptr, output, velOutput);
  } else {
    if (argc != 4) return Usage();
    if (kind != "xyz" && kind != "csv" && kind != "csv-vel" && kind != "txt" &&
        kind != "txt-vel" && kind != "snx") {
      return Usage();
    }
    if (!input.Open(argv[2]) || !output.Create(argv[3])) {
      std::fputs("io_floor: cannot open the files\n", stderr);
      return 1;
    }
    if (kind == "xyz") {
      ok = XyzPass(input, output);
    } else if (kind == "csv") {
      ok = CsvPass(input, output, kFieldsWithoutVelocities);
    } else if (kind == "csv-vel") {
      ok = CsvPass(input, output, kFieldsWithVelocities);
    } else if (kind == "snx") {
      ok = SinexPass(input, output);
    } else if (kind == "txt") {
      ok = TxtPass(input, output, kFieldsWithoutVelocities);
    } else {
      ok = TxtPass(input, output, kFieldsWithVelocities);
    }
  }
  if (!ok) {
    std::fputs("io_floor: read or write failed\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace koravin

int main(int argc, char** argv) { return koravin::Floor(argc, argv); }
