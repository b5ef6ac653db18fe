#include "run/sinex_report.h"

#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace koravin::sinex {
namespace {

// "  GSR1  A    1  15:001:00000 -> 16:275:36600  transformirana" for every station solution.
std::vector<std::string> SolutionLines(const ParameterSet& set) {
  std::vector<std::string> lines;
  for (std::size_t g = 0; g < set.groups.groups.size(); ++g) {
    const auto first = static_cast<std::size_t>(set.groups.groups[g].members[0]);
    const SinexParameterLine& parsed = set.parameters[first]->parsed;
    std::string line = "  " + Name(parsed) + "  ";
    AppendSinexEpoch(line, parsed.refEpoch);
    line += " -> ";
    AppendSinexEpoch(line, set.epochs[first]);
    line += "  ";
    if (set.transformed[g]) {
      line += set.atRest[g] ? KORAVIN_TEXT("transformirana kot mirujoča v ETRF2000 (brez hitrosti)")
                            : KORAVIN_TEXT("transformirana");
    } else if (set.copiedBecause[g] == CopyReason::VelocityOutside) {
      line += KORAVIN_TEXT("prepisana: hitrost zunaj definicijskega območja transformacije");
    } else {
      line += KORAVIN_TEXT("prepisana: zunaj definicijskega območja transformacije");
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

const char* TypeWord(SinexMatrixType type) {
  switch (type) {
    case SinexMatrixType::Corr: return "CORR";
    case SinexMatrixType::Info: return "INFO";
    default: return "COVA";
  }
}

// "  SOLUTION/MATRIX_ESTIMATE L COVA: 24 x 24, pretočno po pasovih postaj".
void AppendMatrixLines(const ParameterSet& set, const char* block, std::vector<std::string>& lines) {
  for (const auto& check : set.matrices) {
    const SinexMatrixForm form = check->Form();
    std::string line = std::string("  SOLUTION/MATRIX_") + block + (form.lower ? " L " : " U ") +
                       TypeWord(form.type) + ": ";
    const std::string size = std::to_string(set.parameters.size());
    line += size + " x " + size + ", ";
    line += check->Streams() ? KORAVIN_TEXT("pretočno po pasovih postaj (J C Jt po blokih)")
                             : KORAVIN_TEXT("v celoti v pomnilniku");
    lines.push_back(std::move(line));
  }
}

}  // namespace

void WriteSinexReport(Report& report, const Scan& scan) {
  report.WriteSection(KORAVIN_TEXT("Rešitve postaj (SOLUTION/ESTIMATE), REF_EPOCH pred -> po:"),
                      SolutionLines(scan.estimates));
  if (!scan.aprioris.groups.groups.empty()) {
    report.WriteSection(KORAVIN_TEXT("Apriorne vrednosti postaj (SOLUTION/APRIORI), REF_EPOCH "
                                     "pred -> po:"),
                        SolutionLines(scan.aprioris));
  }
  std::vector<std::string> matrices;
  AppendMatrixLines(scan.estimates, "ESTIMATE", matrices);
  AppendMatrixLines(scan.aprioris, "APRIORI", matrices);
  if (matrices.empty()) {
    matrices.push_back(KORAVIN_TEXT("  brez matrike: standardni odkloni parametrov kot njihove "
                                    "variance brez korelacij"));
  }
  report.WriteSection(KORAVIN_TEXT("Matrike (C' = J C Jt, INFO: N' = J^-T N J^-1):"), matrices);
}

}  // namespace koravin::sinex
