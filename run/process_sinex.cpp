// The SINEX kind end to end: the first reading (sinex_scan) checks the whole file and
// collects the parameters and what the matrices need; each station solution (site, point
// code, SOLN) with STAX/STAY/STAZ and, where given, VELX/VELY/VELZ is one point of the chain;
// the normal equations follow the a priori values' (sinex_normal_equations); the second
// reading (sinex_writer) writes the file anew, its station parameters, their matrices and
// the normal equations transformed, every other line as it stands.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calendar/determination_time.h"
#include "engine/chain_linear_part.h"
#include "engine/domain.h"
#include "engine/transform.h"
#include "files/crd_format.h"
#include "files/line_reader.h"
#include "files/sinex_format.h"
#include "files/sinex_matrix.h"
#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/run_context.h"
#include "run/sinex_normal_equations.h"
#include "run/sinex_report.h"
#include "run/sinex_scan.h"
#include "run/sinex_solutions.h"
#include "run/sinex_writer.h"

namespace koravin {
namespace {

using namespace sinex;

// Names of stations or blocks for a message: the first ten, then how many more.
std::string ListOf(const std::vector<std::string>& names, std::string_view prefix = "") {
  constexpr std::size_t kMostNamed = 10;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kMostNamed; ++i) {
    if (i > 0) text += ", ";
    text += prefix;
    text += names[i];
  }
  if (names.size() > kMostNamed) {
    text += KORAVIN_TEXT(" in še ") + std::to_string(names.size() - kMostNamed);
  }
  return text;
}

class SinexRun {
 public:
  explicit SinexRun(RunContext& context) : context_(context), settings_(context.session.settings) {}

  KindEnd Run();

 private:
  // Transforms the station solutions of the estimates (with the report's list) and of the
  // a priori values; fills the new values, standard deviations and maps. A fault when the
  // new matrices or standard deviations cannot be written.
  std::optional<Fault> Transform(ParameterSet& set, bool counted);
  // A D96-17 or D17 file whose stations hold at another epoch than the realization's.
  void WarnOfEtrsEpoch();
  // From ITRS: the epochs at which the estimated solutions hold, the run's for those
  // without a REF_EPOCH.
  OwnEpochs OwnEpochsOf() const;
  // Stations taken at rest, solutions without an epoch, blocks copied as they stand.
  void WarnOfWhatIsNotTransformedAsGiven();

