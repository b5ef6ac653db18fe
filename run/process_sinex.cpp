// The SINEX kind end to end: a first reading checks the whole file and collects the
// parameters and what the matrices need; each station solution (site, point code, SOLN)
// with STAX/STAY/STAZ and, where given, VELX/VELY/VELZ is one point of the chain; the
// second reading writes the file anew, its station parameters and their matrices
// transformed, every other line as it stands.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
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

#ifndef KORAVIN_VERSION
#define KORAVIN_VERSION "1.0"
#endif

namespace koravin {
namespace {

enum class Block { None, Reference, Comment, Estimate, Apriori, MatrixEstimate, MatrixApriori, Other };

Block BlockOf(std::string_view name) {
  if (name == "FILE/REFERENCE") return Block::Reference;
  if (name == "FILE/COMMENT") return Block::Comment;
  if (name == "SOLUTION/ESTIMATE") return Block::Estimate;
  if (name == "SOLUTION/APRIORI") return Block::Apriori;
  if (name == "SOLUTION/MATRIX_ESTIMATE") return Block::MatrixEstimate;
  if (name == "SOLUTION/MATRIX_APRIORI") return Block::MatrixApriori;
  return Block::Other;
}

// "+SOLUTION/MATRIX_ESTIMATE L COVA": the name, and the words after it.
std::string_view BlockName(std::string_view line) {
  std::string_view name = line.substr(1);
  const std::size_t blank = name.find_first_of(" \t");
  return blank == std::string_view::npos ? name : name.substr(0, blank);
}

std::string_view BlockWords(std::string_view line) {
  const std::size_t blank = line.find_first_of(" \t");
  return blank == std::string_view::npos ? std::string_view() : line.substr(blank);
}

// The slot of a station parameter: 0-2 STAX..STAZ, 3-5 VELX..VELZ; -1 for other types.
int SlotOf(std::string_view type) {
  if (type == "STAX") return 0;
  if (type == "STAY") return 1;
  if (type == "STAZ") return 2;
  if (type == "VELX") return 3;
  if (type == "VELY") return 4;
  if (type == "VELZ") return 5;
  return -1;
}

// One parameter line as read.
struct Parameter {
  std::string line;
  SinexParameterLine parsed;  // its views point into `line`
  std::uint64_t lineNumber = 0;
};

// One block of parameters (ESTIMATE or APRIORI) with its station solutions.
struct ParameterSet {
  std::vector<std::unique_ptr<Parameter>> parameters;  // by index from 0
  SinexGroups groups;
  std::vector<bool> hasVelocity;                       // by group
  std::vector<std::uint64_t> groupLine;                // the line of each group's first member
  std::vector<std::unique_ptr<SinexMatrixCheck>> matrices;
  bool closed = false;
  // After the transformation: the new values, standard deviations and epochs.
  std::vector<double> values;
  std::vector<double> sigmas;
  std::vector<SinexEpoch> epochs;
  std::vector<bool> transformed;  // by group
  std::vector<Matrix6> jacobians;  // by group
};

// A fault of the file: its text and the line it was found in.
struct Fault {
  std::string text;
  std::uint64_t line = 0;
};

std::string Name(const SinexParameterLine& p) {
  std::string name(p.site);
  name += ' ';
  name += p.point;
  name += ' ';
  name += p.soln;
  return name;
}

// Forms the station solutions of a closed block of parameters.
std::optional<Fault> GroupParameters(ParameterSet& set) {
  const std::size_t n = set.parameters.size();
  set.groups.groupOf.assign(n, -1);
  set.groups.slotOf.assign(n, -1);
  std::map<std::string, std::int32_t> byName;
  for (std::size_t i = 0; i < n; ++i) {
    const Parameter& p = *set.parameters[i];
    const int slot = SlotOf(p.parsed.type);
    if (slot < 0) continue;
    const auto [it, added] =
        byName.emplace(Name(p.parsed), static_cast<std::int32_t>(set.groups.groups.size()));
    if (added) {
      set.groups.groups.emplace_back();
      set.groupLine.push_back(p.lineNumber);
    }
    SinexGroups::Group& group = set.groups.groups[static_cast<std::size_t>(it->second)];
    if (group.members[slot] >= 0) {
      return Fault{"Parameter " + std::string(p.parsed.type) + " postaje " + Name(p.parsed) +
                       " je podan dvakrat.",
                   p.lineNumber};
    }
    const std::string_view unit = slot < 3 ? "m" : "m/y";
    if (p.parsed.unit != unit) {
      return Fault{"Enota parametra " + std::string(p.parsed.type) + " postaje " +
                       Name(p.parsed) + " je " + std::string(p.parsed.unit) + " namesto " +
                       std::string(unit) + KORAVIN_TEXT(" (mešane enote)."),
                   p.lineNumber};
    }
    for (int s = 0; s < 6; ++s) {
      const std::int32_t m = group.members[s];
      if (m >= 0 && !(set.parameters[static_cast<std::size_t>(m)]->parsed.refEpoch ==
                      p.parsed.refEpoch)) {
        return Fault{KORAVIN_TEXT("Parametri postaje ") + Name(p.parsed) +
                         KORAVIN_TEXT(" imajo različne epohe."),
                     p.lineNumber};
      }
    }
    group.members[slot] = static_cast<std::int32_t>(i);
    set.groups.groupOf[i] = it->second;
    set.groups.slotOf[i] = static_cast<std::int8_t>(slot);
  }
  set.hasVelocity.assign(set.groups.groups.size(), false);
  for (std::size_t g = 0; g < set.groups.groups.size(); ++g) {
    SinexGroups::Group& group = set.groups.groups[g];
    const bool position = group.members[0] >= 0 && group.members[1] >= 0 && group.members[2] >= 0;
    const bool anyPosition = group.members[0] >= 0 || group.members[1] >= 0 || group.members[2] >= 0;
    const bool velocity = group.members[3] >= 0 && group.members[4] >= 0 && group.members[5] >= 0;
    const bool anyVelocity = group.members[3] >= 0 || group.members[4] >= 0 || group.members[5] >= 0;
    std::int32_t any = -1;
    for (std::int32_t m : group.members) {
      if (m >= 0) any = m;
    }
    const std::string name = Name(set.parameters[static_cast<std::size_t>(any)]->parsed);
    if (!anyPosition) {
      return Fault{"Postaja " + name + " ima hitrosti brez koordinat (STAX, STAY, STAZ).",
                   set.groupLine[g]};
    }
    if (!position) {
      return Fault{"Postaji " + name + " manjka del koordinat (STAX, STAY, STAZ).",
                   set.groupLine[g]};
    }
    if (anyVelocity && !velocity) {
      return Fault{"Postaji " + name + " manjka del hitrosti (VELX, VELY, VELZ).",
                   set.groupLine[g]};
    }
    group.size = velocity ? 6 : 3;
    set.hasVelocity[g] = velocity;
  }
  return std::nullopt;
}

// The decimal year of an epoch as the run computes it from a date and time.
DeterminationTime TimeOf(const SinexEpoch& epoch) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  DeterminationTime time;
  time.year = epoch.year;
  int day = epoch.dayOfYear;
  int month = 1;
  for (; month < 12; ++month) {
    const int days = kDays[month - 1] + (month == 2 && IsLeapYear(epoch.year) ? 1 : 0);
    if (day <= days) break;
    day -= days;
  }
  time.month = month;
  time.day = day;
  const int seconds = epoch.seconds < 86400 ? epoch.seconds : 86399;
  time.hour = seconds / 3600;
  time.minute = seconds / 60 % 60;
  time.second = seconds % 60;
  ComputeEpoch(time);
  return time;
}

SinexEpoch EpochOf(int year, int dayOfYear, int hour, int minute, int second, bool fourDigits) {
  SinexEpoch epoch;
  epoch.year = year;
  epoch.dayOfYear = dayOfYear;
  epoch.seconds = hour * 3600 + minute * 60 + second;
  epoch.fourDigitYear = fourDigits;
  return epoch;
}

int DayOfYear(int year, int month, int day) {
  DeterminationTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  ComputeEpoch(time);
  return time.dayOfYear;
}

// D17's reference epoch, 1 October 2016 10:10:00: "16:275:36600".
SinexEpoch D17SinexEpoch(bool fourDigits) { return EpochOf(2016, 275, 10, 10, 0, fourDigits); }

std::string FaultMessage(const std::string& inputName, const Fault& fault) {
  std::string text = "Oblika vhodne datoteke " + inputName + KORAVIN_TEXT(" ni ustrezna!\n") +
                     fault.text;
  if (fault.line > 0) {
    text += " (";
    text += std::to_string(fault.line);
    text += ". vrstica)";
  }
  text += "   ";
  return text;
}

// Everything the first reading learns.
struct Scan {
  std::optional<SinexHeader> header;
  ParameterSet estimates;
  ParameterSet aprioris;
  std::optional<SinexFrameName> frame;
  bool hasComment = false;
  bool hasReference = false;
  bool hasSoftware = false;
  bool packed = false;  // gzip or compress
  bool interrupted = false;  // the run was asked to stop while the file was read
};

const char* LineFaultText(SinexLineFault fault) {
  switch (fault) {
    case SinexLineFault::Number: return KORAVIN_TEXT("Vrednost v vrstici ni število.").c_str();
    case SinexLineFault::Epoch:
      return KORAVIN_TEXT("Epoha ni v obliki YY:DDD:SSSSS ali YYYY:DDD:SSSSS.").c_str();
    default: return KORAVIN_TEXT("Stolpci vrstice niso v predpisani obliki.").c_str();
  }
}

// The text of a fault of a matrix block of `set` found by its first reading.
std::string MatrixFaultText(SinexMatrixFault fault, const SinexMatrixCheck& matrix,
                            const ParameterSet& set) {
  switch (fault) {
    case SinexMatrixFault::IndexBeyond:
      return KORAVIN_TEXT("Indeks elementa matrike presega število parametrov.");
    case SinexMatrixFault::GivenTwice: return "Element matrike je podan dvakrat.";
    case SinexMatrixFault::DiagonalBeyondFormat:
      return KORAVIN_TEXT("Diagonalni element matrike je zunaj obsega, ki ga oblika SINEX "
                          "zapiše (varianca od 1E-99 do 1E+99).");
    case SinexMatrixFault::CorrelationBeyondOne:
      return KORAVIN_TEXT("Korelacija elementa matrike je po absolutni vrednosti večja od 1.");
    case SinexMatrixFault::NotPositiveDefinite: {
      const auto& group = set.groups.groups[static_cast<std::size_t>(matrix.FaultGroup())];
      return "Matrika postaje " +
             Name(set.parameters[static_cast<std::size_t>(group.members[0])]->parsed) +
             " ni pozitivno definitna.";
    }
    default: return "Diagonala matrike ni pozitivna.";
  }
}

std::optional<Fault> ScanFile(LineReader& input, Scan& scan,
                              const std::function<bool()>& keepGoing) {
  std::string_view line;
  if (!input.ReadLine(line)) return Fault{"Datoteka je prazna.", 1};
  if (IsPackedSinex(line)) {
    scan.packed = true;
    return Fault{};
  }
  scan.header = ParseSinexHeader(line);
  if (!scan.header) {
    return Fault{KORAVIN_TEXT("Prva vrstica ni glava SINEX (%=SNX 2.xx ...)."), 1};
  }
  Block block = Block::None;
  std::string blockName;
  std::uint64_t blockLine = 0;
  SinexMatrixCheck* matrix = nullptr;
  bool ended = false;
  while (input.ReadLine(line)) {
    const std::uint64_t number = input.LineNumber();
    if (ended) break;
    if (!keepGoing()) {
      scan.interrupted = true;
      return std::nullopt;
    }
    if (line.empty() || line[0] == '*') continue;
    if (line[0] == '+') {
      if (block != Block::None) {
        return Fault{"Blok +" + blockName + KORAVIN_TEXT(" ni zaključen."), blockLine};
      }
      blockName = std::string(BlockName(line));
      blockLine = number;
      block = BlockOf(blockName);
      if (block == Block::Reference) scan.hasReference = true;
      if (block == Block::Comment) scan.hasComment = true;
      if (block == Block::MatrixEstimate || block == Block::MatrixApriori) {
        const auto form = ParseSinexMatrixForm(BlockWords(line));
        if (!form) {
          return Fault{"Oblika matrike (L ali U; COVA, CORR ali INFO) ni podana.", number};
        }
        ParameterSet& set = block == Block::MatrixEstimate ? scan.estimates : scan.aprioris;
        set.matrices.push_back(std::make_unique<SinexMatrixCheck>(
            static_cast<std::int32_t>(set.parameters.size()), *form, set.groups));
        matrix = set.matrices.back().get();
      }
      continue;
    }
    if (line[0] == '-') {
      if (block == Block::None || BlockName(line) != blockName) {
        return Fault{"Blok " + std::string(line) + " ni bil odprt.", number};
      }
      if (block == Block::Estimate || block == Block::Apriori) {
        ParameterSet& set = block == Block::Estimate ? scan.estimates : scan.aprioris;
        for (std::size_t i = 0; i < set.parameters.size(); ++i) {
          if (!set.parameters[i]) {
            return Fault{"Parameter z indeksom " + std::to_string(i + 1) + " manjka.", blockLine};
          }
        }
        if (auto fault = GroupParameters(set)) return fault;
        set.closed = true;
      }
      if (matrix != nullptr) {
        const SinexMatrixFault fault = matrix->Finish(keepGoing);
        if (fault == SinexMatrixFault::Stopped) {
          scan.interrupted = true;
          return std::nullopt;
        }
        if (fault != SinexMatrixFault::None) {
          const ParameterSet& set = block == Block::MatrixEstimate ? scan.estimates : scan.aprioris;
          return Fault{MatrixFaultText(fault, *matrix, set),
                       matrix->FaultLine() > 0 ? matrix->FaultLine() : blockLine};
        }
        matrix = nullptr;
      }
      block = Block::None;
      continue;
    }
    if (line[0] == '%') {
      if (line.substr(0, 7) == "%ENDSNX") {
        if (block != Block::None) {
          return Fault{"Blok +" + blockName + KORAVIN_TEXT(" ni zaključen."), blockLine};
        }
        ended = true;
      }
      continue;
    }
    switch (block) {
      case Block::Reference:
      case Block::Comment:
        if (block == Block::Reference && line.substr(0, 9) == " SOFTWARE") {
          scan.hasSoftware = true;
        }
        if (!scan.frame) {
          if (auto frame = FindSinexFrameName(line)) scan.frame = std::move(frame);
        }
        break;
      case Block::Estimate:
      case Block::Apriori: {
        ParameterSet& set = block == Block::Estimate ? scan.estimates : scan.aprioris;
        auto parameter = std::make_unique<Parameter>();
        parameter->line = std::string(line);
        parameter->lineNumber = number;
        const SinexLineFault fault = ParseSinexParameterLine(parameter->line, parameter->parsed);
        if (fault != SinexLineFault::None) return Fault{LineFaultText(fault), number};
        const auto index = static_cast<std::size_t>(parameter->parsed.index);
        if (set.parameters.size() < index) set.parameters.resize(index);
        if (set.parameters[index - 1]) {
          return Fault{"Parameter z indeksom " + std::to_string(index) + " je podan dvakrat.",
                       number};
        }
        set.parameters[index - 1] = std::move(parameter);
        break;
      }
      case Block::MatrixEstimate:
      case Block::MatrixApriori: {
        SinexMatrixLine parsed;
        const SinexLineFault fault = ParseSinexMatrixLine(line, parsed);
        if (fault != SinexLineFault::None) return Fault{LineFaultText(fault), number};
        if (const SinexMatrixFault fault = matrix->Add(parsed, number);
            fault != SinexMatrixFault::None) {
          const ParameterSet& set = block == Block::MatrixEstimate ? scan.estimates : scan.aprioris;
          return Fault{MatrixFaultText(fault, *matrix, set), matrix->FaultLine()};
        }
        break;
      }
      default:
        break;
    }
  }
  if (input.Failed()) return std::nullopt;  // the caller says the file cannot be read
  if (block != Block::None) {
    return Fault{"Blok +" + blockName + KORAVIN_TEXT(" ni zaključen."), blockLine};
  }
  if (!ended) {
    return Fault{KORAVIN_TEXT("Datoteka se ne konča z vrstico %ENDSNX."), input.LineNumber()};
  }
  return std::nullopt;
}

// The target frame's name as a SINEX line writes it.
std::string TargetFrameName(const RunSettings& settings) {
  if (settings.direction == Direction::EtrsToItrs) return std::string(ItrsName(settings.itrsRealization));
  return settings.etrsRealization == EtrsRealization::D96_17 ? "D96-17" : "D17";
}

std::string SourceFrameName(const RunSettings& settings) {
  if (settings.direction == Direction::ItrsToEtrs) return std::string(ItrsName(settings.itrsRealization));
  return settings.etrsRealization == EtrsRealization::D96_17 ? "D96-17" : "D17";
}

Matrix6 Identity6() {
  Matrix6 m{};
  for (int i = 0; i < 6; ++i) m[i][i] = 1.0;
  return m;
}

// J of every station solution: identity for one left untransformed.
std::vector<Matrix6> JacobiansOf(const ParameterSet& set) {
  std::vector<Matrix6> jacobians = set.jacobians;
  for (std::size_t g = 0; g < jacobians.size(); ++g) {
    if (!set.transformed[g]) jacobians[g] = Identity6();
  }
  return jacobians;
}

// The maps of a matrix form: J, or J^-T for INFO.
SinexGroups MapsFor(const ParameterSet& set, SinexMatrixType type) {
  return SinexMaps(set.groups, JacobiansOf(set), type);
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
  // False when a matrix block is not what the first reading saw (message shown).
  bool WriteFile(LineReader& input);
  // The end of the writing at a fault of a matrix block's second reading: stopped by the
  // run (true: the main pass's end tells how), or not what the first reading saw (false,
  // message shown): the file changed meanwhile.
  bool MatrixEnd(SinexMatrixFault fault);
  void WriteParameter(const ParameterSet& set, std::size_t index, std::string& out);
  std::string ReplaceFrame(std::string_view line) const;

  RunContext& context_;
  const RunSettings& settings_;
  Scan scan_;
  SinexGroups maps_;  // of the matrix block being written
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
      inside = context_.HandlePointAt(point, set.hasVelocity[g], texts, epoch) ==
               PointOutcome::Transformed;  // geocentric on both sides
    } else {
      inside = IsInDomain(point) && (!set.hasVelocity[g] || IsVelocityPlausible(point));
      if (inside) {
        TransformRequest request = context_.Request(epoch);
        request.point = point;
        point = TransformPoint(request);
      }
    }
    if (!inside) continue;
    set.transformed[g] = true;
    set.jacobians[g] = ChainLinearPart(context_.Request(epoch));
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
  // The new standard deviations from the block's first matrix (or its own, without one).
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
  if (check != nullptr && check->Form().type == SinexMatrixType::Corr) {
    // The standard deviations of a CORR matrix stand on its diagonal.
    std::vector<double> sigmas = check->Diagonal();
    if (auto fault = unwritable(NewSigmas(set.groups, jacobians, check, sigmas, faultGroup))) {
      return fault;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (set.groups.groupOf[i] >= 0) set.sigmas[i] = sigmas[i];
    }
    return std::nullopt;
  }
  return unwritable(NewSigmas(set.groups, jacobians, check, set.sigmas, faultGroup));
}

