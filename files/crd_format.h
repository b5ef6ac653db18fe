// Bernese coordinate files (.CRD): the six header lines, the fixed columns of a station
// line and the lines a transformation writes. Columns are counted from 0.
//
//   0-20   name block: number (0-2), blanks, four-character name (5-8), designation
//   21-35  X in m, decimal point in column 30
//   36-50  Y in m, decimal point in column 45
//   51-65  Z in m, decimal point in column 60
//   70     flag, then whatever follows it (a plate, a SYSTEM column, ...)
//
// Pure text logic: nothing here opens a file or shows a message.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/point_state.h"

namespace koravin {

class LineReader;

inline constexpr std::size_t kBerneseNameBlockLength = 21;
inline constexpr std::size_t kBerneseFieldWidth = 15;
inline constexpr std::size_t kBerneseFirstFieldColumn = 21;  // X or VX
inline constexpr std::size_t kBerneseFlagColumn = 70;
inline constexpr std::size_t kBerneseStationKeyColumn = 5;   // four-character name
inline constexpr std::size_t kBerneseStationKeyLength = 4;
inline constexpr std::size_t kBerneseHeaderLines = 6;

// Only lines longer than 50 characters hold a station; shorter ones (empty lines,
// footers such as "Meaning of flags:") are passed over.
bool IsBerneseStationLine(std::string_view line);

// The three numeric fields of a station line (X, Y, Z in m, or VX, VY, VZ in m/yr).
struct BerneseFields {
  std::string_view nameBlock;  // columns 0-20
  std::array<std::string_view, 3> texts;  // the 15-character fields as read (the last may be
                                          // shorter on a short line)
  std::array<double, 3> values{};  // plain decimal conversion of each field
  // Column 70 to the end when the line is longer than 70 characters, else empty.
  std::string_view fromFlag;
};

// Reads a station line (IsBerneseStationLine must hold) by its columns.
BerneseFields ReadBerneseFields(std::string_view line);

// The four-character station name (columns 5-8) of a station line.
std::string_view BerneseStationKey(std::string_view line);

// --- Header checks ---------------------------------------------------------------------

// The first seven lines of a file, copied (missing lines are empty).
using BerneseHeadLines = std::array<std::string, kBerneseHeaderLines + 1>;
BerneseHeadLines ReadBerneseHeadLines(LineReader& input);

enum class BerneseHeaderVerdict {
  Accepted,
  NoDashes,           // line 2 does not begin with '-'
  NoColumnHeading,    // word 1 of line 5 is not NUM (any letter case)
  BadFirstStation,    // line 7: number not a non-zero integer, or no '.' at 30, 45, 60
};

// A calendar date as line 3 gives the epoch of the coordinates.
struct BerneseDate {
  int year = 0;
  int month = 0;  // 1 = January
  int day = 0;
  friend bool operator==(const BerneseDate&, const BerneseDate&) = default;
};

struct BerneseHeaderCheck {
  BerneseHeaderVerdict verdict = BerneseHeaderVerdict::Accepted;
  // Whether word 4 of line 3 names the expected frame (DatumNamesFrame); meaningful
  // unless NoDashes, which is decided before line 3 is looked at.
  bool frameMatches = true;
  // The date of the EPOCH of line 3, when it can be read; likewise unless NoDashes.
  std::optional<BerneseDate> epochDate;
  // Word 1 of line 7 as read, for the message of BadFirstStation.
  std::string firstStationNumber;
};

// "ETRF2000" when the run starts from ETRS89, else the ITRS realization's name.
std::string_view ExpectedSourceFrame(ItrsRealization itrs, Direction direction);

// Whether a datum name of line 3 (word 4) names `frame`, without regard to letter case.
// An IGS realization, IG + one letter + the ITRF's two digits, stands for the ITRF it is
// aligned to: IGS20, IGb20, IGc20 and the updates to come for ITRF2020, IGS14 and IGb14
// for ITRF2014, and so on.
bool DatumNamesFrame(std::string_view datum, std::string_view frame);

// The date of "EPOCH: YYYY-MM-DD hh:mm:ss" in line 3; nothing when the line has no
// EPOCH or its date does not read as year-month-day with a month of 1-12 and a day of 1-31.
std::optional<BerneseDate> ReadBerneseEpochDate(std::string_view line3);

BerneseHeaderCheck CheckBerneseHeadLines(const BerneseHeadLines& lines,
                                         std::string_view expectedFrame);

// --- Output ---------------------------------------------------------------------------

// The date and time fields the written header needs (local clock, or the time of
// determination).
struct BerneseClock {
  int year = 0;
  int month = 0;  // 1 = January
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct BerneseHeaderSettings {
  EtrsRealization etrs = EtrsRealization::D96_17;
  ItrsRealization itrs = ItrsRealization::Itrf2014;
  Direction direction = Direction::EtrsToItrs;
  BerneseClock runTime;            // the run's local date and time (title line)
  BerneseClock determinationTime;  // the epoch of an output in ITRS
};

enum class BerneseFileKind { Coordinates, Velocities };

// The six header lines of an output CRD or VEL file, each ending with CR LF.
std::string MakeBerneseHeader(const BerneseHeaderSettings& settings, BerneseFileKind kind);

// Appends a number right-aligned in 15 characters with 5 decimals (more characters only
// if the value needs them, as printf's %15.5f).
void AppendBerneseNumber(std::string& out, double value);

// Appends the output line of a transformed station, without line end: the name block,
// X, Y, Z in fixed columns and, when the flag is a letter, four blanks and the input
// from column 70 on (the flag and everything behind it).
void AppendCrdStationLine(std::string& out, const BerneseFields& input, const PointState& point);

}  // namespace koravin
