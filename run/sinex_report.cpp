/*
 * Builds the SINEX sections of a run's report: the epochs and outcome of each station solution,
 * how matrices and normal equations were handled, and local sigmas with error ellipses before and
 * after. WriteSinexReport gathers lines from the helpers and hands them to the Report section by
 * section. SigmaLines propagates each covariance through J and LocalOf turns it into local axes.
 * The new epochs, values, Jacobians and transformed flags are only read here, so they must be
 * filled beforehand.
 */
#include "run/sinex_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace koravin::sinex {

// Rotates the upper-left 3x3 block of c from geocentric axes to east, north, up as R C R^T, then
// takes the sigmas from the diagonal and the ellipse from the east-north block. The point's
// latitude and longitude are in degrees.
LocalSigmas LocalOf(const Matrix6& c, const GeodeticPoint& at) {
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  const double sf = std::sin(at.latitude * kDegree);
  const double cf = std::cos(at.latitude * kDegree);
  const double sl = std::sin(at.longitude * kDegree);
  const double cl = std::cos(at.longitude * kDegree);
  // The rows are the unit vectors east, north and up. At latitude 0, longitude 0 they are (0,1,0),
  // (0,0,1) and (1,0,0): east is Y, north Z, up X.
  const double r[3][3] = {{-sl, cl, 0.0}, {-sf * cl, -sf * sl, cf}, {cf * cl, cf * sl, sf}};
  double local[3][3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l) sum += r[i][k] * c[k][l] * r[j][l];
      }
      local[i][j] = sum;
    }
  }
  LocalSigmas s;
  const double ee = local[0][0];
  const double nn = local[1][1];
  const double en = local[0][1];
  // Rounding can leave a variance slightly below zero; the clamp then gives 0 where sqrt would
  // give NaN.
  s.east = std::sqrt(std::max(ee, 0.0));
  s.north = std::sqrt(std::max(nn, 0.0));
  s.up = std::sqrt(std::max(local[2][2], 0.0));
  // The eigenvalues of the horizontal block, and the direction of the larger one.
  const double mean = 0.5 * (ee + nn);
  // For ee = 4, nn = 1, en = 0 the mean is 2.5 and the radius 1.5, so the variances are 4 and 1
  // and the semi-axes 2 and 1.
  const double radius = std::hypot(0.5 * (ee - nn), en);
  s.major = std::sqrt(std::max(mean + radius, 0.0));
  s.minor = std::sqrt(std::max(mean - radius, 0.0));
  // Azimuth of the major axis, clockwise from north. With ee = 4, nn = 1, en = 0, atan2(0, -3) is
  // pi, halved to 90 degrees: due east.
  s.azimuth = 0.5 * std::atan2(2.0 * en, nn - ee) / kDegree;
  if (s.azimuth < 0.0) s.azimuth += 180.0;
  if (s.azimuth > 180.0 - 1e-9) s.azimuth -= 180.0;  // an axis due north either way
  return s;
}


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
    // These flags run parallel to the groups; atRest is read only for a transformed group,
    // copiedBecause only for a copied one.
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

// Takes metres and writes millimetres to three decimals: 0.0010124 becomes 1.012.
void AppendMillimetres(std::string& out, double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", metres * 1000.0);
  out += text;
}

// "  GSR1  A    1  sN 1.012 -> 1.013  sE ... sU ... mm, elipsa 1.1/0.9 mm 35.2° -> ...".
std::string SigmaLine(const std::string& name, const LocalSigmas& before, const LocalSigmas& after) {
  std::string line = "  " + name;
  const auto pair = [&line](const char* label, double a, double b) {
    line += label;
    AppendMillimetres(line, a);
    line += " -> ";
    AppendMillimetres(line, b);
  };
  pair("  sN ", before.north, after.north);
  pair("  sE ", before.east, after.east);
  pair("  sU ", before.up, after.up);
  line += " mm;";
  const auto ellipse = [&line](const LocalSigmas& s) {
    AppendMillimetres(line, s.major);
    line += '/';
    AppendMillimetres(line, s.minor);
    // An azimuth of 179.96 rounds to 180.0, which fmod turns into 0.0; 35.24 is written as 35.2.
    char azimuth[32];
    // Rounded to the tenth written, 180.0 is 0.0.
    std::snprintf(azimuth, sizeof azimuth, " mm %.1f",
                  std::fmod(std::round(s.azimuth * 10.0) / 10.0, 180.0));
    line += azimuth;
    line += KORAVIN_TEXT("°");
  };
  line += KORAVIN_TEXT(" elipsa a/b, azimut a: ");
  ellipse(before);
  line += " -> ";
  ellipse(after);
  return line;
}

