// KORAVIN as a library: coordinates between Slovenia's ETRS89 realizations (D96-17, D17)
// and the ITRS realizations ITRF2000 .. ITRF2020, by the same time-dependent EUREF and IERS
// Helmert chain as the dialog and the command line, bit for bit.
//
//   #include <koravin/koravin.h>
//
//   koravin::TransformerOptions options;
//   options.source = koravin::Frame::Itrf2020;
//   options.target = koravin::Frame::D96_17;
//   options.epoch = koravin::EpochOf({2024, 3, 1, 12, 0, 0});  // or a decimal year
//   const koravin::Transformer transformer(options);
//   std::vector<double> x{4300000.0}, y{1100000.0}, z{4600000.0};
//   transformer.Transform({x, y, z});  // in place; returns the count transformed
//
// Link with the CMake package: find_package(koravin) and target_link_libraries(... koravin::koravin).
// Every function throws koravin::Error (a std::invalid_argument) for arguments it cannot
// use, with an English text saying which and why; nothing is then written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace koravin {

// Arguments the library cannot use: a frame name it does not know, two frames of the same
// kind, spans of different lengths, ...
class Error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The frames. One side of a transformation is an ETRS89 realization of Slovenia (D96-17 or
// D17), the other an ITRS realization; the pair gives the direction. Or both sides are
// ETRS89 realizations: a conversion on the ETRS89 side, without ITRS and without a time
// (D17 <-> D96-17, or one realization from one form to another; see TransformerOptions).
enum class Frame : std::int32_t { D96_17, D17, Itrf2000, Itrf2005, Itrf2008, Itrf2014, Itrf2020 };

// "D96-17", "D17", "ITRF2000", ... in any letter case, as the command line takes them.
Frame FrameFromName(std::string_view name);
// The name as KORAVIN writes it ("D96-17", "ITRF2014", ...).
std::string_view FrameName(Frame frame);

// The form of the coordinates on the ETRS89 side (the ITRS side is always X, Y, Z):
// geocentric X, Y, Z in metres; geographic latitude, longitude in degrees and a height; or
// D96/TM easting, northing and a height in metres (D96-17 only). The height is ellipsoidal
// (h on GRS80) or the SVS2010 normal height H = h - N, N of the quasi-geoid
// SLO-VRP2016/Koper, (c) GURS, CC BY 4.0 (D96-17 only, not with X, Y, Z).
enum class CoordinateForm : std::int32_t { Xyz, Geographic, Tm };
enum class HeightForm : std::int32_t { Ellipsoidal, Svs2010 };

// A time of determination in UTC on the Gregorian calendar (from 15 October 1582).
struct UtcTime {
  int year = 2000;
  int month = 1;  // 1 = January
  int day = 1;
  int hour = 12;
  int minute = 0;
  int second = 0;  // no leap second
};

// The decimal-year epoch of a time as the command line computes it from --date and --time
// (each day 1/365 or 1/366 of its year). Throws Error for a date or time that does not exist.
double EpochOf(const UtcTime& time);

// `epoch` itself when it is an epoch of determination: a decimal year of a time the command
// line accepts, from 15 October 1582 00:00:00 UTC (1582.786301369863, EpochOf of that time)
// to the end of the year 9999 (below 10000). Throws Error for any other number: a Unix
// time, an MJD, a year before the Gregorian calendar, NaN.
double CheckEpoch(double epoch);

// Asked between blocks of work (Transform: before every block of 65536 points but the
// first; RunFile: every line, and while the run waits for another in the same folder),
// always on the thread that called: true ends it early (a Ctrl-C heard, a cancel button
// pressed).
using StopRequest = std::function<bool()>;

// What became of one point.
enum class PointResult : std::uint8_t {
  Transformed = 0,
  PositionOutside = 1,  // outside the domain: longitude -32..70 deg, latitude 34..82 deg,
                        // height -100..100 km, or where the ETRS89 form has no value (D96/TM
                        // beyond 3.5 deg of 15 deg E, SVS2010 outside the quasi-geoid's grid)
  VelocityOutside = 2,  // a velocity component beyond 1 m/yr
  BothOutside = 3,
  EpochOutside = 4,  // its own epoch is no epoch of determination (see CheckEpoch); its
                     // position and velocity are then not looked at
  // Added after the first five, whose numbers stay as they were. A position inside the
  // domain whose form has no value on one side: the reason of the position, also when the
  // velocity is implausible as well.
  OutsideGeoidGrid = 5,  // SVS2010 heights where the quasi-geoid's grid has no value
  OutsideTmZone = 6,     // D96/TM coordinates beyond 3.5 deg of 15 deg E
  NotANumber = 7,  // a coordinate, a velocity or its own epoch is NaN or infinite; nothing
                   // else is looked at
};

// The coordinates of n points as parallel arrays: x, y, z in the source or target frame's
// form (see CoordinateForm), and the velocities vx, vy, vz in m/yr, either all three or
// none.
struct Points {
  std::span<double> x, y, z;
  std::span<double> vx = {}, vy = {}, vz = {};
};
struct ConstPoints {
  std::span<const double> x, y, z;
  std::span<const double> vx = {}, vy = {}, vz = {};
};

// The form of one side's coordinates named by itself (see TransformerOptions).
struct SideForm {
  std::optional<CoordinateForm> coordinates;  // unset: X, Y, Z
  std::optional<HeightForm> height;           // unset: ellipsoidal
};

struct TransformerOptions {
  Frame source = Frame::D96_17;
  Frame target = Frame::Itrf2014;
  // The epoch of determination, a decimal year (see EpochOf); without it every Transform
  // must be given per-point epochs. Not with ETRS89 on both sides.
  std::optional<double> epoch;
  // The form of the ETRS89 side of a transformation with an ITRS realization (the input
  // when ETRS89 is the source, the output when it is the target).
  CoordinateForm etrsCoordinates = CoordinateForm::Xyz;
  HeightForm etrsHeight = HeightForm::Ellipsoidal;
  // Each side's form by itself. With an ETRS89 realization on both sides (D17 <-> D96-17
  // by the chain's constant similarity, or one realization from one form to another; no
  // time takes part, the velocities are kept as they are) these are the only way to name
  // the forms, and the two sides must differ in realization or form. With an ITRS
  // realization the ETRS89 side's may stand for etrsCoordinates and etrsHeight (naming a
  // form both ways throws), and the ITRS side's can only be X, Y, Z.
  SideForm from;
  SideForm to;
};

// One transformation: its frames, epoch and ETRS89 form, checked once. Transform is const
// and may be called from any number of threads at once.
class Transformer {
 public:
  // Throws Error for two ITRS realizations, a form or height that the realization does not
  // have, a form named twice, two ETRS89 sides alike in realization and form, an epoch
  // that CheckEpoch refuses or an epoch for ETRS89 on both sides.
  explicit Transformer(const TransformerOptions& options);

  const TransformerOptions& Options() const { return options_; }

  // Transforms the points in place and returns how many were transformed. With vx, vy, vz
  // the velocities are transformed with the positions (as a file's velocities), and a
  // point whose velocity is implausible is not transformed; without them the points are at
  // rest in ETRF2000 (zero velocities there). `epochs`, when not empty, gives each point
  // its own epoch (a decimal year) instead of the transformer's; a point whose epoch
  // CheckEpoch refuses is not transformed (PointResult::EpochOutside). `results`, when not
  // empty, receives what became of each point. A point not transformed keeps its values.
  // A point with a number that is not finite (NaN, an infinity; its own epoch too) is not
  // transformed (PointResult::NotANumber), as a missing value of a table.
  // Throws Error, leaving everything as it was, when the spans differ in length, only some
  // velocities are given or there is no epoch (none is needed, and none may be given, with
  // ETRS89 on both sides).
  // A call of more than 100,000 points is shared between the machine's threads
  // (std::thread::hardware_concurrency(), the calling thread one of them), bit for bit the
  // results of one thread; a smaller call starts no thread.
  // `stop`, when given, is asked on the calling thread before every block of 65536 points
  // but the first, and a block starts only once the answer before it was false; when it
  // says true, Transform returns as soon as the blocks under way are done, with the count of
  // the blocks before the answer: the points after them are neither transformed nor
  // written, nor are their results. An exception of `stop` is thrown by Transform once the
  // blocks under way are done.
  std::size_t Transform(const Points& points, std::span<const double> epochs = {},
                        std::span<PointResult> results = {},
                        const StopRequest& stop = {}) const;

  // The same from `in` into `out` (each span as long as in's), which may be the same
  // arrays; `out` has velocities exactly when `in` has them. A point not transformed is
  // copied as it is.
  std::size_t Transform(const ConstPoints& in, const Points& out,
                        std::span<const double> epochs = {},
                        std::span<PointResult> results = {},
                        const StopRequest& stop = {}) const;

  // The derivative of Transform's outputs by its inputs at each point of `in`: the 3 x 3
  // matrix d(x', y', z') / d(x, y, z), or with velocities the 6 x 6 matrix of x', y', z',
  // vx', vy', vz' by x, y, z, vx, vy, vz, in the units of the two sides' forms (degrees of
  // latitude and longitude, metres, m/yr), the D96/TM projection and the SVS2010 heights
  // included; row by row, 9 or 36 numbers a point in `jacobians` (9n or 36n long). A point
  // not transformed (see `results`, as Transform) gets NaN throughout. The frame chain's
  // part is exact, the geodetic form's and the quasi-geoid's exact derivatives, D96/TM's
  // by central differences of the projection (relative error below 1e-10). Throws Error
  // as Transform, and for a span of the wrong length. Returns the count transformed.
  std::size_t Jacobian(const ConstPoints& in, std::span<double> jacobians,
                       std::span<const double> epochs = {},
                       std::span<PointResult> results = {},
                       const StopRequest& stop = {}) const;

  // J C J^T for each point: `covariances` holds a 3 x 3 (or, with velocities, 6 x 6)
  // covariance of the inputs a point, row by row, in the units of the source's form;
  // `out` (which may be `covariances`) receives the outputs' in the target's form. A point
  // not transformed gets NaN throughout. Otherwise as Jacobian.
  std::size_t TransformCovariance(const ConstPoints& in, std::span<const double> covariances,
                                  std::span<double> out, std::span<const double> epochs = {},
                                  std::span<PointResult> results = {},
                                  const StopRequest& stop = {}) const;

  // The transformation as one PROJ pipeline ("+proj=pipeline +step ..."), for cct, cs2cs,
  // ogr2ogr -ct and QGIS's custom transformations: KORAVIN's steps in order for points at
  // rest in ETRF2000 (a pipeline carries no velocities). The epoch is the coordinate's
  // fourth component, not the transformer's, so one pipeline serves every date; a program
  // that passes no epoch makes PROJ take each step's own reference epoch, which is wrong.
  // SVS2010 heights name the quasi-geoid's grid as PROJ-data does
  // (si_gurs_SLO-VRP2016-Koper.tif).
  std::string ProjPipeline() const;

 private:
  TransformerOptions options_;
};

// ---- Files: the command line's run ----

struct FileRunOptions {
  Frame source = Frame::D96_17;
  Frame target = Frame::Itrf2014;
  // The time of determination; none: today (the local clock's date) at 12:00:00.
  std::optional<UtcTime> time;
  // The velocities of the file (CSV, TXT, CRD/VEL, SINEX) or zero in ETRF2000. A SINEX
  // file with velocity parameters runs only with its velocities, one without them only
  // with zero velocities.
  bool velocitiesFromFile = false;
  CoordinateForm etrsCoordinates = CoordinateForm::Xyz;
  HeightForm etrsHeight = HeightForm::Ellipsoidal;
  SideForm from;  // as in TransformerOptions; with ETRS89 on both sides no time is given
  SideForm to;
  // An existing folder for the output and the report; empty: beside the input.
  std::string outputFolder;
  // Asked once per line and while the run waits: true ends the run as interrupted.
  StopRequest stop;
};

enum class RunStatus {
  Completed,    // output and report in place (points outside the domain and bad lines are
                // warnings)
  Refused,      // settings, a missing or unsuitable input: nothing written
  Failed,       // stopped after writing began: the previous outputs are as they were
  Interrupted,  // `stop` said true: nothing put in place, the previous outputs as they were
};

enum class MessageKind { Error, Warning, Notice };

// One of the run's messages as the command line prints it: the caption ("Napaka",
// "Opozorilo", "Obvestilo") and the text, in Slovenian, UTF-8, without trailing blanks.
struct RunMessage {
  MessageKind kind = MessageKind::Notice;
  std::string caption;
  std::string text;
};

struct FileRunResult {
  RunStatus status = RunStatus::Refused;
  std::vector<std::string> outputs;  // paths put in place: output, VEL output, report
  std::uint64_t points = 0;          // points read: transformed, copied or left out
  std::uint64_t outside = 0;         // points outside the domain, copied as read
  // Points without a value in the output's form, left out of it (the two sides' forms
  // differ) and listed in the report with their reason.
  std::uint64_t omitted = 0;
  std::uint64_t badLines = 0;        // lines with an unsuitable number of elements
  std::vector<RunMessage> messages;  // in order
};

// Runs the file at `path` (.csv, .txt, .prn, .xyz, .asc, .crd or .snx) exactly as
// `koravin-cli` does with the same choices: the same checks, output file and report, the
// same messages, here returned instead of printed. Paths are UTF-8 (on POSIX any bytes, as
// the system takes them). Throws Error only for options it cannot use (two ITRS
// realizations, a height without a form, a time with ETRS89 on both sides, a path or folder
// with a NUL character in it, an output folder that is not one); a run that is refused or
// fails says so in its status and messages.
FileRunResult RunFile(const std::string& path, const FileRunOptions& options);

}  // namespace koravin
