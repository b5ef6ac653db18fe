// The pieces of a run that every file kind uses: counters, file names, count forms,
// status and messages through the host, the per-point rule and the report.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/etrs_conversion.h"
#include "engine/point_state.h"
#include "engine/transform.h"
#include "files/line_reader.h"
#include "files/number_text.h"
#include "files/output_file.h"
#include "files/position_notation.h"
#include "platform/host.h"
#include "platform/safe_file.h"
#include "run/point_batch.h"
#include "run/report.h"
#include "run/run_io.h"
#include "run/session.h"

namespace koravin {

// Slovenian forms of a count, by n modulo 100: 1 singular, 2 dual, 3 and 4 plural,
// everything else genitive plural.
enum class CountFormKind { Singular, Dual, Plural, GenitivePlural };
CountFormKind CountForm(std::uint64_t n);
std::string_view CountEnding(CountFormKind form);  // "a", "i", "e", ""

// "_ITRF2014", "_D96-17", ...: the name of the target frame and, on the ETRS89 side, of its
// form ("_D96-17_TM_SVS2010"); a conversion's geocentric target is "_D96-17_XYZ", so that it
// never takes the name of an ITRS run's output.
std::string MakeTargetSuffix(const RunSettings& settings);
// The names of a run's files: beside the input, in io's output folder, or for a stream run
// "STDOUT" and the report only when io names one.
RunFileNames MakeRunFileNames(const RunSettings& settings, std::string_view suffix,
                              const RunIo& io = {});

// The report texts of a delimited line (CSV, TXT): its name and its number words as read.
template <class Line>
OutsideTexts OutsideTextsOf(const Line& line) {
  OutsideTexts texts;
  texts.name = line.name;
  texts.x = line.x;
  texts.y = line.y;
  texts.z = line.z;
  texts.vx = line.vx;
  texts.vy = line.vy;
  texts.vz = line.vz;
  return texts;
}

// Empties `line` for the output of an input line of `inputSize` bytes, with room for all of
// it and its numbers at once (a number is at most a few hundred characters): a line of tens
// of megabytes is not grown by doubling, which holds the old and the new copy, so a run
// holds about twice its longest line.
inline void StartOutputLine(std::string& line, std::size_t inputSize) {
  line.clear();
  line.reserve(inputSize + 4096);
}

// What became of a data point (HandlePoint).
enum class PointOutcome {
  Transformed,  // written in the output's form
  Copied,       // outside the domain, written as read (the two sides have one form)
  Omitted,      // no value on the other side; not written (the two sides' forms differ)
};

// How a kind's procedure ended.
enum class KindEnd {
  Finished,     // the output is complete; the run writes the summary, puts the outputs in
                // place and shows its messages
  Refused,      // refused before anything was written; the kind showed the message and left
                // the dialog as its refusal requires
  Stopped,      // stopped after the file names were formed; the kind showed the message and
                // either dropped the outputs or put in place what it wrote
  Interrupted,  // the host asked the run to end; nothing is put in place
};

class RunContext {
 public:
  RunContext(Session& session, Host& host, const RunIo& io);

  Session& session;
  Host& host;
  const RunIo& io;
  LocalDateTime now;  // the run's date and time (report header, Bernese title line)
  RunCounters counters;
  RunFileNames names;
  std::string suffix;
  DecimalMark decimalMark = DecimalMark::Point;
  // The run's set of outputs. Each is a temporary file until the run puts them in place
  // together (CommitOutputs) or drops them (DiscardOutputs).
  Report report;
  OutputFile output;          // the transformed file
  OutputFile velocityOutput;  // CRD: the transformed velocities

  // Message boxes of the run; texts in Windows-1250.
  void ShowError(std::string_view text);    // " Napaka"
  // " Opozorilo"; the text is also kept for the report's list of warnings.
  void ShowWarning(std::string_view text);
  void ShowNotice(std::string_view text);   // " Obvestilo"
  // " Obvestilo" about no problem (where the output is), which a quiet host leaves out.
  void ShowPlainNotice(std::string_view text);

  void ShowStatus(std::string_view text);
  void ShowCheckingStatus();  // "... preverjanje ..."
  // The same while `input` is read: with how much of it is read, for a host that shows it.
  void ShowCheckingStatus(const LineReader& input);
  // CSV, TXT, XYZ: after every line, "<n> točk" when pointCount is a non-zero multiple of
  // 1000, with how much of `input` is read.
  void ShowCountIfDue(const LineReader& input);
  // A line with an unsuitable number of elements (line number from 1): badLineCount + 1,
  // and the first kMostBadLinesListed numbers are kept for the report.
  void NoteBadLine(std::uint64_t lineNumber);
  static constexpr std::size_t kMostBadLinesListed = 1000;
  const std::vector<std::uint64_t>& BadLines() const { return badLines_; }
  // Whether a point line's three position words can be read in the input's form: always
  // geocentric (the tolerant number rule), in the geographic and D96/TM forms only when
  // each is wholly a number (IsWholeNumber), since a prefix such as the degrees of
  // 46°02'53" would be a point kilometres away. Otherwise the line is noted
  // (notNumberLineCount + 1, its number kept for the report as above) and false.
  bool PositionWordsAreNumbers(std::string_view x, std::string_view y, std::string_view z,
                               std::uint64_t lineNumber);
  const std::vector<std::uint64_t>& NotNumberLines() const { return notNumberLines_; }
  // The texts of the warnings shown so far, in order.
  const std::vector<std::string>& Warnings() const { return warnings_; }
  // inputKind to None, status emptied, file field back to the prompt.
  void ResetFileChoice();

