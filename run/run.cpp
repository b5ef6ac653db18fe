#include "run/run.h"

#include <charconv>
#include <new>
#include <string>

#include "calendar/determination_time.h"
#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/run_context.h"

namespace koravin {

namespace {

void AppendCount(std::string& out, std::uint64_t n) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, result.ptr);
}

// "je", "sta", "so", "je": the verb that agrees with a count.
std::string_view CountVerb(CountFormKind form) {
  switch (form) {
    case CountFormKind::Dual:
      return "sta";
    case CountFormKind::Plural:
      return "so";
    default:
      return "je";
  }
}

// "V vhodni datoteki je vrstica ...", "... sta 2 vrstici ...": the count is named from 2 on.
std::string CountedPhrase(std::uint64_t n, std::string_view noun) {
  const CountFormKind form = CountForm(n);
  std::string text = "V vhodni datoteki ";
  text += CountVerb(form);
  if (n > 1) {
    text += ' ';
    AppendCount(text, n);
  }
  text += noun;
  text += CountEnding(form);
  return text;
}

// "V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   "
std::string BadLinesText(std::int32_t count) {
  return CountedPhrase(static_cast<std::uint64_t>(count), " vrstic") +
         KORAVIN_TEXT(" z neustreznim številom elementov!   ");
}

// "V vhodni datoteki je vrstica s koordinato, ki ni število!   "
std::string NotNumberLinesText(std::int32_t count) {
  return CountedPhrase(static_cast<std::uint64_t>(count), " vrstic") +
         KORAVIN_TEXT(" s koordinato, ki ni število!   ");
}

// "V vhodni datoteki so 3 točke zunaj definicijskega območja transformacije."
std::string OutsideText(std::int32_t count) {
  return CountedPhrase(static_cast<std::uint64_t>(count), KORAVIN_TEXT(" točk")) +
         KORAVIN_TEXT(" zunaj definicijskega območja transformacije.");
}

// The warnings about the lines left out, one for each sort that the input held.
void ShowLinesLeftOut(RunContext& context) {
  const RunCounters& counters = context.counters;
  if (counters.badLineCount > 0) context.ShowWarning(BadLinesText(counters.badLineCount));
  if (counters.notNumberLineCount > 0) {
    context.ShowWarning(NotNumberLinesText(counters.notNumberLineCount));
  }
}

// The points left out of the output: how many, and where to look. Without a report to point
// to (a stream run without one, a failed run, whose report is not kept) the text names them
// itself: the line and the reason of the first RunContext::kMostBadLinesListed, then the
// count of the rest.
std::string OmittedText(const RunContext& context, bool reportKept) {
  std::string text = KORAVIN_TEXT("Število točk, ki jih ni bilo mogoče transformirati (niso "
                                  "zapisane v izhodno datoteko): ");
  AppendCount(text, static_cast<std::uint64_t>(context.counters.omittedCount));
  text += '.';
  if (reportKept && context.HasReport()) return text + " Glej datoteko " + context.names.reportName + "!   ";
  for (const RunContext::OmittedPoint& point : context.OmittedPoints()) {
    text += "\n  ";
    AppendCount(text, point.lineNumber);
    text += ". vrstica: ";
    text += PointFaultText(point.fault);
  }
  const std::uint64_t rest = static_cast<std::uint64_t>(context.counters.omittedCount) -
                             context.OmittedPoints().size();
  if (rest > 0) {
    // "in še 1 vrstica", "in še 2 vrstici", "in še 3 vrstice", "in še 5 vrstic"
    text += KORAVIN_TEXT("\n  in še ");
    AppendCount(text, rest);
    text += " vrstic";
    text += CountEnding(CountForm(rest));
  }
  return text;
}

// A run that transformed not one point fails: an output of copies, or an empty one, in place
// of the previous one would pass for a success. The warnings say why (the lines left out,
// the points outside, copied or left out of the output), then the error; nothing is put in
// place.
RunOutcome EndWithoutATransformedPoint(RunContext& context) {
  const RunCounters& counters = context.counters;
  context.DiscardOutputs();
  ShowLinesLeftOut(context);
  if (counters.outsideCount > 0) context.ShowWarning(OutsideText(counters.outsideCount) + "   ");
  if (counters.omittedCount > 0) context.ShowWarning(OmittedText(context, false));
  const bool linesLeftOut = counters.badLineCount > 0 || counters.notNumberLineCount > 0;
  context.ShowError(counters.pointCount == 0 && !linesLeftOut
                        ? KORAVIN_TEXT("V vhodni datoteki ni nobene točke; izhodne datoteke "
                                       "niso bile spremenjene!   ")
                        : KORAVIN_TEXT("Nobene točke ni bilo mogoče transformirati; izhodne "
                                       "datoteke niso bile spremenjene!   "));
  context.ShowStatus("");
  return RunOutcome::Failed;
}