std::string SinexRun::ReplaceFrame(std::string_view line) const {
  const auto frame = FindSinexFrameName(line);
  if (!frame) return std::string(line);
  std::string out(line.substr(0, frame->position));
  out += TargetFrameName(settings_);
  out.append(line.substr(frame->position + frame->length));
  return out;
}

void SinexRun::WriteParameter(const ParameterSet& set, std::size_t index, std::string& out) {
  const Parameter& p = *set.parameters[index];
  const std::int32_t g = set.groups.groupOf[index];
  if (g < 0 || !set.transformed[static_cast<std::size_t>(g)]) {
    out += p.line;
  } else {
    AppendSinexParameterLine(out, p.line, p.parsed, set.epochs[index], set.values[index],
                             set.sigmas[index]);
  }
  out += "\r\n";
}

bool SinexRun::WriteFile(LineReader& input) {
  OutputFile& output = context_.output;
  std::string out;
  std::string_view line;
  const LocalDateTime& now = context_.now;
  const SinexEpoch created = EpochOf(now.year, DayOfYear(now.year, now.month, now.day), now.hour,
                                     now.minute, now.second, false);
  const bool fromItrs = settings_.direction == Direction::ItrsToEtrs;
  std::string comment = " KORAVIN ";
  comment += KORAVIN_VERSION;
  comment += ": " + SourceFrameName(settings_) + " -> " + TargetFrameName(settings_);
  if (fromItrs) {
    comment += ", from REF_EPOCH to 2016.75 (D17)";
  } else {
    char epoch[32];
    std::snprintf(epoch, sizeof epoch, "%.4f", context_.session.time.epoch);
    for (char* c = epoch; *c != '\0'; ++c) {
      if (*c == ',') *c = '.';
    }
    comment += std::string(", from 2016.75 to ") + epoch;
  }
  const std::string software = std::string(" SOFTWARE           KORAVIN ") + KORAVIN_VERSION;

  Block block = Block::None;
  std::unique_ptr<SinexMatrixTransformer> transformer;
  ParameterSet* set = nullptr;
  std::size_t matrixOrdinal[2] = {0, 0};
  bool first = true;
  while (context_.KeepGoing() && input.ReadLine(line)) {
    out.clear();
    if (first) {
      first = false;
      out = ReplaceSinexCreation(line, *scan_.header, created);
      out += "\r\n";
      if (!scan_.hasComment && !scan_.hasReference) {
        out += "+FILE/COMMENT\r\n" + comment + "\r\n-FILE/COMMENT\r\n";
      }
      output.Write(out);
      continue;
    }
    if (!line.empty() && line[0] == '+' && block == Block::None) {
      block = BlockOf(BlockName(line));
      if (block == Block::Estimate) set = &scan_.estimates;
      if (block == Block::Apriori) set = &scan_.aprioris;
      if (block == Block::MatrixEstimate || block == Block::MatrixApriori) {
        const bool estimate = block == Block::MatrixEstimate;
        set = estimate ? &scan_.estimates : &scan_.aprioris;
        const SinexMatrixCheck& check = *set->matrices[matrixOrdinal[estimate ? 0 : 1]++];
        std::vector<double> oldSigmas;
        std::vector<double> newSigmas;
        if (check.Form().type == SinexMatrixType::Corr) {
          oldSigmas = check.Diagonal();
          newSigmas = oldSigmas;
          std::int32_t faultGroup = -1;  // none: Transform checked them
          NewSigmas(set->groups, JacobiansOf(*set), &check, newSigmas, faultGroup);
        }
        maps_ = MapsFor(*set, check.Form().type);
        transformer = std::make_unique<SinexMatrixTransformer>(
            check, maps_, std::move(oldSigmas), std::move(newSigmas), [&](std::string& text) {
              output.Write(text);
              text.clear();
              return context_.KeepGoing();
            });
      }
      out.append(line);
      out += "\r\n";
      output.Write(out);
      continue;
    }
    if (!line.empty() && line[0] == '-' && block != Block::None) {
      if (transformer) {
        if (const SinexMatrixFault fault = transformer->Finish(out);
            fault != SinexMatrixFault::None) {
          return MatrixEnd(fault);
        }
        transformer.reset();
      }
      if (block == Block::Reference && !scan_.hasSoftware) out += software + "\r\n";
      if (block == Block::Comment) out += comment + "\r\n";
      out.append(line);
      out += "\r\n";
      if (block == Block::Reference && !scan_.hasComment) {
        out += "+FILE/COMMENT\r\n" + comment + "\r\n-FILE/COMMENT\r\n";
      }
      block = Block::None;
      output.Write(out);
      continue;
    }
    if (block == Block::None && line.substr(0, 7) == "%ENDSNX") {
      out.append(line);
      out += "\r\n";
      output.Write(out);
      break;  // what follows the end is no part of the file
    }
    const bool commentLine = line.empty() || line[0] == '*';
    switch (commentLine ? Block::None : block) {
      case Block::Reference:
        if (line.substr(0, 9) == " SOFTWARE") {
          out += software;
        } else {
          out += ReplaceFrame(line);
        }
        out += "\r\n";
        break;
      case Block::Comment:
        out += ReplaceFrame(line);
        out += "\r\n";
        break;
      case Block::Estimate:
      case Block::Apriori: {
        SinexParameterLine parsed;
        ParseSinexParameterLine(line, parsed);
        WriteParameter(*set, static_cast<std::size_t>(parsed.index - 1), out);
        break;
      }
      case Block::MatrixEstimate:
      case Block::MatrixApriori: {
        SinexMatrixLine parsed;
        ParseSinexMatrixLine(line, parsed);
        if (const SinexMatrixFault fault = transformer->Add(parsed, out);
            fault != SinexMatrixFault::None) {
          return MatrixEnd(fault);
        }
        break;
      }
      default:
        out.append(line);
        out += "\r\n";
        break;
    }
    output.Write(out);
  }
  return true;
}

