// The report (.rep) of a run: header, list of points outside the domain, summary.
// Fixed texts are Windows-1250; names and values from the input are copied byte for
// byte; lines end with CR LF; every line reaches the file as soon as it is complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/determination_time.h"
#include "calendar/run_settings.h"
#include "engine/etrs_form.h"
#include "files/output_file.h"
#include "platform/host.h"

namespace koravin {

struct RunCounters {
  std::uint32_t pointCount = 0;  // points read: transformed, copied or left out
  std::int32_t outsideCount = 0;  // points that failed a domain check and were copied
  std::int32_t omittedCount = 0;  // points without a value on the other side, left out
  std::int32_t badLineCount = 0;  // lines with an unsuitable number of elements
  // Lines of the geographic or D96/TM form with a position word that is not a number.
  std::int32_t notNumberLineCount = 0;
};

struct RunFileNames {
  std::string outputPath, outputName;
  std::string reportPath, reportName;
  std::string velocityInputPath, velocityInputName;    // CRD runs only
  std::string velocityOutputPath, velocityOutputName;  // CRD runs only
};

// The texts of one point as they stand in the input, for the outside-domain list.
struct OutsideTexts {
  std::string_view name;        // CSV, TXT: the name; CRD: columns 0-20 of the station line
  std::string_view x, y, z;     // CRD: the 15-character fields
  std::string_view vx, vy, vz;  // CRD: the fields of the matching VEL line
  std::uint64_t lineNumber = 0;  // the input line, from 1
};

// The times of determination of a run whose points hold at epochs of their own (a SINEX
// from ITRS: each station solution at its REF_EPOCH), written in the header instead of the
// run's.
struct OwnEpochs {
  double first = 0.0;       // the earliest and the latest, decimal years
  double last = 0.0;
  std::uint64_t count = 0;  // of the points: the station solutions
  bool runTimeUsed = false;  // some point without an epoch of its own took the run's
};

// The label of an ETRS89 frame in a form, with its heights where the form has them:
// "ETRS89 D96-17/TM, normalne višine SVS2010 (...)" (Windows-1250).
void AppendEtrsFrameLabel(std::string& out, EtrsRealization etrs, EtrsForm form);
// A date as the program's texts write it: "05.03.2021".
void AppendDate(std::string& out, int day, int month, int year);
// A time of day as the program's texts write it: "09:05:00".
void AppendTime(std::string& out, int hour, int minute, int second);

// Why a point was left out, as the report and the messages say it (Windows-1250).
const std::string& PointFaultText(PointFault fault);

class Report {
 public:
  // Starts the report (a temporary file until Commit, in `folder` when one is given;
  // `toDevice`: the device at its path, written directly) and writes the header; false if
  // it cannot be created.
  bool WriteReportHeader(const RunSettings& settings, const DeterminationTime& time,
                         const RunFileNames& names, const LocalDateTime& now,
                         bool toDevice = false, const Folder* folder = nullptr);
  // Before the header: the points hold at epochs of their own. The header names them (one,
  // or the range and the count) in place of the run's, and the run's date and time only
  // where some point took them.
  void UseOwnEpochs(const OwnEpochs& epochs) { ownEpochs_ = epochs; }
  // After the header: an empty line and `text` (Windows-1250, one line).
  void WriteNote(std::string_view text);
  // An empty line, `heading` and each of `lines` (Windows-1250, one line each).
  void WriteSection(std::string_view heading, const std::vector<std::string>& lines);
  void WriteOutsideHeading(InputKind kind);
  void WriteOutsidePosition(InputKind kind, const OutsideTexts& texts);
  void WriteOutsideVelocity(InputKind kind, const OutsideTexts& texts);
  // The list of points left out of the output (the two sides' forms differ): its heading,
  // then per point "  <n>. vrstica: <name> <x> <y> <z> - <reason>", the name where the kind
  // has one, and a velocity beyond 1 m/yr as "... <vx> <vy> <vz> (hitrosti) - <reason>".
  void WriteOmittedHeading();
  void WriteOmittedPosition(InputKind kind, const OutsideTexts& texts, PointFault fault);
  void WriteOmittedVelocity(InputKind kind, const OutsideTexts& texts);
  // After the outside-domain list, only when there were such lines: an empty line, a
  // heading and "  <n>. vrstica" for each number of `listed`; when `count` is larger, the
  // number of the lines not listed.
  void WriteBadLines(const std::vector<std::uint64_t>& listed, std::uint64_t count);
  // The same for the lines whose position word is not a number, after those.
  void WriteNotNumberLines(const std::vector<std::uint64_t>& listed, std::uint64_t count);
  // After that, only when the run showed warnings: an empty line, a heading and each text
  // as " - " and its lines (the later ones indented), without their trailing blanks.
  void WriteWarnings(const std::vector<std::string>& texts);
  // Writes the summary; false if any write of the report failed.
  bool WriteSummary(const RunCounters& counters);
  bool IsOpen() const { return file_.IsOpen(); }
  bool Failed() const { return file_.Failed(); }
  // The report as a file of the run's set: flushed to the disk, put in place, or dropped.
  OutputFile& File() { return file_; }

 private:
  void EndLine();  // CR LF, then hands the line to the file
  void WriteLineList(std::string_view heading, const std::vector<std::uint64_t>& listed,
                     std::uint64_t count);
  // The frames, the time and the procedure of a run between ETRS89 and ITRS.
  void WriteTransformationHeader(const RunSettings& settings, const DeterminationTime& time);
  // The frames and the procedure of a conversion on the ETRS89 side (no time).
  void WriteConversionHeader(const RunSettings& settings);
  // "  <n>. vrstica: <name> <numbers><what> - <reason>", the name where the kind has one.
  void WriteOmittedLine(InputKind kind, const OutsideTexts& texts,
                        const std::string_view (&numbers)[3], std::string_view what,
                        PointFault fault);

  OutputFile file_;
  std::string line_;
  std::optional<OwnEpochs> ownEpochs_;
};

}  // namespace koravin