  // Checks and opens the input (inputPath), a regular file only. If it is missing:
  // "Datoteka <name> ni bila najdena!   "; not a regular file (folder, pipe, device):
  // "Datoteka <name> ni navadna datoteka!   "; not readable: the cannot-read message;
  // then ResetFileChoice, false. A stream run's input is always open.
  bool OpenInput(LineReader& input);
  // The message for an input file (`state` not Regular) that cannot be used.
  std::string InputRefusal(InputFileState state, std::string_view displayName) const;
  // The end of a check pass: a file is closed (the main pass opens it again); a stream
  // stays open, the lines it has read kept for the main pass.
  void EndCheckPass(LineReader& input);
  // False when the run writes no report (a stream run without a report file).
  bool HasReport() const { return !names.reportPath.empty(); }
  // Notes an input of the run (the input file, a CRD's VEL file) as it is when first read:
  // no output may replace it, and it must stay so until the set is put in place. Standard
  // input is noted by OpenInput when it is a file.
  void NoteInput(const std::string& path, std::string_view displayName);
  // Forms RunFileNames; a pipe run's report goes where its links lead, a device there
  // written to directly. False (message shown, nothing written) when an output would
  // replace an input of the run, the same file under any name ("Datoteka <output> bi
  // nadomestila vhodno datoteko <input>!   "), or when the outputs' folder cannot be
  // locked: "Mape izhodnih datotek ni bilo mogoče zakleniti; ..." (a run never puts its set
  // in place unlocked).
  bool FormFileNames();
  // Starts the report and writes its header; if it cannot: the cannot-write message, false.
  // True at once for a run without a report.
  bool StartReport();
  // Starts an output; if it cannot: the cannot-write message, false.
  bool CreateOutput(OutputFile& file, const std::string& path, std::string_view displayName);
  // Asked once per input line: true while the run goes on, false once the host has asked
  // it to end or a write of any output has failed (the first failure stops the reading).
  bool KeepGoing();
  // The start of a single-output kind's main pass: the report with its header, the input
  // opened again from its start (a stream: back to the lines kept), the output created
  // (a stream run: the output stream). False (message shown) if any fails.
  bool StartMainPass(LineReader& input);
  // The end of a main pass: an interruption ends the run as interrupted, a failed write
  // with the cannot-write message, a failed read of the input with the cannot-read message
  // (the outputs dropped); otherwise the input is closed and the outputs are finished.
  KindEnd FinishMainPass(LineReader& input);
  // The input found otherwise on its second reading than on its first (edited in place
  // meanwhile): every output dropped, "Datoteka <input> se je med transformacijo
  // spremenila; ..." (" Napaka"), the run stopped.
  KindEnd InputChanged();
  // A read of the input that failed before the main pass: interrupted when the host asks
  // to end (a signal cuts a read of a pipe short), otherwise the cannot-read message.
  KindEnd ReadFailure();
  // Puts the set in place: flushes every started output and the report to the disk, takes
  // the folder's lock (waiting at most io.lockWait for another run, status "... čakanje na
  // drugo transformacijo ..."), makes sure that every input is still as it was when first
  // read ("Datoteka <input> se je med transformacijo spremenila; ..." otherwise) and that
  // no output replaces one, then renames them all. Until the first rename the run can
  // still end as interrupted or failed, its outputs dropped and the previous set whole;
  // from the first rename on it is no longer interrupted and puts the whole set in place.
  enum class Commit { Done, Failed, Interrupted };
  Commit CommitOutputs();
  // Removes the temporary files of every output and the report and releases the lock;
  // the previous files under the outputs' names stay as they were.
  void DiscardOutputs();
  // "Datoteke <name> ni bilo mogoče zapisati!   " (" Napaka"). Every output is dropped
  // first: a run that cannot write puts nothing in place.
  void ShowCannotWrite(std::string_view displayName);
  // "Datoteke <name> ni bilo mogoče prebrati!   " (" Napaka"). Every output is dropped
  // first, as above.
  void ShowCannotRead(std::string_view displayName);
  // How a kind ends when a step of it failed: interrupted, or stopped with its message.
  KindEnd StopEnd() const { return interrupted_ ? KindEnd::Interrupted : KindEnd::Stopped; }

