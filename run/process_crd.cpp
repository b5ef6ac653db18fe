// The Bernese kind end to end: header checks of the CRD file (and, with velocities from
// the input, of its VEL companion), then one CRD line and one VEL line per station.
#include <optional>
#include <string>

#include "files/crd_format.h"
#include "files/line_reader.h"
#include "files/text_line.h"
#include "files/vel_format.h"
#include "platform/text_encoding.h"
#include "run/run_context.h"

namespace koravin {
namespace {

// A refusal before any file is written: the message is shown, the status field emptied,
// the file choice kept.
KindEnd RefuseKeepingChoice(RunContext& context, std::string_view message) {
  context.ShowError(message);
  context.ShowStatus("");
  return KindEnd::Refused;
}

std::string BadHeaderMessage(std::string_view displayName) {
  return "Glava datoteke " + std::string(displayName) + " ni ustrezna!   ";
}

// Reads and tests the six header lines and the first station line of an open CRD or VEL
// file. A mismatch of the frame only warns; every other fault closes the file, shows its
// message and refuses the run. The check when the run goes on, nothing when it stops.
std::optional<BerneseHeaderCheck> CheckBerneseHeader(RunContext& context, LineReader& input,
                                                     std::string_view displayName) {
  const RunSettings& settings = context.session.settings;
  const BerneseHeadLines lines = ReadBerneseHeadLines(input);
  if (input.Failed()) {
    input.Close();
    context.ShowCannotRead(displayName);
    context.ShowStatus("");
    return std::nullopt;
  }
  const std::string_view expected =
      ExpectedSourceFrame(settings.itrsRealization, settings.direction);
  const BerneseHeaderCheck check = CheckBerneseHeadLines(lines, expected);

  if (check.verdict == BerneseHeaderVerdict::NoDashes) {
    input.Close();
    RefuseKeepingChoice(context, BadHeaderMessage(displayName));
    return std::nullopt;
  }
  if (!check.frameMatches) {
    context.ShowWarning(KORAVIN_TEXT("Izvorni referenčni sestav v datoteki ") +
                        std::string(displayName) + " bi moral biti " + std::string(expected) +
                        ". Preveri glavo datoteke (oz. nastavitve za transformacijo)!");
  }
  switch (check.verdict) {
    case BerneseHeaderVerdict::NoColumnHeading:
      input.Close();
      RefuseKeepingChoice(context, BadHeaderMessage(displayName));
      return std::nullopt;
    case BerneseHeaderVerdict::BadFirstStation:
      input.Close();
      RefuseKeepingChoice(context, "Oblika vhodne datoteke " + std::string(displayName) +
                                       KORAVIN_TEXT(" ni ustrezna!\nNeustrezen zapis že pri ") +
                                       check.firstStationNumber + KORAVIN_TEXT(". točki."));
      return std::nullopt;
    default:
      return check;
  }
}

// From ITRS the input's coordinates hold at the EPOCH of its line 3, and the chain moves
// them from the date of determination: a station transformed for the wrong date is off by
// its velocity times the difference, centimetres within a few years. A differing date is
// pointed out once; the run goes on.
void WarnOfDifferentEpoch(RunContext& context, const std::optional<BerneseDate>& epoch) {
  const Session& session = context.session;
  if (session.settings.direction != Direction::ItrsToEtrs || !epoch) return;
  const DeterminationTime& t = session.time;
  if (*epoch == BerneseDate{t.year, t.month, t.day}) return;
  std::string text = "Epoha koordinat v datoteki " + session.settings.inputName + " je ";
  AppendDate(text, epoch->day, epoch->month, epoch->year);
  text += KORAVIN_TEXT(", dan določitve koordinat pa ");
  AppendDate(text, t.day, t.month, t.year);
  text += KORAVIN_TEXT(".   \nPreveri dan določitve koordinat (oz. glavo datoteke)!   ");
  context.ShowWarning(text);
}

// Opens and checks the VEL companion and reads its stations into `index`.
bool LoadVelocityFile(RunContext& context, const std::string& path, std::string_view name,
                      VelIndex& index) {
  LineReader velocities;
  const InputFileState state = CheckInputFile(path);
  if (state == InputFileState::Missing) {
    RefuseKeepingChoice(context, KORAVIN_TEXT("Pripadajoča datoteka ") + std::string(name) +
                                     " ni bila najdena!   ");
    return false;
  }
  if (state != InputFileState::Regular || !velocities.Open(path)) {
    RefuseKeepingChoice(context, context.InputRefusal(state == InputFileState::Regular
                                                          ? InputFileState::Unreadable
                                                          : state,
                                                      name));
    return false;
  }
  context.NoteInput(path, name);
  if (!CheckBerneseHeader(context, velocities, name)) return false;
  // Back to the first station line, which the check has read.
  bool read = velocities.Rewind();
  std::string_view skipped;
  for (std::size_t i = 0; read && i < kBerneseHeaderLines; ++i) velocities.ReadLine(skipped);
  read = read && index.ReadFrom(velocities);
  if (!read || velocities.Failed()) {
    context.ShowCannotRead(name);
    context.ShowStatus("");
    return false;
  }
  return true;
}

BerneseClock ClockOf(const LocalDateTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

BerneseClock ClockOf(const DeterminationTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace

KindEnd ProcessCrdFile(RunContext& context) {
  const Session& session = context.session;
  const RunSettings& settings = session.settings;
  const bool velocitiesFromFile = settings.velocitySource == VelocitySource::FromFile;

  context.ShowCheckingStatus();
  LineReader input;
  if (!context.OpenInput(input)) return KindEnd::Refused;
  const std::optional<BerneseHeaderCheck> inputHeader =
      CheckBerneseHeader(context, input, settings.inputName);
  if (!inputHeader) return KindEnd::Refused;
  input.Close();
  WarnOfDifferentEpoch(context, inputHeader->epochDate);

  // The companion's names, formed as soon as the CRD header is accepted.
  const std::string velocityInputPath = FindCompanionVelPath(settings.inputPath);
  const std::string velocityInputName = CompanionVelName(settings.inputName);
  VelIndex velocityIndex;
  if (velocitiesFromFile &&
      !LoadVelocityFile(context, velocityInputPath, velocityInputName, velocityIndex)) {
    return KindEnd::Refused;
  }

  if (!context.FormFileNames()) return KindEnd::Stopped;
  RunFileNames& names = context.names;
  names.velocityInputPath = velocityInputPath;
  names.velocityInputName = velocityInputName;
  context.ShowCheckingStatus();

  if (!context.StartMainPass(input) ||
      !context.CreateOutput(context.velocityOutput, names.velocityOutputPath,
                            names.velocityOutputName)) {
    return context.StopEnd();
  }
  OutputFile& crdOutput = context.output;
  OutputFile& velOutput = context.velocityOutput;
  BerneseHeaderSettings header;
  header.etrs = settings.etrsRealization;
  header.itrs = settings.itrsRealization;
  header.direction = settings.direction;
  header.runTime = ClockOf(context.now);
  header.determinationTime = ClockOf(session.time);
  crdOutput.Write(MakeBerneseHeader(header, BerneseFileKind::Coordinates));
  velOutput.Write(MakeBerneseHeader(header, BerneseFileKind::Velocities));

  std::string_view line;
  for (std::size_t i = 0; i < kBerneseHeaderLines && input.ReadLine(line); ++i) {
  }

  std::string crdText;  // one output line each, reused
  std::string velText;
  OutsideTexts outside;
  std::size_t stationsBefore = 0;
  while (context.KeepGoing() && input.ReadLine(line)) {
    if (!IsBerneseStationLine(line)) continue;
    const std::size_t position = stationsBefore++;
    const BerneseFields station = ReadBerneseFields(line);
    PointState point;
    point.X = station.values[0];
    point.Y = station.values[1];
    point.Z = station.values[2];

    std::string_view velocityLine;
    BerneseFields velocity;
    if (velocitiesFromFile) {
      velocityLine = velocityIndex.Find(line, position);
      if (velocityLine.empty()) {
        // What was written is put in place, both outputs and the report, before the user
        // reads the message.
        const std::string missing(Word(line, 2));
        input.Close();
        switch (context.CommitOutputs()) {
          case RunContext::Commit::Done:
            context.ShowError("V datoteki " + velocityInputName +
                              KORAVIN_TEXT(" manjka točka ") + missing + "!");
            return KindEnd::Stopped;
          case RunContext::Commit::Interrupted:
            return KindEnd::Interrupted;
          case RunContext::Commit::Failed:
            break;
        }
        return KindEnd::Stopped;
      }
      velocity = ReadBerneseFields(velocityLine);
      point.VX = velocity.values[0];
      point.VY = velocity.values[1];
      point.VZ = velocity.values[2];
      outside.vx = velocity.texts[0];
      outside.vy = velocity.texts[1];
      outside.vz = velocity.texts[2];
    }
    outside.name = station.nameBlock;
    outside.x = station.texts[0];
    outside.y = station.texts[1];
    outside.z = station.texts[2];

    crdText.clear();
    velText.clear();
    // A CRD run is geocentric on both sides: a point is transformed or copied.
    if (context.HandlePoint(point, true, outside) == PointOutcome::Transformed) {
      AppendCrdStationLine(crdText, station, point);
      AppendTransformedVelLine(velText, station.nameBlock, point,
                               velocitiesFromFile ? &velocity : nullptr);
    } else {
      // Outside the domain: the station is copied as read.
      crdText = line;
      if (velocitiesFromFile) {
        velText = velocityLine;
      } else {
        AppendVelStationLine(velText, station.nameBlock, point, kVelTrailerOutside);
      }
    }
    crdText += "\r\n";
    velText += "\r\n";
    crdOutput.Write(crdText);
    velOutput.Write(velText);
  }

  return context.FinishMainPass(input);
}

}  // namespace koravin