// The local standard deviations and error ellipse of every station solution before and
// after the run, from its 3x3 covariance and J.
std::vector<std::string> SigmaLines(const ParameterSet& set) {
  std::vector<std::string> lines;
  for (std::size_t g = 0; g < set.groups.groups.size(); ++g) {
    const SinexGroups::Group& group = set.groups.groups[g];
    const auto member = [&](int slot) { return static_cast<std::size_t>(group.members[slot]); };
    const Matrix6& c = set.stationCovariances[g];
    Matrix6 transformed{};
    const Matrix6& j = set.jacobians[g];
    if (set.transformed[g]) {
      // Only the position block of J C J^T is needed, so a and b stop at 3. The inner sums still
      // run over the whole group, because in a group of six the last three members and their
      // correlations also add to the new position variances.
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
          double sum = 0.0;
          for (int k = 0; k < group.size; ++k) {
            for (int l = 0; l < group.size; ++l) sum += j[a][k] * c[k][l] * j[b][l];
          }
          transformed[a][b] = sum;
        }
      }
    } else {
      transformed = c;
    }
    // Each covariance is rotated at its own position, the parsed one before and the new one after,
    // so the local axes fit the coordinates they describe.
    const GeodeticPoint before = GeodeticFromCartesian(
        set.parameters[member(0)]->parsed.value, set.parameters[member(1)]->parsed.value,
        set.parameters[member(2)]->parsed.value);
    const GeodeticPoint after =
        GeodeticFromCartesian(set.values[member(0)], set.values[member(1)], set.values[member(2)]);
    lines.push_back(SigmaLine(Name(set.parameters[member(0)]->parsed), LocalOf(c, before),
                              LocalOf(transformed, after)));
  }
  return lines;
}

}  // namespace

void WriteSinexReport(Report& report, const Scan& scan) {
  report.WriteSection(KORAVIN_TEXT("Rešitve postaj (SOLUTION/ESTIMATE), REF_EPOCH pred -> po:"),
                      SolutionLines(scan.estimates));
  // The a priori section appears only when there are station solutions to list; the one for the
  // estimates is written in any case.
  if (!scan.aprioris.groups.groups.empty()) {
    report.WriteSection(KORAVIN_TEXT("Apriorne vrednosti postaj (SOLUTION/APRIORI), REF_EPOCH "
                                     "pred -> po:"),
                        SolutionLines(scan.aprioris));
  }
  std::vector<std::string> matrices;
  AppendMatrixLines(scan.estimates, "ESTIMATE", matrices);
  AppendMatrixLines(scan.aprioris, "APRIORI", matrices);
  if (scan.normal.vectorLine > 0) {
    matrices.push_back("  SOLUTION/NORMAL_EQUATION_VECTOR: " +
                       std::to_string(scan.normal.vector.size()) +
                       KORAVIN_TEXT(" parametrov, b' = J^-T b (J apriornih vrednosti)"));
  }
  // Tested apart from the vector, since either can be present alone; the size therefore comes from
  // the a priori parameters, not from a vector that may be empty.
  if (scan.normal.matrix) {
    const std::string size = std::to_string(scan.aprioris.parameters.size());
    std::string line = std::string("  SOLUTION/NORMAL_EQUATION_MATRIX ") +
                       (scan.normal.matrix->Form().lower ? "L: " : "U: ") + size + " x " + size +
                       ", ";
    line += scan.normal.matrix->Streams()
                ? KORAVIN_TEXT("pretočno po pasovih postaj (N' = J^-T N J^-1 po blokih)")
                : KORAVIN_TEXT("v celoti v pomnilniku (N' = J^-T N J^-1)");
    matrices.push_back(std::move(line));
  }
  // Still empty only when neither set has a matrix and there are no normal equations to list.
  if (matrices.empty()) {
    matrices.push_back(KORAVIN_TEXT("  brez matrike: standardni odkloni parametrov kot njihove "
                                    "variance brez korelacij"));
  }
  report.WriteSection(KORAVIN_TEXT("Matrike (C' = J C Jt, INFO: N' = J^-T N J^-1):"), matrices);
  report.WriteSection(KORAVIN_TEXT("Standardni odkloni rešitev postaj v lokalnem sistemu "
                                   "(sever, vzhod, višina) in elipse pogreškov (1 sigma), pred "
                                   "-> po:"),
                      SigmaLines(scan.estimates));
}

}  // namespace koravin::sinex
