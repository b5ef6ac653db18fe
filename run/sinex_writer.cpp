/*
 * Reads the input a second time and writes the output as it goes, replacing what the run changed
 * and copying the rest. Write keeps in step with the block list of the Scan: parameter lines are
 * looked up by index and rewritten from their set, matrix lines pass through a transformer that
 * lives from the opening to the closing line of its block, and frame names are exchanged in the
 * reference and comment lines. The new values, sigmas, epochs and Jacobians must be in the sets
 * beforehand. A false result means that the file no longer matches the first reading.
 */
#include "run/sinex_writer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

#ifndef KORAVIN_VERSION
#define KORAVIN_VERSION "1.0"
#endif

namespace koravin::sinex {

// The realization of ITRS is named when the run goes to ITRS, otherwise the chosen national frame;
// SourceFrameName tests the opposite direction, so the two names swap when the direction does.
std::string TargetFrameName(const RunSettings& settings) {
  if (settings.direction == Direction::EtrsToItrs) return std::string(ItrsName(settings.itrsRealization));
  return settings.etrsRealization == EtrsRealization::D96_17 ? "D96-17" : "D17";
}

std::string SourceFrameName(const RunSettings& settings) {
  if (settings.direction == Direction::ItrsToEtrs) return std::string(ItrsName(settings.itrsRealization));
  return settings.etrsRealization == EtrsRealization::D96_17 ? "D96-17" : "D17";
}

namespace {

// The station solutions copied as they stand (outside the domain), in FILE/COMMENT lines of
// at most 80 characters: a file labelled with the target's frame says which are not in it.
std::vector<std::string> CopiedSolutionLines(const ParameterSet& set) {
  // The start " KORAVIN" is what StatesDataFrame looks for, so a later run neither takes these
  // lines for a statement of the frame nor edits them.
  constexpr std::string_view kStart = " KORAVIN: not transformed, outside the domain:";
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t g = 0; g < set.groups.groups.size(); ++g) {
    if (set.transformed[g]) continue;
    const auto first = static_cast<std::size_t>(set.groups.groups[g].members[0]);
    const std::string name = Name(set.parameters[first]->parsed);
    if (line.empty()) line = kStart;
    // Counts the blank before the name and the comma after it. The start has 46 characters, so
    // names of 12 characters bring the line to 60 and 74; a third would make 88 and begins a new
    // line.
    if (line.size() + 1 + name.size() + 1 > 80) {
      lines.push_back(line);
      line = kStart;
    }
    line += ' ' + name + ',';
  }
  if (!line.empty()) {
    // The comma after the last name becomes the full stop; lines filled earlier keep theirs, as
    // the list goes on.
    line.back() = '.';
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

Writer::Writer(RunContext& context, Scan& scan)
    : context_(context), settings_(context.session.settings), scan_(scan) {}

void Writer::AppendFrameLine(std::string_view line, std::size_t textColumn,
                             std::string& out) const {
  // A line without a frame name goes out with its text as it stands. `outputEpoch_` goes into the
  // replacement, so Write must set it before the first line comes here.
  const std::vector<SinexFrameName> names = FindSinexFrameNames(line);
  AppendSinexTextLine(out,
                      names.empty() ? std::string(line)
                                    : ReplaceSinexFrameNames(line, names,
                                                             TargetFrameName(settings_),
                                                             outputEpoch_),
                      textColumn, scan_.lineEnd);
}

void Writer::WriteParameter(const ParameterSet& set, std::size_t index, std::string& out) {
  const std::string& eol = scan_.lineEnd;
  const Parameter& p = *set.parameters[index];
  const std::int32_t g = set.groups.groupOf[index];
  // Copies the line as read for a parameter of no station and for a station solution left
  // untransformed, so these do not even change their number format.
  if (g < 0 || !set.transformed[static_cast<std::size_t>(g)]) {
    out += p.line;
  } else {
    AppendSinexParameterLine(out, p.line, p.parsed, set.epochs[index], set.values[index],
                             set.sigmas[index]);
  }
  out += eol;
}

void Writer::WriteNormalVector(std::size_t index, std::string& out) {
  const Parameter& b = *scan_.normal.vector[index];
  const ParameterSet& aprioris = scan_.aprioris;
  // The vector has no groups of its own: the same index in the a priori set tells the station and
  // whether it was transformed. This rests on the first reading, which matched the two by
  // MatchApriori.
  const std::int32_t g = aprioris.groups.groupOf[index];
  if (g < 0 || !aprioris.transformed[static_cast<std::size_t>(g)]) {
    out += b.line;
  } else {
    // At the epoch of the a priori values it belongs to.
    AppendSinexParameterLine(out, b.line, b.parsed, aprioris.epochs[index],
                             scan_.normal.values[index], 0.0);
  }
  out += scan_.lineEnd;
}

bool Writer::Write(LineReader& input) {
  OutputFile& output = context_.output;
  const std::string& eol = scan_.lineEnd;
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
    outputEpoch_ = "2016.75";
    comment += ", from REF_EPOCH to 2016.75 (D17)";
  } else {
    char epoch[32];
    // The C library writes the decimal sign of the current locale, which may be a comma; the loop
    // turns it into the point used in the file.
    std::snprintf(epoch, sizeof epoch, "%.4f", context_.session.time.epoch);
    for (char* c = epoch; *c != '\0'; ++c) {
      if (*c == ',') *c = '.';
    }
    outputEpoch_ = epoch;
    comment += std::string(", from 2016.75 to ") + epoch;
  }
  // Joined with line ends into the one string, so that the history line and the list of copied
  // stations go out together wherever `comment` is written. It is taken from the estimates, not
  // from the a priori values.
  for (const std::string& copied : CopiedSolutionLines(scan_.estimates)) {
    comment += eol + copied;
  }
  const std::string software = std::string(" SOFTWARE           KORAVIN ") + KORAVIN_VERSION;

  // Every line is checked again against what the first reading found: a file edited in
  // place meanwhile must end the run as changed, never lead the writing astray.
  Block block = Block::None;
  std::unique_ptr<SinexMatrixTransformer> transformer;
  ParameterSet* set = nullptr;
  // How many matrix blocks of the estimates (0) and of the a priori values (1) have been opened,
  // which picks the check made for each by the first reading.
  std::size_t matrixOrdinal[2] = {0, 0};
  std::size_t nextBlock = 0;
  bool first = true;
  while (context_.KeepGoing() && input.ReadLine(line)) {
    out.clear();
    if (first) {
      first = false;
      // Compared as a whole before anything is written, as the positions in the parsed header
      // apply to this very line.
      if (line != scan_.headerLine) return false;
      out = ReplaceSinexCreation(line, *scan_.header, created);
      out += eol;
      // The run's comment needs a place in the output: here after the header if the file has
      // neither block, after FILE/REFERENCE if it has that one alone, and otherwise at the end of
      // the existing FILE/COMMENT.
      if (!scan_.hasComment && !scan_.hasReference) {
        out += "+FILE/COMMENT" + eol + comment + eol + "-FILE/COMMENT" + eol;
      }
      output.Write(out);
      continue;
    }
    if (!line.empty() && line[0] == '+' && block == Block::None) {
      // Number, line and kind of the block must all agree with the list; a block added, removed or
      // shifted by a single line ends the writing.
      if (nextBlock >= scan_.blocks.size() ||
          scan_.blocks[nextBlock].line != input.LineNumber() ||
          scan_.blocks[nextBlock].block != BlockOf(BlockName(line))) {
        return false;
      }
      const PlannedBlock& planned = scan_.blocks[nextBlock++];
      block = planned.block;
      if (block == Block::Estimate) set = &scan_.estimates;
      if (block == Block::Apriori) set = &scan_.aprioris;
      // Normal equations go through with the a priori values' station solutions, unless
      // they were copied (a file without a priori values).
      if (block == Block::NormalVector && planned.line != scan_.normal.vectorLine) {
        block = Block::Other;
      }
      if (block == Block::NormalMatrix) {
        if (planned.line != scan_.normal.matrixLine) {
          block = Block::Other;
        } else {
          const auto form = ParseSinexNormalMatrixForm(BlockWords(line));
          if (!form || form->lower != scan_.normal.matrix->Form().lower) return false;
          // The normal matrix belongs to the a priori parameters, so its maps come from their
          // Jacobians and not from those of the estimates.
          maps_ = MapsFor(scan_.aprioris, SinexMatrixType::Normal);
          transformer = std::make_unique<SinexMatrixTransformer>(
              *scan_.normal.matrix, maps_, std::vector<double>(), std::vector<double>(), eol,
              [&](std::string& text) {
                output.Write(text);
                text.clear();
                return context_.KeepGoing();
              });
        }
      }
      if (block == Block::MatrixEstimate || block == Block::MatrixApriori) {
        const bool estimate = block == Block::MatrixEstimate;
        set = estimate ? &scan_.estimates : &scan_.aprioris;
        std::size_t& ordinal = matrixOrdinal[estimate ? 0 : 1];
        const auto form = ParseSinexMatrixForm(BlockWords(line));
        if (ordinal >= set->matrices.size() || !form) return false;
        const SinexMatrixCheck& check = *set->matrices[ordinal++];
        if (form->lower != check.Form().lower || form->type != check.Form().type) return false;
        std::vector<double> oldSigmas;
        std::vector<double> newSigmas;
        // CORR alone needs standard deviations, as its elements are correlations and its diagonal
        // holds the sigmas. The new ones start as a copy of the old, so parameters outside the
        // station groups have a value too. For the other forms both vectors stay empty.
        if (check.Form().type == SinexMatrixType::Corr) {
          oldSigmas = check.Diagonal();
          newSigmas = oldSigmas;
          std::int32_t faultGroup = -1;  // none: the run's transformation checked them
          NewSigmas(set->groups, JacobiansOf(*set), &check, newSigmas, faultGroup);
        }
        maps_ = MapsFor(*set, check.Form().type);
        // A large matrix's lines go out as they come, and the run may be stopped meanwhile.
        transformer = std::make_unique<SinexMatrixTransformer>(
            check, maps_, std::move(oldSigmas), std::move(newSigmas), eol,
            [&](std::string& text) {
              output.Write(text);
              text.clear();
              return context_.KeepGoing();
            });
      }
      out.append(line);
      out += eol;
      output.Write(out);
      continue;
    }
    if (!line.empty() && line[0] == '-' && block != Block::None) {
      // An open block implies that `nextBlock` has been advanced, so the index is at least 0. The
      // line number alone is compared here.
      if (scan_.blocks[nextBlock - 1].end != input.LineNumber()) return false;
      if (transformer) {
        // Stopped: the run's end tells how; any other fault: not the lines first read.
        if (const SinexMatrixFault fault = transformer->Finish(out);
            fault != SinexMatrixFault::None) {
          return fault == SinexMatrixFault::Stopped;
        }
        transformer.reset();
      }
      // The first reading noted whether a SOFTWARE line exists. If it does, it was replaced in its
      // place below; if not, the line is added here, so the output names the program in either
      // case.
      if (block == Block::Reference && !scan_.hasSoftware) out += software + eol;
      // Added after the existing lines, so the notes of earlier runs stay above in the order in
      // which they were made.
      if (block == Block::Comment) out += comment + eol;
      out.append(line);
      out += eol;
      if (block == Block::Reference && !scan_.hasComment) {
        out += "+FILE/COMMENT" + eol + comment + eol + "-FILE/COMMENT" + eol;
      }
      block = Block::None;
      output.Write(out);
      continue;
    }
    if (block == Block::None && line.substr(0, 7) == "%ENDSNX") {
      out.append(line);
      out += eol;
      output.Write(out);
      return nextBlock == scan_.blocks.size();  // what follows the end is no part of the file
    }
    const bool commentLine = line.empty() || line[0] == '*';
    // Comment and empty lines take the default branch in each block and are copied, just as the
    // first reading passed over them.
    switch (commentLine ? Block::None : block) {
      case Block::Reference:
      case Block::Comment:
        if (StatesDataFrame(block, line)) {
          // FILE/REFERENCE's information stands from column 21 on.
          AppendFrameLine(line, block == Block::Reference ? 20 : 1, out);
        } else {
          // In FILE/REFERENCE the line that states no frame is the SOFTWARE line, replaced by the
          // run's own; in FILE/COMMENT it is a note of an earlier run, kept as it stands.
          out += block == Block::Reference ? std::string_view(software) : line;
          out += eol;
        }
        break;
      case Block::Estimate:
      case Block::Apriori: {
        SinexParameterLine parsed;
        if (ParseSinexParameterLine(line, parsed) != SinexLineFault::None) return false;
        const auto index = static_cast<std::size_t>(parsed.index - 1);
        // The whole line is compared, not just its index, because the new values were computed
        // from the text first read. An edited digit would otherwise be overwritten without notice.
        if (index >= set->parameters.size() || set->parameters[index]->line != line) return false;
        WriteParameter(*set, index, out);
        break;
      }
      case Block::NormalVector: {
        SinexParameterLine parsed;
        if (ParseSinexParameterLine(line, parsed) != SinexLineFault::None) return false;
        const auto index = static_cast<std::size_t>(parsed.index - 1);
        const auto& vector = scan_.normal.vector;
        if (index >= vector.size() || vector[index]->line != line) return false;
        WriteNormalVector(index, out);
        break;
      }
      case Block::MatrixEstimate:
      case Block::MatrixApriori:
      case Block::NormalMatrix: {
        SinexMatrixLine parsed;
        if (ParseSinexMatrixLine(line, parsed) != SinexLineFault::None) return false;
        // The transformer may hand text over through its callback, which writes and clears `out`,
        // so what is left here is just the part not yet written. A stop counts as true, as the
        // file itself is not at fault.
        if (const SinexMatrixFault fault = transformer->Add(parsed, out);
            fault != SinexMatrixFault::None) {
          return fault == SinexMatrixFault::Stopped;
        }
        break;
      }
      default:
        out.append(line);
        out += eol;
        break;
    }
    output.Write(out);
  }
  // Interrupted, a failed read or write (the run's end says which); or the file ended early.
  return !context_.KeepGoing() || input.Failed() || output.Failed();
}

}  // namespace koravin::sinex