// What a conversion on the ETRS89 side did, for the notice of its output:
// " (D96-17/XYZ --> D96-17/TM, normalne višine SVS2010)"; empty for other runs.
std::string ConversionText(const RunSettings& settings) {
  if (!settings.IsEtrsConversion()) return {};
  const auto side = [](EtrsRealization etrs, EtrsForm form) {
    std::string text = etrs == EtrsRealization::D96_17 ? "D96-17" : "D17";
    text += form.coordinates == EtrsCoordinates::Geographic ? "/GEO"
            : form.coordinates == EtrsCoordinates::Tm      ? "/TM"
                                                           : "/XYZ";
    return text;
  };
  std::string text = " (" + side(settings.etrsRealization, settings.etrsForm) + " --> " +
                     side(settings.targetEtrsRealization, settings.targetEtrsForm);
  const EtrsForm to = settings.targetEtrsForm;
  if (!to.IsGeocentric()) {
    text += to.height == EtrsHeight::Svs2010 ? KORAVIN_TEXT(", normalne višine SVS2010")
                                             : KORAVIN_TEXT(", elipsoidne višine");
  }
  return text + ")";
}

KindEnd ProcessKind(RunContext& context) {
  switch (context.session.settings.inputKind) {
    case InputKind::Csv:
      return ProcessCsvFile(context);
    case InputKind::Txt:
      return ProcessTxtFile(context);
    case InputKind::Xyz:
      return ProcessXyzFile(context);
    case InputKind::Crd:
      return ProcessCrdFile(context);
    case InputKind::Sinex:
      return ProcessSinexFile(context);
    case InputKind::None:
      break;
  }
  return KindEnd::Refused;  // validation refuses a run without a file; never reached
}

// An interrupted run drops its outputs: the previous set stays as it was.
RunOutcome EndInterrupted(RunContext& context) {
  context.DiscardOutputs();
  context.ShowError("Transformacija je bila prekinjena; izhodne datoteke niso bile "
                    "spremenjene!   ");
  context.ShowStatus("");
  return RunOutcome::Interrupted;
}

// Hands a run's counts to its summary however the run ends.
class SummaryOnExit {
 public:
  SummaryOnExit(const RunContext& context, RunSummary* summary)
      : context_(context), summary_(summary) {}
  SummaryOnExit(const SummaryOnExit&) = delete;
  SummaryOnExit& operator=(const SummaryOnExit&) = delete;
  ~SummaryOnExit() {
    if (summary_ != nullptr) summary_->counters = context_.counters;
  }
  // The files of a completed run.
  void NoteOutputs() {
    if (summary_ == nullptr) return;
    const RunFileNames& names = context_.names;
    for (const std::string* path : {&names.outputPath, &names.velocityOutputPath,
                                    &names.reportPath}) {
      if (!path->empty()) summary_->outputs.push_back(*path);
    }
  }

 private:
  const RunContext& context_;
  RunSummary* summary_;
};

