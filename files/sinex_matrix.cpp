#include "files/sinex_matrix.h"

#include <algorithm>
#include <cmath>

namespace koravin {
namespace {

std::size_t TriangleIndex(std::int32_t r, std::int32_t c) {
  const auto a = static_cast<std::size_t>(std::max(r, c));
  const auto b = static_cast<std::size_t>(std::min(r, c));
  return a * (a + 1) / 2 + b;
}

// J C J^T of the leading n x n blocks.
Matrix6 Congruence(const Matrix6& j, const Matrix6& c, int n) {
  Matrix6 jc{};
  for (int i = 0; i < n; ++i) {
    for (int l = 0; l < n; ++l) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += j[i][k] * c[k][l];
      jc[i][l] = sum;
    }
  }
  Matrix6 result{};
  for (int i = 0; i < n; ++i) {
    for (int m = 0; m < n; ++m) {
      double sum = 0.0;
      for (int l = 0; l < n; ++l) sum += jc[i][l] * j[m][l];
      result[i][m] = sum;
    }
  }
  return result;
}

// The Cholesky factor of the n x n matrix a (row-major) in place, lower triangle; false
// when a is not positive definite.
bool Cholesky(std::vector<double>& a, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) {
    double d = a[j * n + j];
    for (std::size_t k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
    if (!(d > 0.0)) return false;
    d = std::sqrt(d);
    a[j * n + j] = d;
    for (std::size_t i = j + 1; i < n; ++i) {
      double s = a[i * n + j];
      for (std::size_t k = 0; k < j; ++k) s -= a[i * n + k] * a[j * n + k];
      a[i * n + j] = s / d;
    }
  }
  return true;
}

// Column e_k of the inverse of L L^T.
void SolveUnit(const std::vector<double>& l, std::size_t n, std::size_t k,
               std::vector<double>& x) {
  x.assign(n, 0.0);
  x[k] = 1.0;
  for (std::size_t i = k; i < n; ++i) {  // L y = e_k: y is 0 above k
    double s = x[i];
    for (std::size_t m = k; m < i; ++m) s -= l[i * n + m] * x[m];
    x[i] = s / l[i * n + i];
  }
  for (std::size_t i = n; i-- > 0;) {  // L^T x = y
    double s = x[i];
    for (std::size_t m = i + 1; m < n; ++m) s -= l[m * n + i] * x[m];
    x[i] = s / l[i * n + i];
  }
}

}  // namespace

SinexMatrixCheck::SinexMatrixCheck(std::int32_t parameterCount, SinexMatrixForm form,
                                   const SinexGroups& groups)
    : n_(parameterCount),
      form_(form),
      groups_(groups),
      diagonal_(static_cast<std::size_t>(parameterCount), 0.0),
      groupBlocks_(groups.groups.size()),
      given_(TriangleIndex(parameterCount, 0), false) {
  if (form.type == SinexMatrixType::Info) {
    full_.assign(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_), 0.0);
  }
}

SinexMatrixFault SinexMatrixCheck::Add(const SinexMatrixLine& line) {
  const std::int32_t r = line.row - 1;
  if (r < lastRow_) streams_ = false;  // lines not row by row
  lastRow_ = r;
  for (int i = 0; i < line.count; ++i) {
    const std::int32_t c = line.column - 1 + i;
    if (r >= n_ || c >= n_) return SinexMatrixFault::IndexBeyond;
    if (form_.lower ? c > r : c < r) streams_ = false;  // the other triangle
    const std::size_t at = TriangleIndex(r, c);
    if (given_[at]) return SinexMatrixFault::GivenTwice;
    given_[at] = true;
    const double v = line.values[i];
    if (r == c) diagonal_[static_cast<std::size_t>(r)] = v;
    const std::int32_t g = groups_.groupOf[static_cast<std::size_t>(r)];
    if (g >= 0 && groups_.groupOf[static_cast<std::size_t>(c)] == g) {
      const int a = groups_.slotOf[static_cast<std::size_t>(r)];
      const int b = groups_.slotOf[static_cast<std::size_t>(c)];
      groupBlocks_[static_cast<std::size_t>(g)][a][b] = v;
      groupBlocks_[static_cast<std::size_t>(g)][b][a] = v;
    }
    if (!full_.empty()) {
      const auto n = static_cast<std::size_t>(n_);
      full_[static_cast<std::size_t>(r) * n + static_cast<std::size_t>(c)] = v;
      full_[static_cast<std::size_t>(c) * n + static_cast<std::size_t>(r)] = v;
    }
  }
  return SinexMatrixFault::None;
}

