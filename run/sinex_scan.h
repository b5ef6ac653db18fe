// The first reading of a SINEX file: every line checked, the blocks noted where they stand,
// the parameters of SOLUTION/ESTIMATE and SOLUTION/APRIORI grouped into station solutions,
// and what the matrices need ahead of their second reading.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/line_reader.h"
#include "files/sinex_format.h"
#include "run/sinex_normal_equations.h"
#include "run/sinex_solutions.h"

namespace koravin::sinex {

enum class Block {
  None, Reference, Comment, Estimate, Apriori, MatrixEstimate, MatrixApriori,
  NormalVector,    // SOLUTION/NORMAL_EQUATION_VECTOR
  NormalMatrix,    // SOLUTION/NORMAL_EQUATION_MATRIX
  Other,           // the other blocks of SINEX 2.02: no station coordinates in them
  Unknown,         // a name the format does not have (a misspelt block): copied, named
};

Block BlockOf(std::string_view name);
// "+SOLUTION/MATRIX_ESTIMATE L COVA": the name, and the words after it.
std::string_view BlockName(std::string_view line);
std::string_view BlockWords(std::string_view line);

// Whether a line of FILE/REFERENCE or FILE/COMMENT may state the data's frame: every line
// but the SOFTWARE line (replaced by KORAVIN's) and a line that KORAVIN wrote in an earlier
// run (" KORAVIN 1.0: ITRF2020 -> D96-17, ..."), which is that run's history: never edited,
// never read as the frame of the data.
bool StatesDataFrame(Block block, std::string_view line);

// A block as the first reading found it: the second reading must find the same.
struct PlannedBlock {
  Block block = Block::None;
  std::uint64_t line = 0;  // of "+NAME"
  std::uint64_t end = 0;   // of "-NAME"
};

// Everything the first reading learns.
struct Scan {
  std::string headerLine;
  // The line end the output is written with: the header line's, LF or CR LF (EPN and IGS
  // files are LF, and a reader that compares "%ENDSNX" exactly fails on CR LF).
  std::string lineEnd = "\r\n";
  std::optional<SinexHeader> header;
  std::vector<PlannedBlock> blocks;
  // Blocks copied as they stand though they may hold what the chain would change: the
  // normal equations of a file without a priori values (their point of linearization), and
  // names the format does not have. Each name once, in file order.
  std::vector<std::string> normalEquationBlocks;
  std::vector<std::string> unknownBlocks;
  ParameterSet estimates;
  ParameterSet aprioris;
  NormalEquations normal;  // transformed with the a priori values' station solutions
  // The frame names of the lines that state the data's frame (StatesDataFrame), each
  // once, in file order.
  std::vector<std::string> frames;
  bool hasComment = false;
  bool hasReference = false;
  bool hasSoftware = false;
  bool packed = false;  // gzip or compress
  bool interrupted = false;  // the run was asked to stop while the file was read
};

// Reads the whole file once; a fault of its form with its line, or nothing (also when a
// read failed, the file is packed or `keepGoing` said no, asked once a line and between the
// steps of a long computation: the caller asks the reader, `scan.packed`, `scan.interrupted`).
std::optional<Fault> ScanFile(LineReader& input, Scan& scan,
                              const std::function<bool()>& keepGoing);

// "Oblika vhodne datoteke <name> ni ustrezna!" with the fault and its line.
std::string FaultMessage(const std::string& inputName, const Fault& fault);

}  // namespace koravin::sinex