RunOutcome RunUnguarded(Session& session, Host& host, const RunIo& io, RunSummary* summary) {
  if (const auto refusal = ValidateRunSettings(session.settings, session.time)) {
    // The calendar's messages are UTF-8; the host takes Windows-1250.
    host.ShowMessage(" Napaka", Utf8ToWindows1250(*refusal), MessageIcon::Error);
    return RunOutcome::Refused;
  }

  RunContext context(session, host, io);  // counters 0, decimal mark Point
  SummaryOnExit summaryOnExit(context, summary);
  context.suffix = MakeTargetSuffix(session.settings);
  if (!session.settings.IsEtrsConversion()) ComputeEpoch(session.time);

  switch (ProcessKind(context)) {
    case KindEnd::Refused:
      return RunOutcome::Refused;
    case KindEnd::Stopped:
      // The kind showed its message and settled its outputs; the file choice is kept.
      context.DiscardOutputs();
      context.ShowStatus("");
      return RunOutcome::Failed;
    case KindEnd::Interrupted:
      return EndInterrupted(context);
    case KindEnd::Finished:
      break;
  }

  const RunCounters& counters = context.counters;
  // No point at all (an empty input, only blank lines, not one usable line: a file of
  // another kind, velocities asked of a file without them), or every point outside: copied
  // or left out of the output.
  if (counters.pointCount == static_cast<std::uint32_t>(counters.outsideCount) +
                                 static_cast<std::uint32_t>(counters.omittedCount)) {
    return EndWithoutATransformedPoint(context);
  }

  std::string status;
  AppendCount(status, counters.pointCount);
  status += KORAVIN_TEXT(" točk");
  status += CountEnding(CountForm(counters.pointCount));
  context.ShowStatus(status);

  // The lines left out and the warnings shown, then the summary complete the report; then
  // the whole set takes its names at once.
  context.report.WriteBadLines(context.BadLines(),
                               static_cast<std::uint64_t>(counters.badLineCount));
  context.report.WriteNotNumberLines(context.NotNumberLines(),
                                     static_cast<std::uint64_t>(counters.notNumberLineCount));
  context.report.WriteWarnings(context.Warnings());
  if (context.HasReport() && !context.report.WriteSummary(counters)) {
    context.ShowCannotWrite(context.names.reportName);
  }
  switch (context.report.Failed() ? RunContext::Commit::Failed : context.CommitOutputs()) {
    case RunContext::Commit::Done:
      break;
    case RunContext::Commit::Interrupted:
      return EndInterrupted(context);
    case RunContext::Commit::Failed:
      context.ShowStatus("");
      return RunOutcome::Failed;
  }

  ShowLinesLeftOut(context);
  if (counters.outsideCount > 0) {
    std::string text = OutsideText(counters.outsideCount);
    // A stream run without a report has none to point to.
    text += context.HasReport() ? " Glej datoteko " + context.names.reportName + "!   " : "   ";
    context.ShowNotice(text);
  }
  if (counters.omittedCount > 0) context.ShowNotice(OmittedText(context, true));
  if (!io.IsStream()) {  // a stream's transformed lines are the output itself
    context.ShowPlainNotice(
        "Transformirana datoteka " + context.names.outputName +
        ConversionText(session.settings) +
        (io.outputFolder.empty()
             ? std::string(" je v isti mapi kot izvorna datoteka.   ")
             : " je v mapi " + Utf8ToWindows1250(io.outputFolder) + ".   "));
  }
  context.ResetFileChoice();
  summaryOnExit.NoteOutputs();
  return RunOutcome::Completed;
}

}  // namespace

RunOutcome RunTransformation(Session& session, Host& host, const RunIo& io, RunSummary* summary) {
  if (summary != nullptr) *summary = RunSummary{};
  try {
    return RunUnguarded(session, host, io, summary);
  } catch (const std::bad_alloc&) {
    // Memory ran out (a line of tens of megabytes under a limit): by now the run's buffers
    // are freed and its temporary files removed with the objects that held them.
    host.ShowMessage(" Napaka",
                     "Za transformacijo ni bilo dovolj pomnilnika; izhodne datoteke niso bile "
                     "spremenjene!   ",
                     MessageIcon::Error);
    host.ShowStatus("");
    return RunOutcome::Failed;
  }
}

bool CommonSettingsAccepted(const Session& session, Host& host) {
  RunSettings settings = session.settings;
  // A kind, velocities and a form that no check refuses: only the frames, the date and the
  // time are judged here, the rest in each run in the dialog's order.
  settings.inputKind = InputKind::Csv;
  settings.velocitySource = VelocitySource::ZeroInEtrf2000;
  settings.etrsForm = EtrsForm{};
  settings.targetEtrsForm = EtrsForm{};
  const std::optional<std::string_view> refusal = ValidateRunSettings(settings, session.time);
  if (!refusal) return true;
  // The calendar's messages are UTF-8; the host takes Windows-1250.
  host.ShowMessage(" Napaka", Utf8ToWindows1250(*refusal), MessageIcon::Error);
  return false;
}

RunOutcome RunInputFile(Session session, Host& host, const std::string& path, const RunIo& io,
                        RunSummary* summary) {
  if (summary != nullptr) *summary = RunSummary{};
  if (!ChooseInputFile(session.settings, path)) {
    host.ShowMessage(" Napaka", RefusedNameMessage(session.settings.inputName),
                     MessageIcon::Error);
    return RunOutcome::Refused;
  }
  return RunTransformation(session, host, io, summary);
}

}  // namespace koravin
