/*
 * Checks that the normal equations share the a priori parameter list, then transforms the vector
 * block by block and tests that the results can be written. MatchApriori has to succeed first,
 * because TransformNormalEquations applies the groups' a priori indices directly to the vector.
 * Both give the first fault they meet, or nullopt.
 */
#include "run/sinex_normal_equations.h"

#include <cmath>
#include <string>

#include "platform/text_encoding.h"

namespace koravin::sinex {

std::optional<Fault> MatchApriori(const NormalEquations& normal, const ParameterSet& aprioris) {
  const std::size_t n = aprioris.parameters.size();
  for (std::size_t i = 0; i < normal.vector.size(); ++i) {
    const Parameter& b = *normal.vector[i];
    // Tested before the a priori entry is read. With 3 a priori values, the vector's fourth entry
    // (i = 3) stops here and is reported as index 4.
    if (i >= n) {
      return Fault{KORAVIN_TEXT("Parameter normalnih enačb z indeksom ") + std::to_string(i + 1) +
                       KORAVIN_TEXT(" presega število parametrov v +SOLUTION/APRIORI."),
                   b.lineNumber};
    }
    const SinexParameterLine& a = aprioris.parameters[i]->parsed;
    if (b.parsed.type != a.type || b.parsed.site != a.site || b.parsed.point != a.point ||
        b.parsed.soln != a.soln) {
      return Fault{KORAVIN_TEXT("Parameter normalnih enačb z indeksom ") + std::to_string(i + 1) +
                       KORAVIN_TEXT(" ni parameter z istim indeksom v +SOLUTION/APRIORI (") +
                       std::string(a.type) + " " + Name(a) + ").",
                   b.lineNumber};
    }
  }
  // With vectorLine 0 there is no vector to compare, so having none is not a shortfall.
  if (normal.vectorLine > 0 && normal.vector.size() < n) {
    return Fault{KORAVIN_TEXT("Normalne enačbe imajo manj parametrov (") +
                     std::to_string(normal.vector.size()) + KORAVIN_TEXT(") kot +SOLUTION/APRIORI (") +
                     std::to_string(n) + ").",
                 normal.vectorLine};
  }
  return std::nullopt;
}

std::optional<Fault> TransformNormalEquations(NormalEquations& normal,
                                              const ParameterSet& aprioris) {
  const std::vector<Matrix6> jacobians = JacobiansOf(aprioris);
  auto unwritable = [&](std::int32_t g) {
    const Parameter& first = *aprioris.parameters[static_cast<std::size_t>(
        aprioris.groups.groups[static_cast<std::size_t>(g)].members[0])];
    return Fault{KORAVIN_TEXT("Transformiranih normalnih enačb postaje ") + Name(first.parsed) +
                     KORAVIN_TEXT(" ni mogoče zapisati v obliki SINEX (zunaj obsega)."),
                 first.lineNumber};
  };
  if (normal.matrix) {
    std::int32_t faultGroup = -1;
    // A faultGroup still negative means an index beyond the parameters, which belongs to no
    // station solution; otherwise it names the group for the message.
    if (CheckNewMatrix(aprioris.groups, jacobians, *normal.matrix, faultGroup) !=
        SinexMatrixFault::None) {
      if (faultGroup < 0) {
        return Fault{KORAVIN_TEXT("Indeks elementa matrike presega število parametrov."),
                     normal.matrixLine};
      }
      return unwritable(faultGroup);
    }
  }
  // Starts as a copy of b, so parameters outside the transformed groups keep their value, as their
  // identity block requires.
  normal.values.resize(normal.vector.size());
  for (std::size_t i = 0; i < normal.vector.size(); ++i) {
    normal.values[i] = normal.vector[i]->parsed.value;
  }
  // A matrix without a vector has had its check by now and needs nothing more.
  if (normal.vector.empty()) return std::nullopt;
  const SinexGroups maps = SinexMaps(aprioris.groups, jacobians, SinexMatrixType::Normal);
  for (std::size_t g = 0; g < maps.groups.size(); ++g) {
    if (!aprioris.transformed[g]) continue;
    const SinexGroups::Group& group = maps.groups[g];
    // The sums read the parsed values, not normal.values, so no row sees a component already
    // transformed.
    double b[6] = {};
    for (int k = 0; k < group.size; ++k) {
      b[k] = normal.vector[static_cast<std::size_t>(group.members[k])]->parsed.value;
    }
    for (int a = 0; a < group.size; ++a) {
      double sum = 0.0;
      for (int k = 0; k < group.size; ++k) sum += group.map[a][k] * b[k];
      if (!(std::fabs(sum) < kSinexLargestWritten)) {  // NaN too
        return unwritable(static_cast<std::int32_t>(g));
      }
      normal.values[static_cast<std::size_t>(group.members[a])] = sum;
    }
  }
  return std::nullopt;
}

}  // namespace koravin::sinex
