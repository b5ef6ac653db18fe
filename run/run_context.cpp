/*
 * Carries the steps that the file kinds' procedures share, from opening the input to putting the
 * outputs in place. A run opens and notes its input, forms the file names, starts the report and
 * the output, sends its points singly or in batches through the chain, and closes the main pass
 * before CommitOutputs. The names have to be formed before an output file is created, since that
 * step also opens the folder the files go to. Failures drop the whole set through DiscardOutputs,
 * while interrupted_ remembers that the host asked to end, so that such an end shows no error.
 * Files are reached by their paths, and messages name them by their display names.
 */
#include "run/run_context.h"

#include <algorithm>
#include <charconv>

#include "engine/transform.h"
#include "platform/file_path.h"
#include "platform/text_encoding.h"
#include "run/file_choice.h"

namespace koravin {

// The last two digits decide, not the last one: 101 is singular like 1, but 11 and 21 take the
// genitive plural, as does 0.
CountFormKind CountForm(std::uint64_t n) {
  switch (n % 100) {
    case 1:
      return CountFormKind::Singular;
    case 2:
      return CountFormKind::Dual;
    case 3:
    case 4:
      return CountFormKind::Plural;
    default:
      return CountFormKind::GenitivePlural;
  }
}

std::string_view CountEnding(CountFormKind form) {
  switch (form) {
    case CountFormKind::Singular:
      return "a";
    case CountFormKind::Dual:
      return "i";
    case CountFormKind::Plural:
      return "e";
    // Leaves the switch for the empty ending below.
    case CountFormKind::GenitivePlural:
      break;
  }
  return "";
}

// A conversion is tested along with the direction because its target is an ETRS89 side whatever
// the direction says. For example, a conversion to D17 in geographic form with SVS2010 heights
// gives "_D17_GEO_SVS2010", and a run to ITRS gives "_" and the name of its realization.
std::string MakeTargetSuffix(const RunSettings& settings) {
  if (settings.direction == Direction::ItrsToEtrs || settings.IsEtrsConversion()) {
    const bool conversion = settings.IsEtrsConversion();
    const EtrsRealization etrs =
        conversion ? settings.targetEtrsRealization : settings.etrsRealization;
    std::string suffix = etrs == EtrsRealization::D96_17 ? "_D96-17" : "_D17";
    // Another form of the same points gets a name of its own, never a geocentric output's;
    // nor does a conversion's geocentric output, whose points came from another ETRS89
    // realization or form.
    const EtrsForm form = conversion ? settings.targetEtrsForm : settings.etrsForm;
    // A geocentric output from ITRS gets no form part, so its name stays plain "_D96-17" or
    // "_D17".
    if (form.IsGeocentric() && conversion) suffix += "_XYZ";
    if (form.coordinates == EtrsCoordinates::Geographic) suffix += "_GEO";
    if (form.coordinates == EtrsCoordinates::Tm) suffix += "_TM";
    // The height setting counts only beside geographic or TM coordinates; a geocentric form has no
    // separate height to name.
    if (!form.IsGeocentric() && form.height == EtrsHeight::Svs2010) suffix += "_SVS2010";
    return suffix;
  }
  std::string suffix = "_";
  suffix += ItrsName(settings.itrsRealization);
  return suffix;
}

namespace {

// Everything but the last `n` characters (the dot and the three letters of the extension).
std::string WithoutLast(const std::string& text, std::size_t n) {
  // The size is compared first because the subtraction is unsigned and would wrap: with n = 4,
  // "a.csv" gives "a", and a text of four characters or fewer gives an empty one.
  return text.substr(0, text.size() > n ? text.size() - n : 0);
}

// `lower` has to be a lowercase ASCII letter, since its capital is found by subtracting 32: 't'
// (116) also accepts 'T' (84). An empty text matches nothing.
bool LastIs(const std::string& text, char lower) {
  return !text.empty() && (text.back() == lower || text.back() == lower - ('a' - 'A'));
}

}  // namespace

// Paths and display names are built side by side from the same suffix. With the input "a.csv", the
// suffix "_D17" and the output folder "out", the output path is "out/a_D17.csv", while the display
// name takes its base from inputName and its extension in capitals. The folder never enters a
// display name.
RunFileNames MakeRunFileNames(const RunSettings& settings, std::string_view suffix,
                              const RunIo& io) {
  std::string inputBase = WithoutLast(settings.inputPath, 4);  // the path without extension
  if (!io.outputFolder.empty()) {
    std::string inFolder = io.outputFolder;
    // A separator is added only when the folder does not end in one already; the folder is known
    // not to be empty here, which back() requires.
    if (FolderSeparators().find(inFolder.back()) == std::string_view::npos) inFolder += '/';
    inFolder += FileNamePart(inputBase);
    inputBase = std::move(inFolder);
  }
  const std::string basePath = inputBase + std::string(suffix);
  const std::string baseName = WithoutLast(settings.inputName, 4) + std::string(suffix);

  std::string extension;  // on disk
  switch (settings.inputKind) {
    case InputKind::Csv:
      extension = ".csv";
      break;
    case InputKind::Txt:
      // One kind covers two extensions, so the last letter of the input path tells them apart:
      // "a.TXT" gives ".txt", and a path ending in another letter gives ".prn".
      extension = LastIs(settings.inputPath, 't') ? ".txt" : ".prn";
      break;
    case InputKind::Xyz:
      // The same choice by last letter: 'z' or 'Z' gives ".xyz", another letter ".asc".
      extension = LastIs(settings.inputPath, 'z') ? ".xyz" : ".asc";
      break;
    case InputKind::Crd:
      extension = ".CRD";
      break;
    case InputKind::Sinex:
      extension = ".SNX";
      break;
    case InputKind::None:
      break;
  }
  std::string displayExtension = extension;
  for (char& c : displayExtension) {
    // Changes ASCII letters alone, without the locale; the dot and the extensions already in
    // capitals pass through as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }

  RunFileNames names;
  names.outputPath = basePath + extension;
  names.outputName = baseName + displayExtension;
  names.reportPath = basePath + ".rep";
  names.reportName = baseName + ".rep";
  if (settings.inputKind == InputKind::Crd) {
    // Taken from the input path itself and not from inputBase, because the velocities are read
    // beside the input even when the outputs go to another folder.
    names.velocityInputPath = WithoutLast(settings.inputPath, 4) + ".VEL";
    names.velocityInputName = WithoutLast(settings.inputName, 4) + ".VEL";
    names.velocityOutputPath = basePath + ".VEL";
    names.velocityOutputName = baseName + ".VEL";
  }
  if (io.IsStream()) {
    // An empty path means that there is no such file: OutputReplacingAnInput passes over it, and
    // an empty report path makes HasReport false.
    names.outputPath.clear();
    names.outputName = kStreamOutputName;
    names.reportPath = io.reportPath;
    names.reportName = io.reportPath.empty() ? std::string()
                                             : DisplayName(FileNamePart(io.reportPath));
  }
  return names;
}

// Keeps references to the session, the host and the io, so all three must outlive the context. The
// forms are worked out here once; a later change of the form or direction settings would not reach
// inputForm_ and outputForm_.
RunContext::RunContext(Session& session_, Host& host_, const RunIo& io_)
    : session(session_), host(host_), io(io_), now(host_.Now()) {
  const RunSettings& settings = session.settings;
  // A conversion has an ETRS89 form on both sides. Otherwise one side alone takes the settings'
  // form, chosen by the direction, and the other keeps its default.
  if (settings.IsEtrsConversion()) {
    conversionFrom_ = {settings.etrsRealization, settings.etrsForm};
    conversionTo_ = {settings.targetEtrsRealization, settings.targetEtrsForm};
    inputForm_ = settings.etrsForm;
    outputForm_ = settings.targetEtrsForm;
    return;
  }
  (settings.direction == Direction::ItrsToEtrs ? outputForm_ : inputForm_) = settings.etrsForm;
}

void RunContext::ShowError(std::string_view text) {
  host.ShowMessage(" Napaka", text, MessageIcon::Error);
}

void RunContext::ShowWarning(std::string_view text) {
  // Kept before the message is shown, and as a copy, because the report lists it long after the
  // caller's text may be gone.
  warnings_.emplace_back(text);
  host.ShowMessage(" Opozorilo", text, MessageIcon::Warning);
}

void RunContext::ShowNotice(std::string_view text) {
  host.ShowMessage(" Obvestilo", text, MessageIcon::Information);
}

void RunContext::ShowPlainNotice(std::string_view text) {
  host.ShowPlainNotice(" Obvestilo", text);
}

void RunContext::ShowStatus(std::string_view text) { host.ShowStatus(text); }

void RunContext::ShowCheckingStatus() { ShowStatus("... preverjanje ..."); }

void RunContext::ShowCheckingStatus(const LineReader& input) {
  ShowCheckingStatus();
  ShowReadProgress(input);
}

void RunContext::ShowReadProgress(const LineReader& input) {
  const std::uint64_t size = input.Size();
  // The return also keeps a size of zero, such as an empty file's, out of the divisions below.
  if (size == 0) return;  // a stream: its size is unknown
  const std::uint64_t read = std::min(input.BytesRead(), size);  // a file may grow meanwhile
  // read * 100 cannot overflow below 2^57 bytes; the division first beyond that.
  const std::uint64_t percent = size < (std::uint64_t{1} << 57) ? read * 100 / size
                                                                  : read / (size / 100);
  host.ShowReadProgress(static_cast<int>(std::min<std::uint64_t>(percent, 100)));
}

void RunContext::ShowCountIfDue(const LineReader& input) {
  const std::uint32_t n = counters.pointCount;
  // Zero needs its own test, as 0 is a multiple of 1000 too. A line that adds no point while the
  // count stands at 1000 shows the same status again.
  if (n == 0 || n % 1000 != 0) return;
  // A 32-bit count has at most 10 digits, so the conversion always fits and its error code needs
  // no look.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, n);
  std::string text(digits, result.ptr);
  text += KORAVIN_TEXT(" točk");
  ShowStatus(text);
  ShowReadProgress(input);
}

// The count goes on when the list is full: 1500 bad lines give a count of 1500 and the first 1000
// line numbers. This bounds the memory that a wholly unsuitable file can take.
void RunContext::NoteBadLine(std::uint64_t lineNumber) {
  ++counters.badLineCount;
  if (badLines_.size() < kMostBadLinesListed) badLines_.push_back(lineNumber);
}

bool RunContext::PositionWordsAreNumbers(std::string_view x, std::string_view y,
                                         std::string_view z, std::uint64_t lineNumber) {
  // In the geocentric form the words are not examined at all; in the others a single unsuitable
  // word is enough to refuse the line.
  if (inputForm_.IsGeocentric() || (IsWholeNumber(x) && IsWholeNumber(y) && IsWholeNumber(z))) {
    return true;
  }
  ++counters.notNumberLineCount;
  if (notNumberLines_.size() < kMostBadLinesListed) notNumberLines_.push_back(lineNumber);
  return false;
}

// Changes the caller's session, which the context holds by reference, so the choice stays reset
// after the run. The input path is left as it was.
void RunContext::ResetFileChoice() {
  session.settings.inputKind = InputKind::None;
  host.ShowStatus("");
  host.ShowFileName(FileChoicePrompt());
}

bool RunContext::OpenInput(LineReader& input) {
  if (io.IsStream()) {
    input.OpenStream(io.input);
    // A run that waits for more of its stream still hears a signal.
    input.SetInterruption([this] { return host.Interrupted(); });
    // The entry's empty path is the sign by which ChangedInput knows to take the new stamp from
    // the stream and not from a path.
    if (const std::optional<FileStamp> stamp = StampOf(io.input)) {  // `- <file`
      inputs_.push_back({std::string(), std::string(kStreamInputName), *stamp});
    }
    return true;
  }
  const InputFileState state = CheckInputFile(session.settings.inputPath);
  // Opening can still fail after a good check, so both must succeed before the input is noted.
  if (state == InputFileState::Regular && input.Open(session.settings.inputPath)) {
    NoteInput(session.settings.inputPath, session.settings.inputName);
    return true;
  }
  // A regular file that went away or changed its nature since the check is missing.
  ShowError(InputRefusal(state == InputFileState::Regular ? InputFileState::Missing : state,
                         session.settings.inputName));
  ResetFileChoice();
  return false;
}

void RunContext::EndCheckPass(LineReader& input) {
  if (!io.IsStream()) input.Close();
}

std::string RunContext::InputRefusal(InputFileState state, std::string_view displayName) const {
  switch (state) {
    case InputFileState::NotRegular:
      return "Datoteka " + std::string(displayName) + " ni navadna datoteka!   ";
    case InputFileState::Unreadable:
      return "Datoteke " + std::string(displayName) +
             KORAVIN_TEXT(" ni bilo mogoče prebrati!   ");
    default:
      return "Datoteka " + std::string(displayName) + " ni bila najdena!   ";
  }
}

namespace {

// The folder of the outputs cannot be locked.
const std::string& CannotLockText() {
  return KORAVIN_TEXT(
      "Mape izhodnih datotek ni bilo mogoče zakleniti; izhodne datoteke niso bile "
      "spremenjene!   ");
}

}  // namespace

// Must be called before FormFileNames for an input to be protected there, because the test for
// replaced inputs knows only the noted ones.
void RunContext::NoteInput(const std::string& path, std::string_view displayName) {
  if (const std::optional<FileStamp> stamp = StampOf(path)) {
    inputs_.push_back({path, std::string(displayName), *stamp});
  }
}

// Files are compared by their stamps and not by their names, so an input is recognised under
// another path too. It runs twice: before any output is created, and again under the lock, when
// the folder may hold other files than before.
std::string RunContext::OutputReplacingAnInput() const {
  const std::pair<const std::string*, const std::string*> outputs[] = {
      {&names.outputPath, &names.outputName},
      {&names.velocityOutputPath, &names.velocityOutputName},
      {&names.reportPath, &names.reportName}};
  for (const auto& [path, name] : outputs) {
    // A path is empty for velocities outside a CRD run and for a stream's output. A report sent to
    // a device is written to directly and replaces no file.
    if (path->empty() || (path == &names.reportPath && reportToDevice_)) continue;
    // The name itself: a link there is replaced, not what it leads to; in the folder the
    // run writes to, wherever it stands now.
    const std::optional<FileStamp> there =
        folder_.IsOpen() ? folder_.StampOf(*path) : StampOf(*path, false);
    // Nothing stands under this name yet, so there is nothing to replace.
    if (!there) continue;
    for (const NotedInput& input : inputs_) {
      if (there->SameFile(input.stamp)) {
        return "Datoteka " + *name + " bi nadomestila vhodno datoteko " + input.name + "!   ";
      }
    }
  }
  return {};
}

namespace {

std::string ChangedText(std::string_view name) {
  return "Datoteka " + std::string(name) +
         " se je med transformacijo spremenila; izhodne datoteke niso bile spremenjene!   ";
}

}  // namespace

std::string RunContext::ChangedInput() const {
  for (const NotedInput& input : inputs_) {
    const std::optional<FileStamp> now =
        input.path.empty() ? StampOf(io.input) : StampOf(input.path);
    // An input that can no longer be stamped, such as a removed one, counts as changed. The whole
    // stamp has to match here, where the replacing test asks only whether it is the same file.
    if (!now || !(*now == input.stamp)) return ChangedText(input.name);
  }
  return {};
}

KindEnd RunContext::InputChanged() {
  DiscardOutputs();
  ShowError(ChangedText(session.settings.inputName));
  return KindEnd::Stopped;
}

// The kind must have set `suffix` by now. The report's target is resolved before the replacing
// test, which needs both the path it leads to and reportToDevice_.
bool RunContext::FormFileNames() {
  names = MakeRunFileNames(session.settings, suffix, io);
  if (io.IsStream() && HasReport()) {
    // A report the user names goes where a shell's redirection would put it.
    const NamedTarget target = ResolveNamedTarget(names.reportPath);
    // Only the path follows the links; messages go on using the name the user gave.
    names.reportPath = target.path;
    reportToDevice_ = target.device;
  }
  if (const std::string refusal = OutputReplacingAnInput(); !refusal.empty()) {
    ShowError(refusal);
    return false;
  }
  // Every file a run writes lies in one folder, opened once: the run creates, renames and
  // removes its files there even when it is moved meanwhile, and its lock keeps the sets of
  // two runs apart. A folder that cannot be locked is refused now rather than after the
  // work; a missing one fails the first output's creation.
  if (io.IsStream() && (!HasReport() || reportToDevice_)) return true;
  if (folder_.Open(FolderOf(io.IsStream() ? names.reportPath : names.outputPath)) !=
      Folder::OpenResult::Unreadable) {
    return true;
  }
  ShowError(CannotLockText());
  return false;
}

bool RunContext::StartReport() {
  if (!HasReport()) return true;
  if (report.WriteReportHeader(session.settings, session.time, names, now, reportToDevice_,
                               &folder_)) {
    return true;
  }
  // Asked before the failure is reported, so that a signal does not end in a cannot-write message.
  if (host.Interrupted()) {  // a signal while a FIFO waited for its reader
    interrupted_ = true;
    DiscardOutputs();
    return false;
  }
  ShowCannotWrite(names.reportName);
  return false;
}

// A file is created in folder_, so FormFileNames has to come first. A stream run attaches the
// stream it was given and uses no path.
bool RunContext::CreateOutput(OutputFile& file, const std::string& path,
                              std::string_view displayName) {
  if (io.IsStream()) {
    file.AttachStream(io.output);
    return true;
  }
  if (file.Create(folder_, path)) return true;
  ShowCannotWrite(displayName);
  return false;
}

// An interruption is stored, so that StopEnd and FinishMainPass still know of it later. A failed
// write is left unreported here: it ends the reading, and FinishMainPass shows the message.
bool RunContext::KeepGoing() {
  if (host.Interrupted()) {
    interrupted_ = true;
    return false;
  }
  return !output.Failed() && !velocityOutput.Failed() && !report.Failed();
}

// False can mean an interruption or a failure already shown; StopEnd tells the caller which. The
// report comes first and the output last, so an input that cannot be read again is found before
// the output is created.
bool RunContext::StartMainPass(LineReader& input) {
  if (!KeepGoing()) return false;  // interrupted during the pre-pass
  if (!StartReport()) return false;
  if (io.IsStream() ? !input.Rewind() : !input.Open(session.settings.inputPath)) {
    ShowCannotRead(session.settings.inputName);
    return false;
  }
  return CreateOutput(output, names.outputPath, names.outputName);
}

// Points into `names`, so the result holds only until the names are formed again. Null means that
// no write has failed. When several have, the first in the order of Outputs() is named.
const std::string* RunContext::FailedOutputName() const {
  if (output.Failed()) return &names.outputName;
  if (velocityOutput.Failed()) return &names.velocityOutputName;
  if (report.Failed()) return &names.reportName;
  return nullptr;
}

KindEnd RunContext::FinishMainPass(LineReader& input) {
  // Taken before the close, so that the answer does not depend on the state that closing leaves
  // behind.
  const bool readFailed = input.Failed();
  input.Close();
  // A signal that cut a read or a write short is an interruption, not a failure.
  if (interrupted_ || host.Interrupted()) {
    interrupted_ = true;
    return KindEnd::Interrupted;
  }
  // A failed write goes before a failed read, so one message at most is shown.
  if (const std::string* name = FailedOutputName()) {
    ShowCannotWrite(*name);
    return KindEnd::Stopped;
  }
  if (readFailed) {
    ShowCannotRead(session.settings.inputName);
    return KindEnd::Stopped;
  }
  return KindEnd::Finished;
}

// Drops the outputs in both cases, directly or through ShowCannotRead.
KindEnd RunContext::ReadFailure() {
  if (host.Interrupted()) {
    interrupted_ = true;
    DiscardOutputs();
    return KindEnd::Interrupted;
  }
  ShowCannotRead(session.settings.inputName);
  return KindEnd::Stopped;
}

// The lock has to be free for the wait to end, so the host is asked during it as well. Every
// result but Locked drops the outputs, and only an interruption shows no message, which is how
// CommitOutputs can tell the two apart by interrupted_.
bool RunContext::LockFolder() {
  const FolderLock::Result result = lock_.Acquire(
      folder_, io.lockWait,
      [this] { host.ShowWaiting(KORAVIN_TEXT("... čakanje na drugo transformacijo ...")); },
      [this] { return host.Interrupted(); });
  switch (result) {
    case FolderLock::Result::Locked:
      return true;
    case FolderLock::Result::Interrupted:
      interrupted_ = true;
      DiscardOutputs();
      return false;
    // The wait is rounded up to whole seconds: 1500 gives (1500 + 999) / 1000 = 2, while 2000
    // stays 2.
    case FolderLock::Result::TimedOut: {
      DiscardOutputs();
      // Whole seconds, as --wait gives them.
      const auto seconds = (io.lockWait.count() + 999) / 1000;
      std::string text = KORAVIN_TEXT("Druga transformacija v isti mapi se ni končala v ");
      text += std::to_string(seconds);
      text += " s; izhodne datoteke niso bile spremenjene!   ";
      ShowError(text);
      return false;
    }
    case FolderLock::Result::Unavailable:
      break;
  }
  DiscardOutputs();
  ShowError(CannotLockText());
  return false;
}

// The order matters: flush everything, ask the host a last time, take the lock, check the inputs
// again, rename, release. The checks made under the lock hold for the renames, as another run that
// respects the lock cannot put its set in place between them.
RunContext::Commit RunContext::CommitOutputs() {
  // All are on the disk before the first takes its name, so that a failure leaves the
  // previous set whole rather than half replaced.
  bool renames = false;
  for (OutputFile* file : Outputs()) {
    // Outputs that this run did not start, such as the velocities of a kind without them, are
    // passed over.
    if (!file->IsOpen()) continue;
    if (!file->Finish()) {
      if (host.Interrupted()) {  // a closed pipe (SIGPIPE), or a signal during the flush
        interrupted_ = true;
        DiscardOutputs();
        return Commit::Interrupted;
      }
      ShowCannotWrite(*FailedOutputName());
      return Commit::Failed;
    }
    // Stays true once one file is to take a name by replacing. Without any, as when the output is
    // only streamed, there is nothing to lock for.
    renames = renames || file->Replaces();
  }
  // The last moment to stop: the previous set is still whole.
  if (host.Interrupted()) {
    interrupted_ = true;
    DiscardOutputs();
    return Commit::Interrupted;
  }
  // LockFolder has already dropped the outputs and shown its message, so only the result is passed
  // on.
  if (renames && !LockFolder()) return interrupted_ ? Commit::Interrupted : Commit::Failed;
  // Under the lock, the inputs as they were read and spared by the outputs.
  std::string refusal = ChangedInput();
  // Runs only when no input has changed, so a single refusal is shown.
  if (refusal.empty()) refusal = OutputReplacingAnInput();
  if (!refusal.empty()) {
    // Dropping first also releases the lock, so another run need not wait while this message is on
    // the screen.
    DiscardOutputs();
    ShowError(refusal);
    return Commit::Failed;
  }
  // No return from here: the set takes its names whatever the host says meanwhile, all of
  // it or, should a name refuse it, none of it.
  const std::array<OutputFile*, 3> outputs = Outputs();
  if (!OutputFile::CommitTogether(outputs.data(), outputs.size())) {
    const std::string* failed = FailedOutputName();
    // The commit can fail without any file being marked as failed; the main output is named then,
    // as a null pointer must not be followed.
    ShowCannotWrite(failed != nullptr ? *failed : names.outputName);
    return Commit::Failed;
  }
  // Held until every file has its name, so that another run cannot mix its set with this one.
  lock_.Release();
  return Commit::Done;
}

// Reached from early failures too, before some files are created or the lock is taken, and
// possibly more than once in a run. Discard and Release therefore have to accept a file or lock
// that was never used.
void RunContext::DiscardOutputs() {
  for (OutputFile* file : Outputs()) file->Discard();
  lock_.Release();
}

void RunContext::ShowCannotWrite(std::string_view displayName) {
  DiscardOutputs();
  std::string text = "Datoteke ";
  text += displayName;
  text += KORAVIN_TEXT(" ni bilo mogoče zapisati!   ");
  ShowError(text);
}

void RunContext::ShowCannotRead(std::string_view displayName) {
  DiscardOutputs();
  ShowError(InputRefusal(InputFileState::Unreadable, displayName));
}

// The epoch is a parameter because points may have times of their own; HandlePoints passes the
// run's. The reference epoch is the same for every realization.
TransformRequest RunContext::Request(double epoch,
                                     std::optional<VelocitySource> velocitySource) const {
  const RunSettings& settings = session.settings;
  TransformRequest request;
  request.etrs = settings.etrsRealization;
  request.itrs = settings.itrsRealization;
  request.direction = settings.direction;
  request.referenceEpoch = D17Epoch;
  request.epoch = epoch;
  request.velocitySource = velocitySource.value_or(settings.velocitySource);
  return request;
}

// The point is counted before it is checked, so failed points are in pointCount too. It is
// replaced in place, which is why the report's words come separately in `texts`. In a conversion
// the epoch and the velocity source have no effect.
PointOutcome RunContext::HandlePointAt(PointState& point, bool testVelocities,
                                       const OutsideTexts& texts, double epoch,
                                       std::optional<VelocitySource> velocitySource) {
  ++counters.pointCount;
  const PointChecks checks =
      session.settings.IsEtrsConversion()
          ? ConvertPoint(point, testVelocities)
          : TransformPointInForms(Request(epoch, velocitySource), inputForm_, outputForm_,
                                  testVelocities, point);
  return OutcomeOf(checks, texts);
}

void RunContext::QueuePoint(PointBatch& batch, const PointState& point,
                            const PointBatch::Words& words, std::uint64_t lineNumber,
                            std::string_view text) {
  // Counted here and not again in HandlePoints, so a queued point must not go through
  // HandlePointAt as well.
  ++counters.pointCount;
  batch.Add(point, words, lineNumber, text);
}

// All points are computed first and judged afterwards in input order, which keeps the report's
// lines and counts as they would be one by one. `outcomes` is resized to the batch, so a caller
// can use one vector again and again.
void RunContext::HandlePoints(PointBatch& batch, bool testVelocities,
                              std::vector<PointOutcome>& outcomes) {
  const std::span<PointState> points = batch.Points();
  batchChecks_.resize(points.size());
  if (session.settings.IsEtrsConversion()) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      batchChecks_[i] = ConvertPoint(points[i], testVelocities);
    }
  } else {
    TransformPointsInForms(Request(session.time.epoch), inputForm_, outputForm_, testVelocities,
                           points, batchChecks_);
  }
  outcomes.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The report's words are fetched only for a point that failed, which spares that work for the
    // others.
    outcomes[i] = batchChecks_[i].Passed() ? PointOutcome::Transformed
                                           : OutcomeOf(batchChecks_[i], batch.TextsOf(i));
  }
}