bool SinexRun::MatrixEnd(SinexMatrixFault fault) {
  if (fault == SinexMatrixFault::Stopped) return true;
  context_.ShowError("Datoteka " + settings_.inputName +
                     " se je med transformacijo spremenila; izhodne datoteke niso bile "
                     "spremenjene!   ");
  return false;
}

KindEnd SinexRun::Run() {
  const std::string& inputName = settings_.inputName;
  context_.ShowCheckingStatus();
  LineReader input;
  if (!context_.OpenInput(input)) return KindEnd::Refused;
  // A stream is read once: the whole of it is kept for the second reading.
  if (context_.io.IsStream()) input.SetLookAhead(SIZE_MAX);

  const std::optional<Fault> fault =
      ScanFile(input, scan_, [this] { return context_.KeepGoing(); });
  if (scan_.interrupted) {
    input.Close();
    return KindEnd::Interrupted;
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
  if (scan_.frame) {
    const std::string_view expected =
        ExpectedSourceFrame(settings_.itrsRealization, settings_.direction);
    if (!DatumNamesFrame(scan_.frame->name, expected)) {
      context_.ShowWarning(KORAVIN_TEXT("Izvorni referenčni sestav v datoteki ") + inputName +
                           " bi moral biti " + std::string(expected) + ", datoteka pa navaja " +
                           scan_.frame->name +
                           ". Preveri datoteko (oz. nastavitve za transformacijo)!");
    }
  }
  context_.EndCheckPass(input);

  if (!context_.FormFileNames()) return KindEnd::Stopped;
  context_.ShowCheckingStatus();
  if (!context_.StartMainPass(input)) return context_.StopEnd();
  if (settings_.direction == Direction::ItrsToEtrs) {
    // The header's date and epoch are the run's; a SINEX solution holds at its own.
    context_.report.WriteNote(KORAVIN_TEXT(
        "Epoha določitve koordinat vsake rešitve je njena REF_EPOCH v vhodni datoteki SINEX."));
  }

  std::optional<Fault> unwritable = Transform(scan_.estimates, true);
  if (!unwritable) unwritable = Transform(scan_.aprioris, false);
  if (unwritable) {
    input.Close();
    context_.ShowError(FaultMessage(inputName, *unwritable));
    return KindEnd::Stopped;
  }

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

  if (!WriteFile(input)) {
    input.Close();
    return KindEnd::Stopped;
  }
  return context_.FinishMainPass(input);
}

}  // namespace

KindEnd ProcessSinexFile(RunContext& context) {
  SinexRun run(context);
  return run.Run();
}

}  // namespace koravin