  RunContext& context_;
  const RunSettings& settings_;
  Scan scan_;
  std::vector<std::string> atRest_;        // estimated stations without velocities
  std::vector<std::string> withoutEpoch_;  // from ITRS: solutions of REF_EPOCH 00:000:00000
};

std::optional<Fault> SinexRun::Transform(ParameterSet& set, bool counted) {
  const std::size_t n = set.parameters.size();
  set.values.resize(n);
  set.sigmas.resize(n);
  set.epochs.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    set.values[i] = set.parameters[i]->parsed.value;
    set.sigmas[i] = set.parameters[i]->parsed.sigma;
    set.epochs[i] = set.parameters[i]->parsed.refEpoch;
  }
  const std::size_t groupCount = set.groups.groups.size();
  set.transformed.assign(groupCount, false);
  set.copiedBecause.assign(groupCount, CopyReason::None);
  set.atRest.assign(groupCount, false);
  set.jacobians.assign(groupCount, Matrix6{});
  const bool fromItrs = settings_.direction == Direction::ItrsToEtrs;
  const DeterminationTime& runTime = context_.session.time;
  for (std::size_t g = 0; g < groupCount; ++g) {
    SinexGroups::Group& group = set.groups.groups[g];
    const Parameter& first = *set.parameters[static_cast<std::size_t>(group.members[0])];
    const SinexEpoch& refEpoch = first.parsed.refEpoch;
    // From ITRS each solution holds at its REF_EPOCH; from ETRS89 at the run's time.
    const double epoch =
        fromItrs && !refEpoch.IsNone() ? TimeOf(refEpoch).epoch : runTime.epoch;
    // A station without velocities in a file that gives them is taken as at rest in
    // ETRF2000, as a run with zero velocities takes every point: moved with a zero ITRS
    // velocity it would drift by the plate's motion, centimetres within a few years.
    std::optional<VelocitySource> source;
    if (!set.hasVelocity[g] && settings_.velocitySource == VelocitySource::FromFile) {
      source = VelocitySource::ZeroInEtrf2000;
    }
    if (source) set.atRest[g] = true;
    if (counted && source) atRest_.push_back(Name(first.parsed));
    if (counted && fromItrs && refEpoch.IsNone()) withoutEpoch_.push_back(Name(first.parsed));
    PointState point;
    point.X = set.values[static_cast<std::size_t>(group.members[0])];
    point.Y = set.values[static_cast<std::size_t>(group.members[1])];
    point.Z = set.values[static_cast<std::size_t>(group.members[2])];
    if (set.hasVelocity[g]) {
      point.VX = set.values[static_cast<std::size_t>(group.members[3])];
      point.VY = set.values[static_cast<std::size_t>(group.members[4])];
      point.VZ = set.values[static_cast<std::size_t>(group.members[5])];
    }
    bool inside;
    if (counted) {
      const std::string name = Name(first.parsed);
      OutsideTexts texts;
      texts.name = name;
      auto text = [&](int slot) -> std::string_view {
        if (group.members[slot] < 0) return "0";
        const Parameter& p = *set.parameters[static_cast<std::size_t>(group.members[slot])];
        std::string_view field = std::string_view(p.line).substr(p.parsed.valueColumn, 21);
        while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
        return field;
      };
      texts.x = text(0);
      texts.y = text(1);
      texts.z = text(2);
      texts.vx = text(3);
      texts.vy = text(4);
      texts.vz = text(5);
      inside = context_.HandlePointAt(point, set.hasVelocity[g], texts, epoch, source) ==
               PointOutcome::Transformed;  // geocentric on both sides
    } else {
      inside = IsInDomain(point) && (!set.hasVelocity[g] || IsVelocityPlausible(point));
      if (inside) {
        TransformRequest request = context_.Request(epoch, source);
        request.point = point;
        point = TransformPoint(request);
      }
    }
    if (!inside) {
      set.copiedBecause[g] =
          IsInDomain(point) ? CopyReason::VelocityOutside : CopyReason::PositionOutside;
      continue;
    }
    set.transformed[g] = true;
    set.jacobians[g] = ChainLinearPart(context_.Request(epoch, source));
    const double values[6] = {point.X, point.Y, point.Z, point.VX, point.VY, point.VZ};
    const SinexEpoch written =
        fromItrs ? D17SinexEpoch(refEpoch.fourDigitYear)
                 : EpochOf(runTime.year, runTime.dayOfYear, runTime.hour, runTime.minute,
                           runTime.second, refEpoch.fourDigitYear);
    for (int s = 0; s < group.size; ++s) {
      const auto m = static_cast<std::size_t>(group.members[s]);
      set.values[m] = values[s];
      set.epochs[m] = written;
    }
  }
  // The new standard deviations keep the file's own relation to its matrix (a Bernese
  // file's APRIORI ones are sqrt(diag / variance factor)): sigma' = sigma sqrt(C'_ii / C_ii),
  // C from the block's first matrix, or diag(sigma^2) without one; so a constant factor
  // survives and the way back restores each to its digits. The roots of the diagonal before
  // and after come from the same computation, with J = I for the one before.
  const std::vector<Matrix6> jacobians = JacobiansOf(set);
  std::int32_t faultGroup = -1;
  auto unwritable = [&](SinexMatrixFault fault) -> std::optional<Fault> {
    if (fault == SinexMatrixFault::None) return std::nullopt;
    if (faultGroup < 0) {
      return Fault{KORAVIN_TEXT("Indeks elementa matrike presega število parametrov."), 0};
    }
    const Parameter& first = *set.parameters[static_cast<std::size_t>(
        set.groups.groups[static_cast<std::size_t>(faultGroup)].members[0])];
    return Fault{"Transformirane matrike ali standardnih odklonov postaje " + Name(first.parsed) +
                     KORAVIN_TEXT(" ni mogoče zapisati v obliki SINEX (zunaj obsega)."),
                 first.lineNumber};
  };
  for (const auto& matrix : set.matrices) {
    if (auto fault = unwritable(CheckNewMatrix(set.groups, jacobians, *matrix, faultGroup))) {
      return fault;
    }
  }
  const SinexMatrixCheck* check = set.matrices.empty() ? nullptr : set.matrices.front().get();
  // A CORR matrix gives its standard deviations on its diagonal.
  const bool corr = check != nullptr && check->Form().type == SinexMatrixType::Corr;
  std::vector<double> before = corr ? check->Diagonal() : set.sigmas;
  std::vector<double> after = before;
  if (auto fault = unwritable(NewSigmas(set.groups, std::vector<Matrix6>(groupCount, Identity6()),
                                        check, before, faultGroup))) {
    return fault;
  }
  if (auto fault = unwritable(NewSigmas(set.groups, jacobians, check, after, faultGroup))) {
    return fault;
  }
  // Each station solution's own covariance before the run, for the report.
  set.stationCovariances.assign(groupCount, Matrix6{});
  for (std::size_t g = 0; g < groupCount; ++g) {
    const SinexGroups::Group& group = set.groups.groups[g];
    Matrix6& c = set.stationCovariances[g];
    if (check != nullptr && check->HasCovariance()) {
      c = check->CovarianceBlock(g);
    } else {
      for (int a = 0; a < group.size; ++a) {
        const double s = before[static_cast<std::size_t>(group.members[a])];
        c[a][a] = s * s;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t g = set.groups.groupOf[i];
    if (g < 0 || !set.transformed[static_cast<std::size_t>(g)]) continue;
    // A parameter without a standard deviation of its own (none given, or 0) keeps it.
    if (!(set.sigmas[i] > 0.0 && before[i] > 0.0)) continue;
    set.sigmas[i] *= after[i] / before[i];
    // Never a number the format cannot write (NaN, 0 for a tiny one, a column too wide).
    if (!(set.sigmas[i] >= kSinexSmallestWritten && set.sigmas[i] < kSinexLargestWritten)) {
      faultGroup = g;
      return unwritable(SinexMatrixFault::NotWritable);
    }
  }
  return std::nullopt;
}

OwnEpochs SinexRun::OwnEpochsOf() const {
  OwnEpochs epochs;
  for (const SinexGroups::Group& group : scan_.estimates.groups.groups) {
    const SinexEpoch& refEpoch =
        scan_.estimates.parameters[static_cast<std::size_t>(group.members[0])]->parsed.refEpoch;
    epochs.runTimeUsed = epochs.runTimeUsed || refEpoch.IsNone();
    const double epoch =
        refEpoch.IsNone() ? context_.session.time.epoch : TimeOf(refEpoch).epoch;
    epochs.first = epochs.count == 0 ? epoch : std::min(epochs.first, epoch);
    epochs.last = epochs.count == 0 ? epoch : std::max(epochs.last, epoch);
    ++epochs.count;
  }
  return epochs;
}

void SinexRun::WarnOfEtrsEpoch() {
  if (settings_.direction != Direction::EtrsToItrs) return;
  const SinexEpoch d17 = D17SinexEpoch(false);
  for (std::size_t g = 0; g < scan_.estimates.groups.groups.size(); ++g) {
    const SinexGroups::Group& group = scan_.estimates.groups.groups[g];
    SinexEpoch epoch = scan_.estimates.parameters[static_cast<std::size_t>(group.members[0])]
                           ->parsed.refEpoch;
    epoch.fourDigitYear = false;
    if (epoch == d17) continue;
    std::string text = "Epoha koordinat (REF_EPOCH) v datoteki " + settings_.inputName + " je ";
    AppendSinexEpoch(text, epoch);
    text += ", epoha " + SourceFrameName(settings_) + " pa ";
    AppendSinexEpoch(text, d17);
    text += ".   \nPreveri datoteko (oz. nastavitve za transformacijo)!   ";
    context_.ShowWarning(text);
    return;  // once, for the first station that differs
  }
}

void SinexRun::WarnOfWhatIsNotTransformedAsGiven() {
  if (!atRest_.empty()) {
    context_.ShowWarning(
        KORAVIN_TEXT("Postaje brez hitrosti (VELX, VELY, VELZ) so transformirane kot mirujoče v "
                     "ETRF2000 (ničelni vektorji hitrosti): ") +
        ListOf(atRest_) + ".");
  }
  if (!withoutEpoch_.empty()) {
    const DeterminationTime& t = context_.session.time;
    std::string text = KORAVIN_TEXT("Rešitve brez epohe (REF_EPOCH 00:000:00000) so "
                                    "transformirane za dan določitve koordinat ");
    AppendDate(text, t.day, t.month, t.year);
    text += ": " + ListOf(withoutEpoch_) + ".";
    context_.ShowWarning(text);
  }
  if (!scan_.normalEquationBlocks.empty()) {
    context_.ShowWarning(KORAVIN_TEXT("Normalne enačbe (") +
                         ListOf(scan_.normalEquationBlocks, "+") +
                         KORAVIN_TEXT(") so prepisane netransformirane."));
  }
  if (!scan_.unknownBlocks.empty()) {
    context_.ShowWarning(KORAVIN_TEXT("Bloki, ki jih oblika SINEX ne pozna, so prepisani "
                                      "netransformirani: ") +
                         ListOf(scan_.unknownBlocks, "+") + ".");
  }
}

KindEnd SinexRun::Run() {
  const std::string& inputName = settings_.inputName;
  context_.ShowCheckingStatus();
  LineReader input;
  if (!context_.OpenInput(input)) return KindEnd::Refused;
  // A stream is read once: the whole of it is kept for the second reading, in memory up to
  // 64 MiB and beyond that in a temporary file.
  if (context_.io.IsStream()) {
    input.SetLookAhead(std::size_t{64} << 20);
    input.SetSpill(true);
  }

  const std::optional<Fault> fault =
      ScanFile(input, scan_, [this] { return context_.KeepGoing(); });
  if (scan_.interrupted) {
    input.Close();
    return KindEnd::Interrupted;
  }
  if (input.LookAheadFull()) {
    input.Close();
    context_.ShowError(KORAVIN_TEXT("Datoteke SINEX na standardnem vhodu ni bilo mogoče "
                                    "shraniti za drugo branje (premalo prostora za začasno "
                                    "datoteko).\nShrani jo v datoteko in transformiraj "
                                    "datoteko!   "));
    context_.ShowStatus("");
    return KindEnd::Refused;
  }
  if (input.Failed()) {
    input.Close();
    return context_.ReadFailure() == KindEnd::Interrupted ? KindEnd::Interrupted
                                                            : KindEnd::Refused;
  }
  if (scan_.packed) {
    input.Close();
    context_.ShowError(PackedFileMessage(inputName));
    context_.ShowStatus("");
    return KindEnd::Refused;
  }
  if (fault) {
    input.Close();
    context_.ShowError(FaultMessage(inputName, *fault));
    context_.ShowStatus("");
    return KindEnd::Refused;
  }

  // The velocity source follows the file: its own velocities, or none at all.
  bool anyVelocity = false;
  for (bool v : scan_.estimates.hasVelocity) anyVelocity = anyVelocity || v;
  const bool fromFile = settings_.velocitySource == VelocitySource::FromFile;
  if (anyVelocity && !fromFile) {
    input.Close();
    context_.ShowError("Datoteka " + inputName +
                       KORAVIN_TEXT(" vsebuje hitrosti postaj (VELX, VELY, VELZ); ničelni "
                                    "vektorji hitrosti bi jim nasprotovali.\nIzberi hitrosti "
                                    "iz vhodne datoteke!   "));
    context_.ShowStatus("");
    return KindEnd::Refused;
  }
  if (!anyVelocity && fromFile) {
    input.Close();
    context_.ShowError("Datoteka " + inputName +
                       KORAVIN_TEXT(" ne vsebuje hitrosti postaj (VELX, VELY, VELZ).\nIzberi "
                                    "ničelne vektorje hitrosti!   "));
    context_.ShowStatus("");
    return KindEnd::Refused;
  }
  if (scan_.estimates.groups.groups.empty()) {
    input.Close();
    context_.ShowError("V datoteki " + inputName +
                       KORAVIN_TEXT(" ni koordinat postaj (STAX, STAY, STAZ)!   "));
    context_.ShowStatus("");
    return KindEnd::Refused;
  }
  // Every frame the file names for its data, ITRS or ETRS89, against the source frame.
  const std::string expected = SourceFrameName(settings_);
  std::vector<std::string> otherFrames;
  for (const std::string& frame : scan_.frames) {
    if (!SinexFrameNameStandsFor(frame, expected)) otherFrames.push_back(frame);
  }
  if (!otherFrames.empty()) {
    context_.ShowWarning(KORAVIN_TEXT("Izvorni referenčni sestav v datoteki ") + inputName +
                         " bi moral biti " + expected + ", datoteka pa navaja " +
                         ListOf(otherFrames) +
                         ". Preveri datoteko (oz. nastavitve za transformacijo)!");
  }
  WarnOfEtrsEpoch();
  context_.EndCheckPass(input);

  if (!context_.FormFileNames()) return KindEnd::Stopped;
  if (settings_.direction == Direction::ItrsToEtrs) context_.report.UseOwnEpochs(OwnEpochsOf());
  context_.ShowCheckingStatus();
  if (!context_.StartMainPass(input)) return context_.StopEnd();
  if (settings_.direction == Direction::ItrsToEtrs) {
    // The header's date and epoch are the run's; a SINEX solution holds at its own.
    context_.report.WriteNote(KORAVIN_TEXT(
        "Epoha določitve koordinat vsake rešitve je njena REF_EPOCH v vhodni datoteki SINEX."));
  }

  std::optional<Fault> unwritable = Transform(scan_.estimates, true);
  if (!unwritable) unwritable = Transform(scan_.aprioris, false);
  if (!unwritable && (scan_.normal.vectorLine > 0 || scan_.normal.matrixLine > 0)) {
    unwritable = TransformNormalEquations(scan_.normal, scan_.aprioris);
  }
  if (unwritable) {
    input.Close();
    context_.ShowError(FaultMessage(inputName, *unwritable));
    return KindEnd::Stopped;
  }
  WriteSinexReport(context_.report, scan_);
  WarnOfWhatIsNotTransformedAsGiven();

  // Parameters of other types are copied as they stand.
  std::map<std::string, int> others;
  for (const auto& p : scan_.estimates.parameters) {
    if (SlotOf(p->parsed.type) < 0) ++others[std::string(p->parsed.type)];
  }
  if (!others.empty()) {
    std::string text = KORAVIN_TEXT("Parametri, ki niso koordinate ali hitrosti postaj, so "
                                    "prepisani netransformirani:");
    bool firstType = true;
    for (const auto& [type, count] : others) {
      text += firstType ? " " : ", ";
      firstType = false;
      text += type + " (" + std::to_string(count) + ")";
    }
    text += '.';
    context_.ShowWarning(text);
  }

  if (!Writer(context_, scan_).Write(input)) {
    input.Close();
    return context_.InputChanged();
  }
  return context_.FinishMainPass(input);
}

}  // namespace

KindEnd ProcessSinexFile(RunContext& context) {
  SinexRun run(context);
  return run.Run();
}

}  // namespace koravin