SinexMatrixFault SinexMatrixCheck::Finish() {
  for (double d : diagonal_) {
    if (!(d > 0.0)) return SinexMatrixFault::DiagonalNotPositive;
  }
  if (form_.type == SinexMatrixType::Corr) {
    // Correlations and standard deviations to covariances.
    for (std::size_t g = 0; g < groupBlocks_.size(); ++g) {
      const SinexGroups::Group& group = groups_.groups[g];
      Matrix6& block = groupBlocks_[g];
      for (int a = 0; a < group.size; ++a) {
        for (int b = 0; b < group.size; ++b) {
          const double sa = diagonal_[static_cast<std::size_t>(group.members[a])];
          const double sb = diagonal_[static_cast<std::size_t>(group.members[b])];
          block[a][b] = a == b ? sa * sa : block[a][b] * sa * sb;
        }
      }
    }
  }
  given_.clear();
  given_.shrink_to_fit();
  return SinexMatrixFault::None;
}

bool NewSigmas(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
               const SinexMatrixCheck* check, std::vector<double>& sigmas) {
  const std::size_t n = groups.ParameterCount();
  std::vector<double> factor;
  bool inverted = false;
  if (check != nullptr && check->Form().type == SinexMatrixType::Info) {
    factor = check->FullMatrix();
    inverted = Cholesky(factor, n);
  }
  const bool fromMatrix =
      check != nullptr && (check->Form().type != SinexMatrixType::Info || inverted);
  std::vector<double> column;
  for (std::size_t g = 0; g < groups.groups.size(); ++g) {
    const SinexGroups::Group& group = groups.groups[g];
    Matrix6 block{};
    if (!fromMatrix) {
      for (int a = 0; a < group.size; ++a) {
        const double s = sigmas[static_cast<std::size_t>(group.members[a])];
        block[a][a] = s * s;
      }
    } else if (inverted) {
      for (int a = 0; a < group.size; ++a) {
        SolveUnit(factor, n, static_cast<std::size_t>(group.members[a]), column);
        for (int b = 0; b < group.size; ++b) {
          block[a][b] = column[static_cast<std::size_t>(group.members[b])];
        }
      }
    } else {
      block = check->GroupBlock(g);
    }
    const Matrix6 transformed = Congruence(jacobians[g], block, group.size);
    for (int a = 0; a < group.size; ++a) {
      sigmas[static_cast<std::size_t>(group.members[a])] = std::sqrt(transformed[a][a]);
    }
  }
  return fromMatrix || check == nullptr;
}

SinexMatrixTransformer::SinexMatrixTransformer(const SinexMatrixCheck& check,
                                               const SinexGroups& groups,
                                               std::vector<double> oldSigmas,
                                               std::vector<double> newSigmas)
    : n_(static_cast<std::int32_t>(groups.ParameterCount())),
      form_(check.Form()),
      groups_(groups),
      oldSigmas_(std::move(oldSigmas)),
      newSigmas_(std::move(newSigmas)) {
  if (check.Streams()) {
    // A band runs from a row to the last member of every group that starts in it.
    std::vector<std::int32_t> lastMember(groups.groups.size(), 0);
    for (std::size_t g = 0; g < groups.groups.size(); ++g) {
      const SinexGroups::Group& group = groups.groups[g];
      lastMember[g] = *std::max_element(group.members, group.members + group.size);
    }
    std::int32_t i = 0;
    while (i < n_) {
      bandStarts_.push_back(i);
      std::int32_t reach = i;
      while (i <= reach) {
        const std::int32_t g = groups.groupOf[static_cast<std::size_t>(i)];
        if (g >= 0) reach = std::max(reach, lastMember[static_cast<std::size_t>(g)]);
        ++i;
      }
    }
  } else {
    bandStarts_.push_back(0);
  }
  bandStarts_.push_back(n_);
  row_.resize(static_cast<std::size_t>(n_));
  StartBand(0);
}

void SinexMatrixTransformer::StartBand(std::size_t band) {
  band_ = band;
  r0_ = bandStarts_[band];
  r1_ = bandStarts_[band + 1];
  const std::size_t rows = static_cast<std::size_t>(r1_ - r0_);
  largestBand_ = std::max(largestBand_, rows);
  values_.assign(rows * static_cast<std::size_t>(n_), 0.0);
}

