/*
 * Walks a SINEX file line by line with at most one block open, fills a Scan and stops at the first
 * fault. ScanFile goes by the first character: '+' opens a block and sets up the parameter set or
 * matrix its lines go into, '-' closes it and runs the checks that need the whole block, "%ENDSNX"
 * ends the file, and data lines go to the parser of the open block. The order of blocks matters: a
 * matrix is refused until its parameters are closed, since its size and station groups come from
 * them. The helpers before it classify names and lines and word the faults in Slovenian.
 */
#include "run/sinex_scan.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace koravin::sinex {

// The comparison is exact, so "SOLUTION/ESTIMATES" is not Estimate but Unknown, and ScanFile then
// lists the name in `unknownBlocks`. A name moved from the list of others to a kind of its own
// also needs a branch in both readings, or its lines still go through unread.
Block BlockOf(std::string_view name) {
  if (name == "FILE/REFERENCE") return Block::Reference;
  if (name == "FILE/COMMENT") return Block::Comment;
  if (name == "SOLUTION/ESTIMATE") return Block::Estimate;
  if (name == "SOLUTION/APRIORI") return Block::Apriori;
  if (name == "SOLUTION/MATRIX_ESTIMATE") return Block::MatrixEstimate;
  if (name == "SOLUTION/MATRIX_APRIORI") return Block::MatrixApriori;
  if (name == "SOLUTION/NORMAL_EQUATION_VECTOR") return Block::NormalVector;
  if (name == "SOLUTION/NORMAL_EQUATION_MATRIX") return Block::NormalMatrix;
  static constexpr std::string_view kOthers[] = {
      "FILE/REFERENCE",      "FILE/COMMENT",           "INPUT/HISTORY",
      "INPUT/FILES",         "INPUT/ACKNOWLEDGEMENTS", "INPUT/ACKNOWLEDGMENTS",
      "NUTATION/DATA",       "PRECESSION/DATA",        "SOURCE/ID",
      "SITE/ID",             "SITE/DATA",              "SITE/RECEIVER",
      "SITE/ANTENNA",        "SITE/GPS_PHASE_CENTER",  "SITE/GAL_PHASE_CENTER",
      "SITE/ECCENTRICITY",   "SATELLITE/ID",           "SATELLITE/PHASE_CENTER",
      "BIAS/EPOCHS",         "SOLUTION/EPOCHS",        "SOLUTION/STATISTICS",
  };
  for (std::string_view other : kOthers) {
    if (name == other) return Block::Other;
  }
  return Block::Unknown;
}

// Drops the sign, '+' or '-', and ends at the first blank or tab. The line must not be empty, as
// substr(1) would throw; the callers have looked at its first character before. The result is a
// view into `line`, so ScanFile copies it to keep the name beyond that line.
std::string_view BlockName(std::string_view line) {
  std::string_view name = line.substr(1);
  const std::size_t blank = name.find_first_of(" \t");
  return blank == std::string_view::npos ? name : name.substr(0, blank);
}

// Keeps the blank in front: "+SOLUTION/MATRIX_ESTIMATE L COVA" gives " L COVA". A line with
// nothing after the name gives an empty view, which is left to the parser of the form to judge.
std::string_view BlockWords(std::string_view line) {
  const std::size_t blank = line.find_first_of(" \t");
  return blank == std::string_view::npos ? std::string_view() : line.substr(blank);
}

// Both readings ask this, so the lines whose frame names are collected in `scan.frames` are the
// lines in which the writer replaces them. The test on " KORAVIN" takes 8 characters and so covers
// " KORAVIN 1.0: ..." as well as " KORAVIN: not transformed, ...".
bool StatesDataFrame(Block block, std::string_view line) {
  if (line.empty() || line[0] == '*') return false;
  if (block == Block::Comment) return line.substr(0, 8) != " KORAVIN";  // KORAVIN's own lines
  return block == Block::Reference && line.substr(0, 9) != " SOFTWARE";
}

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