PointChecks RunContext::ConvertPoint(PointState& point, bool testVelocities) const {
  // No time and no velocities take part: the velocities are tested for the report only.
  PointChecks checks;
  // Velocities that are not to be tested count as plausible, so they cannot fail the point.
  checks.velocityPlausible = !testVelocities || IsVelocityPlausible(point);
  // The conversion works on a copy, so a point that fails either check keeps the values it was
  // read with.
  FormNumbers numbers{point.X, point.Y, point.Z};
  checks.positionFault = ConvertEtrsPosition(conversionFrom_, conversionTo_, numbers);
  checks.positionInside = checks.positionFault == PointFault::None;
  if (checks.Passed()) {
    point.X = numbers[0];
    point.Y = numbers[1];
    point.Z = numbers[2];
  }
  return checks;
}

// A point counts once even when both checks fail, though it then gets two report lines. For
// example, a first omitted point with a bad position and a bad velocity writes the heading, both
// lines, and raises omittedCount to 1.
PointOutcome RunContext::OutcomeOf(const PointChecks& checks, const OutsideTexts& texts) {
  if (checks.Passed()) return PointOutcome::Transformed;

  const InputKind kind = session.settings.inputKind;
  // With equal forms the unchanged numbers still fit the output, as in a conversion between
  // realizations that are both geocentric. With different forms the point has to be left out.
  if (inputForm_ == outputForm_) {
    // Tested before the count is raised; after it the heading would never be written.
    if (counters.outsideCount == 0) report.WriteOutsideHeading(kind);
    ++counters.outsideCount;
    if (!checks.positionInside) report.WriteOutsidePosition(kind, texts);
    if (!checks.velocityPlausible) report.WriteOutsideVelocity(kind, texts);
    return PointOutcome::Copied;
  }
  if (counters.omittedCount == 0) report.WriteOmittedHeading();
  ++counters.omittedCount;
  if (!checks.positionInside) report.WriteOmittedPosition(kind, texts, checks.positionFault);
  if (!checks.velocityPlausible) report.WriteOmittedVelocity(kind, texts);
  if (omittedPoints_.size() < kMostBadLinesListed) {
    // A position fault goes before a velocity one. A point left out for its velocity alone has no
    // position fault to give, so it is listed as OutsideDomain.
    omittedPoints_.push_back({texts.lineNumber, !checks.positionInside
                                                    ? checks.positionFault
                                                    : PointFault::OutsideDomain});
  }
  return PointOutcome::Omitted;
}

}  // namespace koravin
