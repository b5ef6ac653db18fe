// koravin-cli: the dialog's transformation run, with the dialog's choices as arguments.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "calendar/determination_time.h"
#include "cli/console_host.h"
#include "run/file_choice.h"
#include "run/run.h"
#include "run/session.h"

#ifndef KORAVIN_VERSION
#define KORAVIN_VERSION "1.0"
#endif

namespace koravin {
namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

struct Frame {
  EtrsRealization etrs = EtrsRealization::None;
  ItrsRealization itrs = ItrsRealization::None;
};

std::optional<Frame> FrameByName(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  if (name == "D96-17") return Frame{EtrsRealization::D96_17, ItrsRealization::None};
  if (name == "D17") return Frame{EtrsRealization::D17, ItrsRealization::None};
  if (name == "ITRF2000") return Frame{EtrsRealization::None, ItrsRealization::Itrf2000};
  if (name == "ITRF2005") return Frame{EtrsRealization::None, ItrsRealization::Itrf2005};
  if (name == "ITRF2008") return Frame{EtrsRealization::None, ItrsRealization::Itrf2008};
  if (name == "ITRF2014") return Frame{EtrsRealization::None, ItrsRealization::Itrf2014};
  return std::nullopt;
}

// Three groups of digits joined by `mark`, each at most as long as the dialog's field
// (`widths`); the values themselves are checked by the run, as in the dialog.
bool SplitDigitGroups(const std::string& text, char mark, const int (&widths)[3],
                      std::int32_t (&values)[3]) {
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find(mark, start) : text.size();
    if (end == std::string::npos) return false;
    const std::string_view group(text.data() + start, end - start);
    if (group.empty() || group.size() > static_cast<std::size_t>(widths[i])) return false;
    for (char c : group) {
      if (c < '0' || c > '9') return false;
    }
    values[i] = TextToInteger(group);
    start = end + 1;
  }
  return true;
}

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int Run(int argc, char** argv) {
  CLI::App app{
      "Transforms a file of geocentric coordinates between an ETRS89 realization of Slovenia\n"
      "(D96-17, D17) and an ITRS realization (ITRF2000, ITRF2005, ITRF2008, ITRF2014).\n"
      "The output and the report (.rep) are written beside the input.",
      "koravin-cli"};
  std::string from = "D96-17";
  std::string to = "ITRF2014";
  std::string date;
  std::string time = "12:00:00";
  std::string velocities = "zero";
  std::string input;
  app.add_option("--from", from, "Source frame: D96-17, D17, ITRF2000, ITRF2005, ITRF2008, "
                                 "ITRF2014 (any letter case)")
      ->capture_default_str();
  app.add_option("--to", to, "Target frame; one of --from and --to is an ETRS89 realization, "
                             "the other an ITRS one")
      ->capture_default_str();
  app.add_option("--date", date, "Date of determination (UTC), YYYY-MM-DD; default today");
  app.add_option("--time", time, "Time of determination (UTC), HH:MM:SS")->capture_default_str();
  app.add_option("--velocities", velocities,
                 "Velocities: zero (at rest in ETRF2000) or file (from the input)")
      ->capture_default_str();
  app.add_option("INPUT", input, "Input file: .csv, .txt, .prn, .xyz, .asc or .crd")
      ->required();
  app.set_version_flag("--version", std::string("koravin-cli ") + KORAVIN_VERSION);

  ConsoleHost host(stdout, stderr, IsTerminal(stderr));
  Session session;
  try {
    app.parse(argc, argv);

    const std::optional<Frame> source = FrameByName(from);
    const std::optional<Frame> target = FrameByName(to);
    if (!source) throw UsageError("unknown frame --from " + from);
    if (!target) throw UsageError("unknown frame --to " + to);
    const bool forward = source->etrs != EtrsRealization::None;
    if (forward == (target->etrs != EtrsRealization::None)) {
      throw UsageError("one of --from and --to must be D96-17 or D17 and the other an ITRF");
    }

    ApplyStartDefaults(session, host.Now());
    RunSettings& settings = session.settings;
    settings.direction = forward ? Direction::EtrsToItrs : Direction::ItrsToEtrs;
    settings.etrsRealization = forward ? source->etrs : target->etrs;
    settings.itrsRealization = forward ? target->itrs : source->itrs;

    for (char& c : velocities) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    if (velocities == "zero") {
      settings.velocitySource = VelocitySource::ZeroInEtrf2000;
    } else if (velocities == "file") {
      settings.velocitySource = VelocitySource::FromFile;
    } else {
      throw UsageError("--velocities takes zero or file, not " + velocities);
    }

    std::int32_t values[3] = {};
    if (!date.empty()) {
      if (!SplitDigitGroups(date, '-', {4, 2, 2}, values)) {
        throw UsageError("--date takes YYYY-MM-DD, not " + date);
      }
      session.time.year = values[0];
      session.time.month = values[1];
      session.time.day = values[2];
    }
    if (!SplitDigitGroups(time, ':', {2, 2, 2}, values)) {
      throw UsageError("--time takes HH:MM:SS, not " + time);
    }
    session.time.hour = values[0];
    session.time.minute = values[1];
    session.time.second = values[2];
    if (input.empty()) throw UsageError("INPUT is empty");
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "koravin-cli: %s\n\n%s", e.what(), app.help().c_str());
    return kExitUsage;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "koravin-cli: %s\n\n%s", e.what(), app.help().c_str());
    return kExitUsage;
  }

  if (!ChooseInputFile(session.settings, input)) {
    host.ShowMessage(" Napaka", ExtensionRefusedMessage(), MessageIcon::Error);
    return kExitRefused;
  }
  return RunTransformation(session, host) == RunOutcome::Completed ? 0 : kExitRefused;
}

}  // namespace
}  // namespace koravin

int main(int argc, char** argv) { return koravin::Run(argc, argv); }