namespace {

const char* LineFaultText(SinexLineFault fault) {
  switch (fault) {
    case SinexLineFault::Number: return KORAVIN_TEXT("Vrednost v vrstici ni število.").c_str();
    case SinexLineFault::Epoch:
      return KORAVIN_TEXT("Epoha ni v obliki YY:DDD:SSSSS ali YYYY:DDD:SSSSS.").c_str();
    default: return KORAVIN_TEXT("Stolpci vrstice niso v predpisani obliki.").c_str();
  }
}

// The first index not given in a closed block of parameters, named with the line where it
// should have stood, before the next index given (the highest index is always given).
std::optional<Fault> MissingParameter(const std::vector<std::unique_ptr<Parameter>>& parameters) {
  // With the indices 1, 2 and 5 given, the vector has 5 slots and slots 2 and 3 are null. The
  // first gap is i = 2, reported as index 3, and `next` moves from 3 to 4, so the line named is
  // that of index 5. The inner loop needs no bound because ScanFile grows the vector just before
  // it fills the last slot.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i]) continue;
    std::size_t next = i + 1;
    while (!parameters[next]) ++next;
    return Fault{"Parameter z indeksom " + std::to_string(i + 1) + " manjka.",
                 parameters[next]->lineNumber};
  }
  return std::nullopt;
}

// A matrix block before the block of the parameters it belongs to (or between two of
// them): its rows would be counted against parameters not yet read. Named with the line of
// the matrix block.
Fault MatrixBeforeParameters(const Scan& scan, Block parameters) {
  // Either block of a pair may be passed: ScanFile calls this with the matrix block when its
  // parameters are not closed yet, and with the parameter block when a second one turns up after a
  // matrix.
  const bool estimates = parameters == Block::Estimate || parameters == Block::MatrixEstimate;
  const Block matrix = estimates ? Block::MatrixEstimate : Block::MatrixApriori;
  std::uint64_t line = 0;
  // The search finds a line in both cases, as ScanFile enters a block in `scan.blocks` before it
  // checks the block's place.
  for (const PlannedBlock& planned : scan.blocks) {
    if (planned.block == matrix) {
      line = planned.line;
      break;
    }
  }
  const std::string kind = estimates ? "ESTIMATE" : "APRIORI";
  return Fault{"Blok +SOLUTION/MATRIX_" + kind +
                   KORAVIN_TEXT(" stoji pred parametri, na katere se nanaša (+SOLUTION/") +
                   kind + ").",
               line};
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
      // The station is named by its member in slot 0, STAX. That member exists because
      // GroupParameters refuses a solution without all three coordinates, and a matrix is read
      // only after its set has passed that check.
      const auto& group = set.groups.groups[static_cast<std::size_t>(matrix.FaultGroup())];
      return "Matrika postaje " +
             Name(set.parameters[static_cast<std::size_t>(group.members[0])]->parsed) +
             " ni pozitivno definitna.";
    }
    default: return "Diagonala matrike ni pozitivna.";
  }
}

}  // namespace

