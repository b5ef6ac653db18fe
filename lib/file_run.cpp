// The command line's run of one file, its messages kept instead of printed.
#include <filesystem>
#include <string>

#include "koravin/koravin.h"
#include "lib/names.h"
#include "platform/host.h"
#include "platform/text_encoding.h"
#include "run/run.h"
#include "run/session.h"

namespace koravin {

namespace {

// A host that keeps every message; the status field and the file field show nothing. The
// run is interrupted once `stop` says so, and stays interrupted.
class RecordingHost : public Host {
 public:
  RecordingHost(std::vector<RunMessage>& messages, const StopRequest& stop)
      : messages_(messages), stop_(stop) {}

  void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    // As the command line prints it: the caption without its leading blank, the text
    // without its trailing blanks, UTF-8.
    if (!caption.empty() && caption.front() == ' ') caption.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    RunMessage message;
    message.kind = icon == MessageIcon::Error     ? MessageKind::Error
                   : icon == MessageIcon::Warning ? MessageKind::Warning
                                                  : MessageKind::Notice;
    message.caption = Windows1250ToUtf8(caption);
    message.text = Windows1250ToUtf8(text);
    messages_.push_back(std::move(message));
  }
  void ShowStatus(std::string_view) override {}
  void ShowFileName(std::string_view) override {}
  LocalDateTime Now() override { return LocalClockNow(); }
  bool Interrupted() override {
    if (!stopped_ && stop_) stopped_ = stop_();
    return stopped_;
  }

 private:
  std::vector<RunMessage>& messages_;
  const StopRequest& stop_;
  bool stopped_ = false;
};

// A NUL cuts a path short at the system call: the run would read or write another file.
void CheckNoNul(const std::string& path, const char* what) {
  if (path.find('\0') != std::string::npos) {
    throw Error(std::string(what) + " has a NUL character in it, which no file name can hold");
  }
}

RunStatus StatusOf(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed: return RunStatus::Completed;
    case RunOutcome::Refused: return RunStatus::Refused;
    case RunOutcome::Failed: return RunStatus::Failed;
    case RunOutcome::Interrupted: break;
  }
  return RunStatus::Interrupted;
}

}  // namespace

FileRunResult RunFile(const std::string& path, const FileRunOptions& options) {
  CheckNoNul(path, "the path");
  CheckNoNul(options.outputFolder, "the output folder");
  Session session;
  ApplyStartDefaults(session, LocalClockNow());
  RunSettings& settings = session.settings;
  const RunSettings frames = SettingsOfOptions(options.source, options.target,
                                               options.etrsCoordinates, options.etrsHeight,
                                               options.from, options.to);
  settings.etrsRealization = frames.etrsRealization;
  settings.itrsRealization = frames.itrsRealization;
  settings.direction = frames.direction;
  settings.targetEtrsRealization = frames.targetEtrsRealization;
  settings.velocitySource =
      options.velocitiesFromFile ? VelocitySource::FromFile : VelocitySource::ZeroInEtrf2000;
  settings.etrsForm = frames.etrsForm;
  settings.targetEtrsForm = frames.targetEtrsForm;
  if (options.time && settings.IsEtrsConversion()) {
    throw Error("no time with ETRS89 on both sides: no step of the conversion depends on time");
  }
  if (options.time) session.time = DeterminationOf(*options.time);
  RunIo io;
  if (!options.outputFolder.empty()) {
    // UTF-8 on every platform; a u8string path is never narrowed through a code page.
    const std::u8string folder(options.outputFolder.begin(), options.outputFolder.end());
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(folder), error)) {
      throw Error("the output folder " + options.outputFolder + " is not an existing folder");
    }
    io.outputFolder = options.outputFolder;
  }

  FileRunResult result;
  RecordingHost host(result.messages, options.stop);
  if (!CommonSettingsAccepted(session, host)) {
    result.status = RunStatus::Refused;
    return result;
  }
  RunSummary summary;
  result.status = StatusOf(RunInputFile(session, host, path, io, &summary));
  result.outputs = std::move(summary.outputs);
  result.points = summary.counters.pointCount;
  result.outside = static_cast<std::uint64_t>(summary.counters.outsideCount);
  result.omitted = static_cast<std::uint64_t>(summary.counters.omittedCount);
  result.badLines = static_cast<std::uint64_t>(summary.counters.badLineCount);
  return result;
}

}  // namespace koravin