SinexMatrixFault SinexMatrixTransformer::Add(const SinexMatrixLine& line, std::string& out) {
  const std::int32_t r = line.row - 1;
  if (r < r0_ || r >= n_ || line.column < 1 || line.column - 1 + line.count > n_) {
    return SinexMatrixFault::IndexBeyond;
  }
  while (r >= r1_) {
    WriteBand(out);
    StartBand(band_ + 1);
  }
  const auto n = static_cast<std::size_t>(n_);
  double* row = values_.data() + static_cast<std::size_t>(r - r0_) * n;
  for (int i = 0; i < line.count; ++i) row[line.column - 1 + i] = line.values[i];
  return SinexMatrixFault::None;
}

void SinexMatrixTransformer::Finish(std::string& out) {
  while (true) {
    WriteBand(out);
    if (band_ + 2 >= bandStarts_.size()) break;
    StartBand(band_ + 1);
  }
}

void SinexMatrixTransformer::WriteBand(std::string& out) {
  const auto n = static_cast<std::size_t>(n_);
  const std::size_t rows = static_cast<std::size_t>(r1_ - r0_);
  if (rows == 0) return;
  auto at = [&](std::int32_t r, std::int32_t c) -> double& {
    return values_[static_cast<std::size_t>(r - r0_) * n + static_cast<std::size_t>(c)];
  };
  // Both triangles within the band: each element is given once, at (r, c) or (c, r).
  for (std::int32_t r = r0_; r < r1_; ++r) {
    for (std::int32_t c = r + 1; c < r1_; ++c) {
      const double v = at(r, c) != 0.0 ? at(r, c) : at(c, r);
      at(r, c) = v;
      at(c, r) = v;
    }
  }
  const bool corr = form_.type == SinexMatrixType::Corr;
  if (corr) {
    for (std::int32_t r = r0_; r < r1_; ++r) {
      const double sr = oldSigmas_[static_cast<std::size_t>(r)];
      double* row = &at(r, 0);
      for (std::size_t c = 0; c < n; ++c) {
        row[c] = static_cast<std::int32_t>(c) == r ? sr * sr : row[c] * sr * oldSigmas_[c];
      }
    }
  }
  // The band's rows mapped: M C, where M is block-diagonal and C's rows are the band's.
  mapped_.resize(values_.size());
  for (std::int32_t r = r0_; r < r1_; ++r) {
    double* target = mapped_.data() + static_cast<std::size_t>(r - r0_) * n;
    const std::int32_t g = groups_.groupOf[static_cast<std::size_t>(r)];
    if (g < 0) {
      std::copy_n(&at(r, 0), n, target);
      continue;
    }
    const SinexGroups::Group& group = groups_.groups[static_cast<std::size_t>(g)];
    const auto& m = group.map[groups_.slotOf[static_cast<std::size_t>(r)]];
    std::fill_n(target, n, 0.0);
    for (int k = 0; k < group.size; ++k) {
      const double f = m[k];
      if (f == 0.0) continue;
      const double* source = &at(group.members[k], 0);
      for (std::size_t c = 0; c < n; ++c) target[c] += f * source[c];
    }
  }
  // Then (M C) M^T, row by row, in the triangle of the form; lines of up to three values
  // from the row's first column on, a line whose values are all 0 left out.
  for (std::int32_t r = r0_; r < r1_; ++r) {
    const double* mappedRow = mapped_.data() + static_cast<std::size_t>(r - r0_) * n;
    const std::int32_t first = form_.lower ? 0 : r;
    const std::int32_t last = form_.lower ? r : n_ - 1;
    for (std::int32_t c = first; c <= last; ++c) {
      const std::int32_t g = groups_.groupOf[static_cast<std::size_t>(c)];
      double v;
      if (g < 0) {
        v = mappedRow[c];
      } else {
        const SinexGroups::Group& group = groups_.groups[static_cast<std::size_t>(g)];
        const auto& m = group.map[groups_.slotOf[static_cast<std::size_t>(c)]];
        v = 0.0;
        for (int l = 0; l < group.size; ++l) v += mappedRow[group.members[l]] * m[l];
      }
      if (corr) {
        const double sr = newSigmas_[static_cast<std::size_t>(r)];
        v = c == r ? sr : v / (sr * newSigmas_[static_cast<std::size_t>(c)]);
      }
      row_[static_cast<std::size_t>(c)] = v;
    }
    for (std::int32_t c = first; c <= last; c += 3) {
      const int count = std::min<std::int32_t>(3, last - c + 1);
      const double* values = &row_[static_cast<std::size_t>(c)];
      bool any = false;
      for (int i = 0; i < count; ++i) any = any || values[i] != 0.0;
      if (!any) continue;
      AppendSinexMatrixLine(out, r + 1, c + 1, values, count);
      out += "\r\n";
    }
  }
}

}  // namespace koravin
