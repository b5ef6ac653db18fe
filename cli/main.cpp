// koravin-cli: the dialog's transformation run, with the dialog's choices as arguments;
// several inputs are several runs with the same choices.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "calendar/determination_time.h"
#include "cli/console_host.h"
#include "engine/proj_pipeline.h"
#include "platform/interruption.h"
#include "platform/safe_file.h"
#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/report.h"
#include "run/run.h"
#include "run/run_context.h"
#include "run/run_io.h"
#include "run/session.h"
#include "run/setting_names.h"

#ifndef KORAVIN_VERSION
#define KORAVIN_VERSION "1.0"
#endif

namespace koravin {
namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
// --wait: nine digits, over 31 years.
constexpr long long kLongestWait = 999'999'999;

// `count` groups of digits joined by `mark`, each at most as long as the dialog's field
// (`widths`); the values themselves are checked by the run, as in the dialog.
bool SplitDigitGroups(const std::string& text, char mark, int count, const int (&widths)[3],
                      std::int32_t (&values)[3]) {
  std::size_t start = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t end = i + 1 < count ? text.find(mark, start) : text.size();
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

// An argument as a message shows it; an empty one as ''.
std::string Shown(const std::string& argument) { return argument.empty() ? "''" : argument; }

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A form from the texts of `<option>-coordinates` and `<option>-height` (any letter case),
// `option` being --etrs, --from or --to. Heights other than ellipsoidal need latitude and
// longitude or plane coordinates to stand beside; X, Y, Z have none.
EtrsForm EtrsFormByNames(std::string coordinates, std::string height, const std::string& option) {
  for (std::string* text : {&coordinates, &height}) {
    for (char& c : *text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
  }
  EtrsForm form;
  const std::optional<EtrsCoordinates> named = EtrsCoordinatesByName(coordinates);
  if (!named) {
    throw UsageError(option + "-coordinates takes xyz, geographic or tm, not " +
                     Shown(coordinates));
  }
  form.coordinates = *named;
  const std::optional<EtrsHeight> namedHeight = EtrsHeightByName(height);
  if (!namedHeight) {
    throw UsageError(option + "-height takes ellipsoidal or svs2010, not " + Shown(height));
  }
  if (*namedHeight == EtrsHeight::Svs2010 && form.IsGeocentric()) {
    throw UsageError(option + "-height svs2010 needs " + option +
                     "-coordinates geographic or tm");
  }
  form.height = *namedHeight;
  return form;
}

// The texts of the form options as given; a missing one is its default.
struct FormArguments {
  std::string coordinates = "xyz";
  std::string height = "ellipsoidal";
  bool coordinatesGiven = false;
  bool heightGiven = false;

  bool Given() const { return coordinatesGiven || heightGiven; }
};

// The forms of the two sides from --etrs-*, --from-* and --to-*. A run with ITRS takes the
// ETRS89 side's form from --etrs-* or from the options of its side (not both); its ITRS
// side is X, Y, Z. A conversion (an ETRS89 realization on both sides) takes each side's
// form from its own options.
void ApplyForms(RunSettings& settings, const FormArguments& etrs, const FormArguments& from,
                const FormArguments& to) {
  if (settings.IsEtrsConversion()) {
    if (etrs.Given()) {
      throw UsageError(std::string(etrs.coordinatesGiven ? "--etrs-coordinates" : "--etrs-height") +
                       " names the ETRS89 side of a run with an ITRF; with ETRS89 on both "
                       "sides use --from-coordinates, --from-height, --to-coordinates and "
                       "--to-height");
    }
    settings.etrsForm = EtrsFormByNames(from.coordinates, from.height, "--from");
    settings.targetEtrsForm = EtrsFormByNames(to.coordinates, to.height, "--to");
    if (settings.etrsRealization == settings.targetEtrsRealization &&
        settings.etrsForm == settings.targetEtrsForm) {
      throw UsageError("--from and --to name the same frame in the same form: nothing to "
                       "convert (give --to-coordinates or --to-height)");
    }
    return;
  }
  const bool forward = settings.direction == Direction::EtrsToItrs;
  const FormArguments& etrsSide = forward ? from : to;
  const FormArguments& itrsSide = forward ? to : from;
  const std::string etrsOption = forward ? "--from" : "--to";
  const std::string itrsOption = forward ? "--to" : "--from";
  if (etrs.coordinatesGiven && etrsSide.coordinatesGiven) {
    throw UsageError("--etrs-coordinates and " + etrsOption +
                     "-coordinates both name the form of the ETRS89 side; give one");
  }
  if (etrs.heightGiven && etrsSide.heightGiven) {
    throw UsageError("--etrs-height and " + etrsOption +
                     "-height both name the heights of the ETRS89 side; give one");
  }
  if (!EtrsFormByNames(itrsSide.coordinates, itrsSide.height, itrsOption).IsGeocentric()) {
    throw UsageError(itrsOption + "-coordinates: the ITRS side is X, Y, Z only");
  }
  settings.etrsForm = EtrsFormByNames(
      etrsSide.coordinatesGiven ? etrsSide.coordinates : etrs.coordinates,
      etrsSide.heightGiven ? etrsSide.height : etrs.height,
      etrsSide.Given() ? etrsOption : std::string("--etrs"));
}

// What the arguments ask for: the settings and time every run starts from, and the inputs.
struct Request {
  Session session;
  bool dateGiven = false;
  bool quiet = false;
  // --proj-pipeline: print the transformation as a PROJ pipeline instead of running it.
  bool projPipeline = false;
  std::vector<std::string> inputs;
  std::string outputFolder;  // --output-dir; empty: beside each input
  // INPUT "-": a stream run of this kind (the extension of its file kind), the report only
  // when reportPath is given.
  bool stream = false;
  std::string streamExtension = ".xyz";
  std::string reportPath;
  // --wait: how long a run waits for another one on the same folder.
  std::chrono::milliseconds lockWait = kDefaultLockWait;
};

// The whole help, written as a reader wants it rather than as the parser would list it.
constexpr const char* kHelp =
    "Usage: koravin-cli [--from FRAME] [--to FRAME] [--date YYYY-MM-DD] [--time HH:MM[:SS]]\n"
    "                   [--velocities zero|file] [--etrs-coordinates xyz|geographic|tm]\n"
    "                   [--etrs-height ellipsoidal|svs2010]\n"
    "                   [--from-coordinates xyz|geographic|tm] [--from-height ellipsoidal|svs2010]\n"
    "                   [--to-coordinates xyz|geographic|tm] [--to-height ellipsoidal|svs2010]\n"
    "                   [--output-dir DIR] [--wait SECONDS] [--quiet] INPUT...\n"
    "       koravin-cli [OPTIONS] --kind xyz|asc|csv|txt|snx [--report FILE] -\n"
    "       koravin-cli [--from FRAME] [--to FRAME] [--etrs-coordinates ...] [--etrs-height ...]\n"
    "                   --proj-pipeline\n"
    "       koravin-cli --help | --version\n"
    "\n"
    "Transforms files of geocentric coordinates between an ETRS89 realization of Slovenia\n"
    "(D96-17, D17) and an ITRS realization (ITRF2000, ITRF2005, ITRF2008, ITRF2014,\n"
    "ITRF2020). Each INPUT (.csv, .txt, .prn, .xyz, .asc, .crd or .snx) is a run of its own, in\n"
    "the order given, with the same settings; its output and its report (.rep) are written\n"
    "beside it or in the folder DIR. Notices go to standard output, warnings and errors\n"
    "to standard error; with several INPUTs every message begins with its INPUT. The date\n"
    "and time are checked once, before any run. With - as the only INPUT the points are\n"
    "read from standard input and the transformed lines written to standard output, byte\n"
    "for byte as in the output file; all messages go to standard error, the report only\n"
    "to FILE, nothing else is written. On a terminal, standard error shows the progress:\n"
    "the count of points and how much of the file is read. The ETRS89 side may also be\n"
    "latitude and longitude or D96/TM e, n, with ellipsoidal or SVS2010 heights\n"
    "(SLO-VRP2016/Koper, (c) GURS, CC BY 4.0): the input from ETRS89 to ITRS, the output\n"
    "from ITRS to ETRS89. With D96-17 or D17 on both sides the points are converted on the\n"
    "ETRS89 side, without ITRS and without a date: each side in its own form, D17 <->\n"
    "D96-17 by the chain's constant similarity. Where the two sides' forms differ, a point\n"
    "that cannot be transformed (outside the domain, outside the quasi-geoid's grid,\n"
    "beyond the D96/TM zone) is left out of the output and listed in the report with its\n"
    "line and reason; a pipe without --report lists the first 1000 on standard error.\n"
    "Where they are the same (X, Y, Z on both sides) such a point is copied as read.\n"
    "\n"
    "Options:\n"
    "  --from FRAME            source frame (default D96-17)\n"
    "  --to FRAME              target frame (default ITRF2014); FRAME is D96-17, D17,\n"
    "                          ITRF2000, ITRF2005, ITRF2008, ITRF2014 or ITRF2020 in any\n"
    "                          letter case; one of the two an ETRS89 realization, the\n"
    "                          other an ITRS one, or both ETRS89 (a conversion)\n"
    "  --date YYYY-MM-DD       date of determination (UTC); default today, and a notice\n"
    "                          says which date, time and epoch the runs use; not with\n"
    "                          ETRS89 on both sides, where no step depends on time; a\n"
    "                          SINEX from ITRS holds at its solutions' REF_EPOCH\n"
    "  --time HH:MM[:SS]       time of determination (UTC); default 12:00:00\n"
    "  --velocities zero|file  velocities zero in ETRF2000 (default) or from the input\n"
    "  --etrs-coordinates xyz|geographic|tm\n"
    "                          the ETRS89 coordinates: X, Y, Z (default); latitude,\n"
    "                          longitude in degrees and a height; or D96/TM e, n and a\n"
    "                          height (D96-17 only); not for a Bernese CRD file or a\n"
    "                          SINEX file\n"
    "  --etrs-height ellipsoidal|svs2010\n"
    "                          the height beside geographic or tm coordinates: h on GRS80\n"
    "                          (default) or the SVS2010 normal height H = h - N (D96-17\n"
    "                          only; the quasi-geoid's grid covers 13-17 deg E,\n"
    "                          45-47 deg N)\n"
    "  --from-coordinates xyz|geographic|tm, --from-height ellipsoidal|svs2010\n"
    "  --to-coordinates xyz|geographic|tm, --to-height ellipsoidal|svs2010\n"
    "                          the form of each side (default xyz, ellipsoidal) when both\n"
    "                          are ETRS89; the two sides must differ in realization or\n"
    "                          form. With an ITRF, the options of the ETRS89 side may\n"
    "                          stand for --etrs-coordinates and --etrs-height (naming a\n"
    "                          side's form twice is an error); the ITRS side is xyz\n"
    "  -o, --output-dir DIR    write the outputs and reports to DIR, an existing folder,\n"
    "                          under the same names\n"
    "  --kind xyz|asc|csv|txt|snx\n"
    "                          the file kind of standard input (default xyz); a Bernese\n"
    "                          CRD file needs its VEL file and is not read from a pipe\n"
    "  --report FILE           write the report of standard input's run to FILE (not\n"
    "                          the file of standard input or of standard output)\n"
    "  --wait SECONDS          wait at most SECONDS (default 60, at most 999999999)\n"
    "                          while another run puts its outputs into the same folder,\n"
    "                          then give up (exit 1)\n"
    "  -q, --quiet             no progress and no notice that reports no problem (the\n"
    "                          output's folder, the date, the wait); warnings, errors and\n"
    "                          every message about points or lines not transformed are\n"
    "                          shown\n"
    "  --proj-pipeline         print the transformation as one PROJ pipeline (for cct,\n"
    "                          cs2cs, ogr2ogr -ct, QGIS) and exit, no INPUT: the same\n"
    "                          steps for points at rest in ETRF2000; the epoch is each\n"
    "                          coordinate's fourth component (--date does not enter);\n"
    "                          SVS2010 needs PROJ's grid si_gurs_SLO-VRP2016-Koper.tif;\n"
    "                          not with --velocities file\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0      every run ended normally (bad lines and points outside the domain are\n"
    "         warnings)\n"
    "  1      the settings were refused (no run starts), or a run was refused or failed\n"
    "         (missing or unsuitable input, not one point that could be transformed,\n"
    "         outputs that cannot be written; the other inputs are still run)\n"
    "  2      unusable arguments (two INPUTs whose outputs would take one name, an\n"
    "         output that is another INPUT, standard output onto standard input's file\n"
    "         or the report's): one line says what is wrong, and nothing runs\n"
    "  128+N  interrupted by signal N: the run it stopped left the earlier outputs as\n"
    "         they were, and the inputs after it were not run; 141 (SIGPIPE, without a\n"
    "         message) when the reader of standard output has gone, as with | head\n"
    "\n"
    "Examples:\n"
    "  koravin-cli --date 2021-07-01 --time 12:00 resitve/*.CRD\n"
    "      every daily solution of a folder, one run each, the outputs beside them\n"
    "  koravin-cli --from ITRF2014 --to D96-17 -q -o d96 /mnt/arhiv/*.csv\n"
    "      files of a read-only share back to D96-17, the outputs and reports in d96\n"
    "  koravin-cli --kind csv --date 2021-07-01 --report tocke.rep - <tocke.csv >nove.csv\n"
    "      a pipe: points in on standard input, transformed points out on standard output\n"
    "  koravin-cli --etrs-coordinates tm --etrs-height svs2010 --date 2021-07-01 tocke.txt\n"
    "      D96/TM e, n with SVS2010 heights to ITRF2014 X, Y, Z (tocke_ITRF2014.txt)\n"
    "  koravin-cli --from ITRF2014 --to D96-17 --etrs-coordinates geographic gnss.csv\n"
    "      ITRF2014 X, Y, Z to D96-17 latitude, longitude and h (gnss_D96-17_GEO.csv)\n"
    "  koravin-cli --from D96-17 --to D96-17 --to-coordinates tm --to-height svs2010 tocke.xyz\n"
    "      D96-17 X, Y, Z to D96/TM e, n and SVS2010 H, no date (tocke_D96-17_TM_SVS2010.xyz)\n"
    "  koravin-cli --from D17 --to D96-17 tocke.xyz\n"
    "      D17 X, Y, Z to D96-17 X, Y, Z (tocke_D96-17_XYZ.xyz)\n";

// The rules of - (standard input), --kind, --report and --output-dir.
void ParseStreamAndFolder(Request& request, std::string kind, bool kindGiven, bool reportGiven,
                          bool folderGiven) {
  if (!request.stream) {
    if (kindGiven || reportGiven) {
      throw UsageError(std::string(kindGiven ? "--kind" : "--report") +
                       " is for the input - (standard input)");
    }
  } else {
    if (request.inputs.size() > 1) throw UsageError("- (standard input) must be the only INPUT");
    if (folderGiven) {
      throw UsageError("--output-dir is not for the input - (standard input); "
                       "a pipe writes its report only to --report FILE");
    }
    if (reportGiven && request.reportPath.empty()) throw UsageError("--report FILE is empty");
    for (char& c : kind) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    if (kind == "crd") {
      throw UsageError("--kind crd: a Bernese CRD file needs its VEL file beside it and cannot "
                       "be read from standard input");
    }
    if (kindGiven && kind != "xyz" && kind != "asc" && kind != "csv" && kind != "txt" &&
        kind != "snx") {
      throw UsageError("--kind takes xyz, asc, csv, txt or snx, not " + kind);
    }
    if (kindGiven) request.streamExtension = "." + kind;
  }
  if (folderGiven) {
    // The argument is UTF-8 on every platform; a u8string path is never narrowed through
    // a code page.
    const std::u8string folder(request.outputFolder.begin(), request.outputFolder.end());
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(std::filesystem::path(folder), error)) {
      throw UsageError("--output-dir " + request.outputFolder + " is not an existing folder");
    }
  }
}

// Reads the arguments into `request`; throws CLI's exceptions and UsageError.
void ParseArguments(CLI::App& app, int argc, char** argv, const LocalDateTime& today,
                    Request& request) {
  std::string from = "D96-17";
  std::string to = "ITRF2014";
  std::string date;
  std::string time = "12:00:00";
  std::string velocities = "zero";
  FormArguments etrsForm;
  FormArguments fromForm;
  FormArguments toForm;
  // The texts are in kHelp; the parser only reads.
  app.add_option("--from", from);
  app.add_option("--to", to);
  app.add_option("--date", date);
  app.add_option("--time", time);
  app.add_option("--velocities", velocities);
  for (auto [name, form] : {std::pair{"--etrs", &etrsForm}, std::pair{"--from", &fromForm},
                            std::pair{"--to", &toForm}}) {
    app.add_option(std::string(name) + "-coordinates", form->coordinates)
        ->each([form](const std::string&) { form->coordinatesGiven = true; });
    app.add_option(std::string(name) + "-height", form->height)
        ->each([form](const std::string&) { form->heightGiven = true; });
  }
  std::string kind;
  bool kindGiven = false;
  bool reportGiven = false;
  bool folderGiven = false;
  app.add_option("-o,--output-dir", request.outputFolder)->each([&](const std::string&) {
    folderGiven = true;
  });
  app.add_option("--kind", kind)->each([&](const std::string&) { kindGiven = true; });
  app.add_option("--report", request.reportPath)->each([&](const std::string&) {
    reportGiven = true;
  });
  std::string wait;
  app.add_option("--wait", wait);
  app.add_flag("-q,--quiet", request.quiet);
  app.add_flag("--proj-pipeline", request.projPipeline);
  app.add_option("INPUT", request.inputs);
  app.set_version_flag("-V,--version", std::string("koravin-cli ") + KORAVIN_VERSION);

  app.parse(argc, argv);
  if (request.projPipeline && !request.inputs.empty()) {
    throw UsageError("--proj-pipeline takes no INPUT: it prints the pipeline and runs nothing");
  }
  if (!request.projPipeline && request.inputs.empty()) throw UsageError("INPUT is required");

  const std::optional<FrameChoice> source = FrameByName(from);
  const std::optional<FrameChoice> target = FrameByName(to);
  if (!source) throw UsageError("unknown frame --from " + from);
  if (!target) throw UsageError("unknown frame --to " + to);
  const bool fromEtrs = source->etrs != EtrsRealization::None;
  const bool toEtrs = target->etrs != EtrsRealization::None;
  if (!fromEtrs && !toEtrs) {
    throw UsageError("one of --from and --to must be D96-17 or D17 (both may be)");
  }

  Session& session = request.session;
  ApplyStartDefaults(session, today);
  RunSettings& settings = session.settings;
  if (fromEtrs && toEtrs) {
    // A conversion on the ETRS89 side: no ITRS and no time take part.
    settings.direction = Direction::EtrsToEtrs;
    settings.etrsRealization = source->etrs;
    settings.targetEtrsRealization = target->etrs;
    for (const char* option : {"--date", "--time"}) {
      if (app.count(option) > 0) {
        throw UsageError(std::string(option) +
                         " is not used with ETRS89 on both sides: no step of the conversion "
                         "depends on time");
      }
    }
  } else if (!SetFrames(settings, *source, *target)) {
    throw UsageError("one of --from and --to must be D96-17 or D17 and the other an ITRF");
  }

  for (char& c : velocities) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  const std::optional<VelocitySource> velocitySource = VelocitySourceByName(velocities);
  if (!velocitySource) throw UsageError("--velocities takes zero or file, not " + velocities);
  settings.velocitySource = *velocitySource;
  if (request.projPipeline && settings.velocitySource == VelocitySource::FromFile) {
    throw UsageError("--proj-pipeline with --velocities file: a PROJ pipeline carries no "
                     "velocities (its points are at rest in ETRF2000)");
  }

  ApplyForms(settings, etrsForm, fromForm, toForm);

  std::int32_t values[3] = {};
  // Given, even empty: it must be a date. A conversion needs none, and no notice of one.
  request.dateGiven = app.count("--date") > 0 || settings.IsEtrsConversion();
  if (app.count("--date") > 0) {
    if (!SplitDigitGroups(date, '-', 3, {4, 2, 2}, values)) {
      throw UsageError("--date takes YYYY-MM-DD, not " + Shown(date));
    }
    session.time.year = values[0];
    session.time.month = values[1];
    session.time.day = values[2];
  }
  // HH:MM:SS, or HH:MM with the seconds 0.
  values[2] = 0;
  if (!SplitDigitGroups(time, ':', 3, {2, 2, 2}, values) &&
      !SplitDigitGroups(time, ':', 2, {2, 2, 2}, values)) {
    throw UsageError("--time takes HH:MM:SS or HH:MM, not " + Shown(time));
  }
  session.time.hour = values[0];
  session.time.minute = values[1];
  session.time.second = values[2];
  if (app.count("--wait") > 0) {
    if (wait.empty() || wait.find_first_not_of("0123456789") != std::string::npos) {
      throw UsageError("--wait takes whole seconds, not " + Shown(wait));
    }
    // Leading zeros aside, at most nine digits.
    const std::size_t digits = wait.find_first_not_of('0');
    if (digits != std::string::npos && wait.size() - digits > 9) {
      throw UsageError("--wait takes at most " + std::to_string(kLongestWait) + " seconds, not " +
                       wait);
    }
    request.lockWait = std::chrono::seconds(digits == std::string::npos ? 0 : std::stoll(wait));
  }
  for (const std::string& input : request.inputs) {
    if (input.empty()) throw UsageError("an INPUT is empty");
    if (input == "-") request.stream = true;
  }
  ParseStreamAndFolder(request, kind, kindGiven, reportGiven, folderGiven);
}

// An argument error in one line (it may quote an argument: UTF-8), and where to look.
std::string UsageErrorLine(const char* what) {
  return std::string("koravin-cli: ") + what + "\nTry 'koravin-cli --help'\n";
}

// Which date, time and epoch the runs use when --date was not given (a time the settings
// check has accepted).
void ShowDefaultDateNotice(const Session& session, Host& host) {
  DeterminationTime time = session.time;
  ComputeEpoch(time);

  std::string text = KORAVIN_TEXT("Dan določitve koordinat ni podan; uporabljeni so današnji dan ");
  AppendDate(text, time.day, time.month, time.year);
  text += ", ura ";
  AppendTime(text, time.hour, time.minute, time.second);
  text += " (UTC) in epoha ";
  char epoch[64];
  const auto written =
      std::to_chars(epoch, epoch + sizeof epoch, time.epoch, std::chars_format::fixed, 6);
  text.append(epoch, written.ptr);
  text += '.';
  host.ShowPlainNotice(" Obvestilo", text);
}

// Whether any run takes the date and time of determination: every one but a SINEX from
// ITRS, whose station solutions hold at their own REF_EPOCH (one without an epoch takes the
// run's, and its run's warning names the date). An input of no kind may be anything.
bool DateTakesPart(const Request& request) {
  if (request.session.settings.direction != Direction::ItrsToEtrs) return true;
  const std::vector<std::string> streamInput = {"-"};
  for (const std::string& input : request.stream ? streamInput : request.inputs) {
    RunSettings settings = request.session.settings;
    const bool chosen = request.stream ? ChooseInputStream(settings, request.streamExtension)
                                       : ChooseInputFile(settings, input);
    if (!chosen || settings.inputKind != InputKind::Sinex) return true;
  }
  return false;
}

// Two inputs whose outputs or reports would take one name (`-o DIR a/tocke.xyz
// b/tocke.xyz`; `tocke.xyz tocke.asc` share tocke_ITRF2014.rep) would overwrite each other
// and both report success; an output that is another input of the call (`tocke.xyz
// tocke_ITRF2014.xyz`, as `*.xyz` gives after a run) would replace that input before its
// own run reads it. The clash in words ("A and B would both write PATH", "A would write
// PATH, which is the INPUT B"), or empty when there is none. A name is known by its folder's
// identity and the name in it, so that two spellings of a folder are one folder; a file
// already there by its identity too, so that a link or a second name of an input is that
// input.
std::string InputsClash(const Request& request) {
  if (request.stream) return {};
  const std::size_t count = request.inputs.size();
  // The inputs by name and by file (a batch of thousands is looked up, not searched).
  std::map<std::string, std::size_t> inputByName;  // FileNameKey -> the input
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> inputByFile;
  for (std::size_t j = 0; j < count; ++j) {
    inputByName.emplace(FileNameKey(request.inputs[j]), j);
    // A link is also known by the name it leads to, even where nothing stands yet (a link
    // to another input's output, which that input's run would create for it to read).
    if (const std::string end = LinkEnd(request.inputs[j]); end != request.inputs[j]) {
      inputByName.emplace(FileNameKey(end), j);
    }
    const std::optional<FileStamp> stamp = StampOf(request.inputs[j]);
    if (stamp && stamp->file != 0) inputByFile.emplace(std::pair(stamp->device, stamp->file), j);
  }
  std::map<std::string, std::size_t> writers;  // FileNameKey -> the input that writes it
  for (std::size_t i = 0; i < count; ++i) {
    RunSettings settings = request.session.settings;
    if (!ChooseInputFile(settings, request.inputs[i])) continue;  // refused in its run
    RunIo io;
    io.outputFolder = request.outputFolder;
    const RunFileNames names = MakeRunFileNames(settings, MakeTargetSuffix(settings), io);
    for (const std::string& path :
         {names.outputPath, names.reportPath, names.velocityOutputPath}) {
      if (path.empty()) continue;
      const std::string key = FileNameKey(path);
      const auto [at, added] = writers.emplace(key, i);
      if (!added && at->second != i) {
        return request.inputs[at->second] + " and " + request.inputs[i] +
               " would both write " + path;
      }
      // Another input at the name, or the file there (the name itself: a link there is
      // replaced, not what it leads to) another input. Its own input is refused in its run,
      // with its message.
      std::optional<std::size_t> replaced;
      if (const auto named = inputByName.find(key); named != inputByName.end()) {
        replaced = named->second;
      }
      if (const std::optional<FileStamp> there = StampOf(path, false);
          (!replaced || *replaced == i) && there && there->file != 0) {
        const auto found = inputByFile.find(std::pair(there->device, there->file));
        if (found != inputByFile.end()) replaced = found->second;
      }
      if (replaced && *replaced != i) {
        return request.inputs[i] + " would write " + path + ", which is the INPUT " +
               request.inputs[*replaced];
      }
    }
  }
  return {};
}

// A pipe run whose standard output would overwrite what it reads or its own report: the
// file on standard input (`- < s.txt 1<> s.txt`, `>> s.txt`) would be emptied or grown as
// it is read, and a report at standard output's file (`--report o.xyz > o.xyz`,
// `--report /dev/stdout`) would take the points' place. The clash in words, or empty.
std::string StreamsClash(const Request& request) {
  if (!request.stream) return {};
  if (SameRegularFile(stdin, stdout)) {
    return "standard output is the file on standard input; write the points to another file";
  }
  if (!request.reportPath.empty() && SameWriteTarget(stdout, request.reportPath)) {
    return "--report " + request.reportPath +
           " is where standard output goes; the report needs a file of its own";
  }
  return {};
}

// One input's run from the request's settings and time.
RunOutcome RunOne(const Request& request, const std::string& input, Host& host) {
  RunIo io;
  io.outputFolder = request.outputFolder;
  io.lockWait = request.lockWait;
  return RunInputFile(request.session, host, input, io);
}

// The run of standard input to standard output.
RunOutcome RunStream(const Request& request, Host& host) {
  Session session = request.session;
  ChooseInputStream(session.settings, request.streamExtension);  // a kind checked above
  RunIo io;
  io.input = stdin;
  io.output = stdout;
  io.reportPath = request.reportPath;
  io.lockWait = request.lockWait;
  return RunTransformation(session, host, io);
}

int Run(int argc, char** argv) {
  CLI::App app{"", "koravin-cli"};
  Request request;
  try {
    ParseArguments(app, argc, argv, LocalClockNow(), request);
  } catch (const CLI::CallForHelp&) {
    WriteText(stdout, kHelp);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    WriteText(stderr, UsageErrorLine(e.what()));
    return kExitUsage;
  } catch (const UsageError& e) {
    WriteText(stderr, UsageErrorLine(e.what()));
    return kExitUsage;
  }
  for (const std::string& clash : {InputsClash(request), StreamsClash(request)}) {
    if (!clash.empty()) {
      WriteText(stderr, UsageErrorLine(clash.c_str()));
      return kExitUsage;
    }
  }

  // From here on a signal ends the run cleanly instead of killing it mid-write, and a
  // file-size limit fails a write instead of killing the process.
  CatchInterruptions();
  TreatFileSizeLimitAsWriteError();
  // Standard output of a pipe carries the transformed lines only.
  ConsoleHost host(request.stream ? stderr : stdout, stderr,
                   !request.quiet && IsTerminal(stderr), request.quiet);
  if (!CommonSettingsAccepted(request.session, host)) return kExitRefused;
  if (request.projPipeline) {
    const RunSettings& settings = request.session.settings;
    WriteText(stdout, ProjPipeline(settings.direction, settings.etrsRealization,
                                   settings.etrsForm, settings.itrsRealization,
                                   settings.targetEtrsRealization, settings.targetEtrsForm) +
                          "\n");
    return 0;
  }
  if (!request.dateGiven && DateTakesPart(request)) ShowDefaultDateNotice(request.session, host);
  // Interrupted: 128 + the signal, as a shell reports a process ended by it. A signal that
  // comes once a run's set has started taking its names no longer stops that run: it
  // ends normally, and only the inputs after it are left out.
  if (request.stream) {
    const RunOutcome outcome = RunStream(request, host);
    if (outcome == RunOutcome::Interrupted) return 128 + InterruptingSignal();
    return outcome == RunOutcome::Completed ? 0 : kExitRefused;
  }
  // With several inputs every message says which input it is about.
  const bool prefixed = request.inputs.size() > 1;
  bool allCompleted = true;
  bool interrupted = false;
  for (const std::string& input : request.inputs) {
    if (InterruptingSignal() != 0) {  // no further input after an interruption
      interrupted = true;
      break;
    }
    if (prefixed) host.SetPrefix(input + ": ");
    const RunOutcome outcome = RunOne(request, input, host);
    if (outcome == RunOutcome::Interrupted) {
      interrupted = true;
      break;
    }
    if (outcome != RunOutcome::Completed) allCompleted = false;
  }
  host.SetPrefix("");
  if (interrupted) return 128 + InterruptingSignal();
  return allCompleted ? 0 : kExitRefused;
}

}  // namespace
}  // namespace koravin

int main(int argc, char** argv) {
  koravin::PrepareStandardStreams();
  // UTF-8 arguments on every platform (on Windows from the wide command line).
  std::vector<std::string> arguments = koravin::Utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  try {
    return koravin::Run(static_cast<int>(arguments.size()), pointers.data());
  } catch (const std::bad_alloc&) {
    // Each run answers for its own memory; this is the checks around the runs (thousands
    // of inputs looked up).
    koravin::WriteText(stderr, "Napaka: Za transformacijo ni bilo dovolj pomnilnika.\n");
    return 1;
  }
}