// A state machine over `block`, `blockName` and `matrix`, which change at the '+' and '-' lines.
// An empty result does not by itself mean a complete reading: it also comes back after a stop,
// with `scan.interrupted` set, and after a failed read, which the caller must ask the reader
// about.
std::optional<Fault> ScanFile(LineReader& input, Scan& scan,
                              const std::function<bool()>& keepGoing) {
  std::string_view line;
  if (!input.ReadLine(line)) return Fault{"Datoteka je prazna.", 1};
  if (IsPackedSinex(line)) {
    scan.packed = true;
    return Fault{};
  }
  scan.headerLine = std::string(line);
  if (input.LastLineEnd() == LineReader::LineEnd::Lf) scan.lineEnd = "\n";
  scan.header = ParseSinexHeader(scan.headerLine);
  if (!scan.header) {
    return Fault{KORAVIN_TEXT("Prva vrstica ni glava SINEX (%=SNX 2.xx ...)."), 1};
  }
  Block block = Block::None;
  std::string blockName;
  std::uint64_t blockLine = 0;
  SinexMatrixCheck* matrix = nullptr;
  bool copying = false;                // a block of normal equations copied as it stands
  std::uint64_t firstCopiedNormal = 0;  // the line of the first
  bool ended = false;
  while (input.ReadLine(line)) {
    const std::uint64_t number = input.LineNumber();
    // The first line after "%ENDSNX" ends the loop unexamined, so whatever follows the end of the
    // file's own content can cause no fault.
    if (ended) break;
    if (!keepGoing()) {
      scan.interrupted = true;
      return std::nullopt;
    }
    // Skipped before the block logic, so a comment or an empty line inside a block of parameters
    // or a matrix never reaches its parser.
    if (line.empty() || line[0] == '*') continue;
    if (line[0] == '+') {
      // Blocks do not nest. The fault names the line where the open block began, since the missing
      // end could be anywhere after it.
      if (block != Block::None) {
        return Fault{"Blok +" + blockName + KORAVIN_TEXT(" ni zaključen."), blockLine};
      }
      blockName = std::string(BlockName(line));
      blockLine = number;
      block = BlockOf(blockName);
      // Entered before any check of the block, with `end` still 0 until its '-' line comes. The
      // writer steps through this list in the same order, so a kind of block that is refused or
      // copied is entered too.
      scan.blocks.push_back({block, number});
      if (block == Block::Reference) scan.hasReference = true;
      if (block == Block::Comment) scan.hasComment = true;
      const bool normalEquations = block == Block::NormalVector || block == Block::NormalMatrix;
      // Normal equations before any a priori values: copied as they stand if none follow.
      copying = normalEquations && !scan.aprioris.closed;
      if (copying || block == Block::Unknown) {
        std::vector<std::string>& copied = copying ? scan.normalEquationBlocks : scan.unknownBlocks;
        if (std::find(copied.begin(), copied.end(), blockName) == copied.end()) {
          copied.push_back(blockName);
        }
      }
      // Remembered because the decision to copy is provisional: if an a priori block opens later,
      // the reading fails and names this line.
      if (copying && firstCopiedNormal == 0) firstCopiedNormal = number;
      if (normalEquations && !copying) {
        NormalEquations& normal = scan.normal;
        const bool vector = block == Block::NormalVector;
        // A line number above 0 marks a kind already seen. The vector and the matrix are counted
        // apart, so one of each is accepted in either order, but not a second of the same kind.
        if ((vector ? normal.vectorLine : normal.matrixLine) > 0) {
          return Fault{"Blok +" + blockName +
                           KORAVIN_TEXT(" je v datoteki drugič; normalne enačbe morajo biti v "
                                        "enem bloku."),
                       number};
        }
        (vector ? normal.vectorLine : normal.matrixLine) = number;
        if (!vector) {
          const auto form = ParseSinexNormalMatrixForm(BlockWords(line));
          if (!form) {
            return Fault{KORAVIN_TEXT("Oblika matrike normalnih enačb (L ali U) ni podana."),
                         number};
          }
          // The normal matrix takes its size and station groups from the a priori parameters. They
          // are closed at this point, because `copying` would be true otherwise.
          normal.matrix = std::make_unique<SinexMatrixCheck>(
              static_cast<std::int32_t>(scan.aprioris.parameters.size()), *form,
              scan.aprioris.groups);
          matrix = normal.matrix.get();
        }
      }
      if (block == Block::Apriori && firstCopiedNormal > 0) {
        return Fault{KORAVIN_TEXT("Normalne enačbe stojijo pred parametri, na katere se nanašajo "
                                  "(+SOLUTION/APRIORI)."),
                     firstCopiedNormal};
      }
      if (block == Block::Estimate || block == Block::Apriori) {
        // One block of each: a second would group its stations twice. A matrix of the
        // first block already read stands before parameters of its own.
        ParameterSet& set = block == Block::Estimate ? scan.estimates : scan.aprioris;
        // The line number serves as the mark that the block was opened before, even if it held no
        // parameters.
        if (set.blockLine > 0) {
          if (!set.matrices.empty()) return MatrixBeforeParameters(scan, block);
          return Fault{"Blok +" + blockName +
                           KORAVIN_TEXT(" je v datoteki drugič; parametri morajo biti v enem "
                                        "bloku."),
                       number};
        }
        set.blockLine = number;
      }
      if (block == Block::MatrixEstimate || block == Block::MatrixApriori) {
        ParameterSet& set = block == Block::MatrixEstimate ? scan.estimates : scan.aprioris;
        // `closed` is set after the parameters are complete and grouped, so the size and the
        // groups handed to the check below are final.
        if (!set.closed) return MatrixBeforeParameters(scan, block);
        const auto form = ParseSinexMatrixForm(BlockWords(line));
        if (!form) {
          return Fault{"Oblika matrike (L ali U; COVA, CORR ali INFO) ni podana.", number};
        }
        // A set may have several matrices, in different forms. They are kept in file order, and
        // the writer finds the check for its nth matrix block by that position.
        set.matrices.push_back(std::make_unique<SinexMatrixCheck>(
            static_cast<std::int32_t>(set.parameters.size()), *form, set.groups));
        matrix = set.matrices.back().get();
      }
      continue;
    }
    if (line[0] == '-') {
      // A closing line must name the open block, so a misspelt "-NAME" is a fault at its own line.
      if (block == Block::None || BlockName(line) != blockName) {
        return Fault{"Blok " + std::string(line) + " ni bil odprt.", number};
      }
      scan.blocks.back().end = number;
      if (block == Block::Estimate || block == Block::Apriori) {
        ParameterSet& set = block == Block::Estimate ? scan.estimates : scan.aprioris;
        // The gaps must be ruled out first, since GroupParameters dereferences the pointer of each
        // index. `closed` comes last, so a set that failed either check is never taken as ready
        // for a matrix.
        if (auto fault = MissingParameter(set.parameters)) return fault;
        if (auto fault = GroupParameters(set)) return fault;
        set.closed = true;
      }
      if (block == Block::NormalVector && !copying) {
        if (auto fault = MissingParameter(scan.normal.vector)) return fault;
        if (auto fault = MatchApriori(scan.normal, scan.aprioris)) return fault;
      }
      // Not null just while a matrix that is checked is open; blocks of normal equations that are
      // copied leave it null. Finish may compute for long, so it is given `keepGoing`, and Stopped
      // is an interruption, not a fault of the file.
      if (matrix != nullptr) {
        const SinexMatrixFault fault = matrix->Finish(keepGoing);
        if (fault == SinexMatrixFault::Stopped) {
          scan.interrupted = true;
          return std::nullopt;
        }
        if (fault != SinexMatrixFault::None) {
          const ParameterSet& set = block == Block::MatrixEstimate ? scan.estimates : scan.aprioris;
          // A fault found over the matrix as a whole may have no line of its own; the closing line
          // is named then.
          return Fault{MatrixFaultText(fault, *matrix, set),
                       matrix->FaultLine() > 0 ? matrix->FaultLine() : number};
        }
        matrix = nullptr;
      }
      block = Block::None;
      copying = false;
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
    // A copied block is treated as no block, so its lines are neither parsed nor checked and a
    // form the parsers would refuse still goes through.
    switch (copying ? Block::None : block) {
      case Block::Reference:
      case Block::Comment:
        if (block == Block::Reference && line.substr(0, 9) == " SOFTWARE") {
          scan.hasSoftware = true;
        }
        if (!StatesDataFrame(block, line)) break;
        for (SinexFrameName& frame : FindSinexFrameNames(line)) {
          if (std::find(scan.frames.begin(), scan.frames.end(), frame.name) == scan.frames.end()) {
            scan.frames.push_back(std::move(frame.name));
          }
        }
        break;
      case Block::Estimate:
      case Block::Apriori:
      case Block::NormalVector: {
        std::vector<std::unique_ptr<Parameter>>& parameters =
            block == Block::Estimate  ? scan.estimates.parameters
            : block == Block::Apriori ? scan.aprioris.parameters
                                      : scan.normal.vector;
        // The text is copied first and then parsed from the copy, because the parsed views point
        // into it. The parameter lives on the heap so that its string, and with it the views,
        // stays in place when the vector grows.
        auto parameter = std::make_unique<Parameter>();
        parameter->line = std::string(line);
        parameter->lineNumber = number;
        const SinexLineFault fault = ParseSinexParameterLine(parameter->line, parameter->parsed);
        if (fault != SinexLineFault::None) return Fault{LineFaultText(fault), number};
        const auto index = static_cast<std::size_t>(parameter->parsed.index);
        // Lines may come in any order of index. Index 5 after 1 and 2 grows the vector from 2 to 5
        // and leaves null slots for 3 and 4, which are either filled later or reported when the
        // block closes.
        if (parameters.size() < index) parameters.resize(index);
        if (parameters[index - 1]) {
          return Fault{"Parameter z indeksom " + std::to_string(index) + " je podan dvakrat.",
                       number};
        }
        parameters[index - 1] = std::move(parameter);
        break;
      }
      case Block::MatrixEstimate:
      case Block::MatrixApriori:
      case Block::NormalMatrix: {
        SinexMatrixLine parsed;
        const SinexLineFault fault = ParseSinexMatrixLine(line, parsed);
        if (fault != SinexLineFault::None) return Fault{LineFaultText(fault), number};
        // `matrix` is set here: opening a matrix block either creates its check or ends the
        // reading, and a copied normal matrix does not reach this case.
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
  // Asked before the checks of the end, or a read that broke off would be reported as an unclosed
  // block or a missing "%ENDSNX".
  if (input.Failed()) return std::nullopt;  // the caller says the file cannot be read
  if (block != Block::None) {
    return Fault{"Blok +" + blockName + KORAVIN_TEXT(" ni zaključen."), blockLine};
  }
  if (!ended) {
    return Fault{KORAVIN_TEXT("Datoteka se ne konča z vrstico %ENDSNX."), input.LineNumber()};
  }
  return std::nullopt;
}

}  // namespace koravin::sinex