  // The per-line rule for a data point. Tests the position and, when `testVelocities`,
  // the velocities; both pass: the point is replaced by its transformation (Transformed).
  // The position is read and written in the run's forms; a point without a value on the
  // other side (outside the domain, SVS2010 outside the grid, D96/TM beyond its zone, an
  // implausible velocity) keeps its values, and the report gets the heading of its list
  // (first time) and a line per failed check. Where the two sides have one form it is
  // copied (Copied, outsideCount + 1); where they differ a copy would put numbers of one
  // form among those of the other, so it is left out (Omitted, omittedCount + 1, listed
  // by line number and reason). pointCount + 1 in every case.
  PointOutcome HandlePoint(PointState& point, bool testVelocities, const OutsideTexts& texts) {
    return HandlePointAt(point, testVelocities, texts, session.time.epoch);
  }
  // The same for a point whose time of determination is its own `epoch` (decimal year),
  // and whose velocities come from `velocitySource` (the run's where none is given).
  PointOutcome HandlePointAt(PointState& point, bool testVelocities, const OutsideTexts& texts,
                             double epoch,
                             std::optional<VelocitySource> velocitySource = std::nullopt);
  // The same rule for the points of a main pass gathered in `batch`, of the run's epoch and
  // velocities: QueuePoint counts a point (pointCount + 1, so that the counts shown while
  // reading are HandlePoint's) and adds it; HandlePoints then replaces every point of the
  // batch as HandlePoint would, one after the other, and gives their outcomes in order,
  // the report's lines in the same order; the chain takes the points in blocks. The caller
  // writes their output lines and empties the batch.
  void QueuePoint(PointBatch& batch, const PointState& point, const PointBatch::Words& words,
                  std::uint64_t lineNumber, std::string_view text);
  void HandlePoints(PointBatch& batch, bool testVelocities, std::vector<PointOutcome>& outcomes);
  // The chain's request for a point of this run at `epoch`, its velocities from
  // `velocitySource` (the run's where none is given).
  TransformRequest Request(double epoch,
                           std::optional<VelocitySource> velocitySource = std::nullopt) const;
  // The points left out so far, the first kMostBadLinesListed of them: line number and
  // reason (for a stream run without a report, whose messages name them).
  struct OmittedPoint {
    std::uint64_t lineNumber = 0;
    PointFault fault = PointFault::None;
  };
  const std::vector<OmittedPoint>& OmittedPoints() const { return omittedPoints_; }
  // How a point's position is written once HandlePoint has said what became of it: in the
  // output's form, or as read in the input's form; with the run's decimal mark.
  PositionNotation Notation(PointOutcome outcome) const {
    return PositionNotation::Of(outcome == PointOutcome::Transformed ? outputForm_ : inputForm_,
                                decimalMark);
  }
  // The form of the positions written: the ETRS89 form from ITRS, geocentric to ITRS.
  EtrsForm OutputForm() const { return outputForm_; }

 private:
  // Takes the lock of the outputs' folder for the renames; false (outputs dropped, message
  // shown unless interrupted) when it cannot be had.
  bool LockFolder();
  // The refusal of an output that would replace an input; empty when none would.
  std::string OutputReplacingAnInput() const;
  // The message for an input that changed since it was noted; empty when none did.
  std::string ChangedInput() const;
  // The outputs in the order they are put in place; the report last.
  std::array<OutputFile*, 3> Outputs() { return {&output, &velocityOutput, &report.File()}; }
  // The display name of the first output whose writing failed, if any.
  const std::string* FailedOutputName() const;

  void ShowReadProgress(const LineReader& input);
  // A point of a conversion between ETRS89 realizations or forms, replaced when it passes.
  PointChecks ConvertPoint(PointState& point, bool testVelocities) const;
  // What becomes of a point that was checked (and replaced when it passed): the report's
  // lines of a point that failed, and the counts.
  PointOutcome OutcomeOf(const PointChecks& checks, const OutsideTexts& texts);

  // The forms of the positions read and written: the settings' ETRS89 form on the ETRS89
  // side, geocentric on the ITRS side; a conversion's two ETRS89 sides.
  EtrsForm inputForm_;
  EtrsForm outputForm_;
  EtrsFrame conversionFrom_;
  EtrsFrame conversionTo_;
  std::vector<OmittedPoint> omittedPoints_;
  std::vector<PointChecks> batchChecks_;  // HandlePoints', its room kept
  struct NotedInput {
    std::string path;             // empty: standard input
    std::string name;             // its display name
    FileStamp stamp;
  };
  std::vector<NotedInput> inputs_;
  bool reportToDevice_ = false;  // a pipe run's report written directly to a device
  std::vector<std::uint64_t> badLines_;
  std::vector<std::uint64_t> notNumberLines_;
  std::vector<std::string> warnings_;
  // The folder of the outputs (of a pipe run's report), opened when the names are formed.
  Folder folder_;
  FolderLock lock_;
  bool interrupted_ = false;
};

// The procedures of the file kinds: the run's steps 6 to 16 for each.
KindEnd ProcessCsvFile(RunContext& context);
KindEnd ProcessTxtFile(RunContext& context);
KindEnd ProcessXyzFile(RunContext& context);
KindEnd ProcessCrdFile(RunContext& context);
KindEnd ProcessSinexFile(RunContext& context);

}  // namespace koravin
