// The second reading of a SINEX file: the file written anew, its station parameters and
// their matrices transformed, FILE/REFERENCE and FILE/COMMENT naming the output's frame and
// KORAVIN, every other line as it stands; each line checked against what the first reading
// found.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/line_reader.h"
#include "files/sinex_matrix.h"
#include "run/run_context.h"
#include "run/sinex_scan.h"

namespace koravin::sinex {

// The frames' names as a SINEX line writes them: "ITRF2014", "D96-17", "D17".
std::string TargetFrameName(const RunSettings& settings);
std::string SourceFrameName(const RunSettings& settings);

class Writer {
 public:
  // `scan` holds the first reading and the transformed parameter sets.
  Writer(RunContext& context, Scan& scan);

  // Writes the output from the input opened again at its start. False when a line is not
  // as the first reading found it (the file changed meanwhile); true also when the run was
  // interrupted or a read or write failed, which the run's end tells apart.
  bool Write(LineReader& input);

 private:
  void WriteParameter(const ParameterSet& set, std::size_t index, std::string& out);
  // A line of SOLUTION/NORMAL_EQUATION_VECTOR: b' = J^-T b, the a priori values' epoch.
  void WriteNormalVector(std::size_t index, std::string& out);
  // A line that states the data's frame: its frame names replaced by the target's, the
  // epoch stated with them by the output's; appended within 80 columns.
  void AppendFrameLine(std::string_view line, std::size_t textColumn, std::string& out) const;

  RunContext& context_;
  const RunSettings& settings_;
  Scan& scan_;
  SinexGroups maps_;  // of the matrix block being written
  std::string outputEpoch_;  // the output's epoch as a decimal year: "2016.75", "2021.4973"
};

}  // namespace koravin::sinex
