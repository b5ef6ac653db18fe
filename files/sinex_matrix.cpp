#include "files/sinex_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "files/cholesky_inverse.h"

namespace koravin {
namespace {

// |c_rc| <= sqrt(c_rr c_cc) within the rounding of the digits a file gives (15 at most:
// a correlation of exactly 1 reads as up to 1 + 2e-15).
constexpr double kCorrelationBound = 1.0 + 1e-12;
// A station solution's block is positive definite when every pivot of its Cholesky
// factorisation keeps this much of its diagonal element; below it the block is singular
// within the digits given, and J C J^T could lose its diagonal to rounding.
constexpr double kSmallestPivotRatio = 1e-12;
// The largest bound of a new element's two factors (see CheckNewMatrix).
const double kLargestFactor = std::sqrt(kSinexLargestWritten);
// Lines gathered before they are handed on.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;
// Rows of the held triangle between two questions whether to go on.
constexpr std::int32_t kRowsAsked = 256;

std::size_t TriangleIndex(std::int32_t r, std::int32_t c) {
  const auto a = static_cast<std::size_t>(std::max(r, c));
  const auto b = static_cast<std::size_t>(std::min(r, c));
  return a * (a + 1) / 2 + b;
}

std::size_t Index(std::int32_t i) { return static_cast<std::size_t>(i); }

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

// Whether the leading n x n block of the symmetric c is positive definite: every pivot of
// its Cholesky factorisation above kSmallestPivotRatio of its diagonal element.
bool IsPositiveDefinite(const Matrix6& c, int n) {
  Matrix6 l{};
  for (int j = 0; j < n; ++j) {
    double d = c[j][j];
    for (int k = 0; k < j; ++k) d -= l[j][k] * l[j][k];
    if (!(d > kSmallestPivotRatio * c[j][j])) return false;
    l[j][j] = std::sqrt(d);
    for (int i = j + 1; i < n; ++i) {
      double s = c[i][j];
      for (int k = 0; k < j; ++k) s -= l[i][k] * l[j][k];
      l[i][j] = s / l[j][j];
    }
  }
  return true;
}

Matrix6 Identity6() {
  Matrix6 m{};
  for (int i = 0; i < 6; ++i) m[i][i] = 1.0;
  return m;
}

}  // namespace

SinexGroups SinexMaps(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
                      SinexMatrixType type) {
  SinexGroups maps = groups;
  for (std::size_t g = 0; g < maps.groups.size(); ++g) {
    SinexGroups::Group& group = maps.groups[g];
    if (type != SinexMatrixType::Info && type != SinexMatrixType::Normal) {
      group.map = jacobians[g];
      continue;
    }
    Matrix6 inverse = Identity6();
    InvertLeading(jacobians[g], group.size, inverse);
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) group.map[i][j] = inverse[j][i];
    }
  }
  return maps;
}

// ---- The first reading ----

SinexMatrixCheck::SinexMatrixCheck(std::int32_t parameterCount, SinexMatrixForm form,
                                   const SinexGroups& groups)
    : n_(parameterCount),
      form_(form),
      groups_(groups),
      diagonal_(Index(parameterCount), 0.0),
      diagonalGiven_(Index(parameterCount), false),
      givenBlocks_(groups.groups.size()),
      blockLine_(groups.groups.size(), 0),
      waiting_(Index(parameterCount), 0.0),
      waitingLine_(Index(parameterCount), 0) {
  if (form.type == SinexMatrixType::Info) {
    // Only the lower triangle is ever read or written (also by LAPACK's routines): the upper
    // stays unwritten, most of its pages never touched.
    const auto n = Index(n_);
    normal_.reset(new double[n * n]);
    for (std::size_t c = 0; c < n; ++c) {
      double* column = normal_.get() + c * n;
      std::fill(column + c, column + n, 0.0);
    }
  }
}

SinexMatrixFault SinexMatrixCheck::Fault(SinexMatrixFault fault, std::uint64_t line,
                                         std::int32_t group) {
  faultLine_ = line;
  faultGroup_ = group;
  return fault;
}

SinexMatrixFault SinexMatrixCheck::Add(const SinexMatrixLine& line, std::uint64_t lineNumber) {
  const std::int32_t r = line.row - 1;
  if (r >= n_ || line.column - 1 + line.count > n_) {
    return Fault(SinexMatrixFault::IndexBeyond, lineNumber);
  }
  for (int i = 0; i < line.count; ++i) {
    const std::int32_t c = line.column - 1 + i;
    const double v = line.values[i];
    if (const SinexMatrixFault fault = Note(r, c, lineNumber); fault != SinexMatrixFault::None) {
      return fault;
    }
    const SinexMatrixFault fault =
        r == c ? NoteDiagonal(r, v, lineNumber) : NoteOffDiagonal(r, c, v, lineNumber);
    if (fault != SinexMatrixFault::None) return fault;
    const std::int32_t g = groups_.groupOf[Index(r)];
    if (g >= 0 && groups_.groupOf[Index(c)] == g) {
      const int a = groups_.slotOf[Index(r)];
      const int b = groups_.slotOf[Index(c)];
      givenBlocks_[Index(g)][a][b] = v;
      givenBlocks_[Index(g)][b][a] = v;
      blockLine_[Index(g)] = lineNumber;
    }
    if (normal_) {
      normal_[Index(std::max(r, c)) + Index(std::min(r, c)) * Index(n_)] = v;
    }
    largest_ = std::max(largest_, std::fabs(v));
  }
  return SinexMatrixFault::None;
}

SinexMatrixFault SinexMatrixCheck::Note(std::int32_t r, std::int32_t c, std::uint64_t lineNumber) {
  ++elementCount_;
  if ((form_.lower && c > r) || (!form_.lower && c < r)) {
    otherTriangle_ = true;
    std::swap(r, c);
  }
  if (ordered_) {
    if (runs_.empty() || r > runs_.back().row ||
        (r == runs_.back().row && c >= runs_.back().end)) {
      if (!runs_.empty() && r == runs_.back().row && c == runs_.back().end) {
        ++runs_.back().end;
      } else {
        runs_.push_back(Run{r, c, c + 1});
      }
      return SinexMatrixFault::None;
    }
    Unorder();
  }
  const std::size_t at = TriangleIndex(r, c);
  if (given_[at]) return Fault(SinexMatrixFault::GivenTwice, lineNumber);
  given_[at] = true;
  return SinexMatrixFault::None;
}

void SinexMatrixCheck::Unorder() {
  ordered_ = false;
  given_.assign(TriangleIndex(n_, 0), false);
  for (const Run& run : runs_) {
    for (std::int32_t c = run.first; c < run.end; ++c) given_[TriangleIndex(run.row, c)] = true;
  }
  runs_.clear();
  runs_.shrink_to_fit();
}

bool SinexMatrixCheck::WasGiven(std::int32_t r, std::int32_t c) const {
  return given_[TriangleIndex(r, c)];
}

SinexMatrixFault SinexMatrixCheck::NoteDiagonal(std::int32_t r, double v,
                                                std::uint64_t lineNumber) {
  if (form_.type == SinexMatrixType::Normal) {
    // N is positive semi-definite: a parameter without observations has 0 on it.
    if (!(v >= 0.0)) return Fault(SinexMatrixFault::DiagonalNotPositive, lineNumber);
    if (!(v < kSinexLargestWritten)) {
      return Fault(SinexMatrixFault::DiagonalBeyondFormat, lineNumber);
    }
    diagonal_[Index(r)] = v;
    diagonalGiven_[Index(r)] = true;
    return SinexMatrixFault::None;
  }
  if (!(v > 0.0)) return Fault(SinexMatrixFault::DiagonalNotPositive, lineNumber);
  const double variance = form_.type == SinexMatrixType::Corr ? v * v : v;
  if (!(variance >= kSinexSmallestWritten && variance < kSinexLargestWritten)) {
    return Fault(SinexMatrixFault::DiagonalBeyondFormat, lineNumber);
  }
  diagonal_[Index(r)] = v;
  diagonalGiven_[Index(r)] = true;
  if (form_.type != SinexMatrixType::Corr && waiting_[Index(r)] > std::sqrt(v) * kCorrelationBound) {
    return Fault(SinexMatrixFault::CorrelationBeyondOne, waitingLine_[Index(r)]);
  }
  return SinexMatrixFault::None;
}

SinexMatrixFault SinexMatrixCheck::NoteOffDiagonal(std::int32_t r, std::int32_t c, double v,
                                                   std::uint64_t lineNumber) {
  // A normal matrix may be singular; none of its elements bounds another within the digits.
  if (form_.type == SinexMatrixType::Normal) return SinexMatrixFault::None;
  const double magnitude = std::fabs(v);
  if (form_.type == SinexMatrixType::Corr) {
    if (magnitude > kCorrelationBound) {
      return Fault(SinexMatrixFault::CorrelationBeyondOne, lineNumber);
    }
    return SinexMatrixFault::None;
  }
  const bool rowKnown = diagonalGiven_[Index(r)];
  const bool columnKnown = diagonalGiven_[Index(c)];
  if (rowKnown && columnKnown) {
    if (magnitude > std::sqrt(diagonal_[Index(r)]) * std::sqrt(diagonal_[Index(c)]) *
                        kCorrelationBound) {
      return Fault(SinexMatrixFault::CorrelationBeyondOne, lineNumber);
    }
  } else if (rowKnown || columnKnown) {
    const std::int32_t known = rowKnown ? r : c;
    const std::int32_t waits = rowKnown ? c : r;
    const double ratio = magnitude / std::sqrt(diagonal_[Index(known)]);
    if (ratio > waiting_[Index(waits)]) {
      waiting_[Index(waits)] = ratio;
      waitingLine_[Index(waits)] = lineNumber;
    }
  } else {
    unchecked_.push_back(Unchecked{r, c, v, lineNumber});
  }
  return SinexMatrixFault::None;
}

SinexMatrixFault SinexMatrixCheck::Finish(const std::function<bool()>& keepGoing) {
  if (form_.type == SinexMatrixType::Normal) {
    // Neither definite nor inverted: a datum-free system is singular, and N' = J^-T N J^-1
    // needs no inverse. A diagonal element not given is 0.
    hasCovariance_ = false;
    return SinexMatrixFault::None;
  }
  for (std::size_t i = 0; i < diagonalGiven_.size(); ++i) {
    if (!diagonalGiven_[i]) return Fault(SinexMatrixFault::DiagonalNotPositive, 0);
  }
  for (const Unchecked& u : unchecked_) {
    if (std::fabs(u.value) > std::sqrt(diagonal_[Index(u.r)]) *
                                 std::sqrt(diagonal_[Index(u.c)]) * kCorrelationBound) {
      return Fault(SinexMatrixFault::CorrelationBeyondOne, u.line);
    }
  }
  unchecked_ = {};
  waiting_ = {};
  waitingLine_ = {};
  if (form_.type == SinexMatrixType::Corr) {
    // Correlations and standard deviations to covariances.
    for (std::size_t g = 0; g < givenBlocks_.size(); ++g) {
      const SinexGroups::Group& group = groups_.groups[g];
      Matrix6& block = givenBlocks_[g];
      for (int a = 0; a < group.size; ++a) {
        for (int b = 0; b < group.size; ++b) {
          const double sa = diagonal_[Index(group.members[a])];
          const double sb = diagonal_[Index(group.members[b])];
          block[a][b] = a == b ? sa * sa : block[a][b] * sa * sb;
        }
      }
    }
  }
  for (std::size_t g = 0; g < givenBlocks_.size(); ++g) {
    if (!IsPositiveDefinite(givenBlocks_[g], groups_.groups[g].size)) {
      return Fault(SinexMatrixFault::NotPositiveDefinite, blockLine_[g],
                   static_cast<std::int32_t>(g));
    }
  }
  if (form_.type != SinexMatrixType::Info) {
    covarianceBlocks_ = givenBlocks_;
    return SinexMatrixFault::None;
  }
  return Invert(keepGoing);
}

// C_gg = (W^T W)_gg with W = L^-1: the products of W's columns of the group's members,
// each from the lower member's row on (W is lower triangular).
SinexMatrixFault SinexMatrixCheck::Invert(const std::function<bool()>& keepGoing) {
  const auto n = Index(n_);
  const CholeskyInverse outcome = InvertCholeskyFactor(n, normal_.get(), keepGoing);
  if (outcome == CholeskyInverse::Stopped) {
    normal_.reset();
    return Fault(SinexMatrixFault::Stopped, 0);
  }
  covarianceBlocks_.assign(givenBlocks_.size(), Matrix6{});
  hasCovariance_ = outcome == CholeskyInverse::Done;
  for (std::size_t g = 0; hasCovariance_ && g < covarianceBlocks_.size(); ++g) {
    if (!keepGoing()) {
      normal_.reset();
      return Fault(SinexMatrixFault::Stopped, 0);
    }
    const SinexGroups::Group& group = groups_.groups[g];
    Matrix6& block = covarianceBlocks_[g];
    for (int a = 0; a < group.size; ++a) {
      for (int b = 0; b <= a; ++b) {
        const std::size_t i = Index(group.members[a]);
        const std::size_t j = Index(group.members[b]);
        const double* wi = normal_.get() + i * n;
        const double* wj = normal_.get() + j * n;
        double sum = 0.0;
        for (std::size_t k = std::max(i, j); k < n; ++k) sum += wi[k] * wj[k];
        block[a][b] = sum;
        block[b][a] = sum;
      }
    }
  }
  normal_.reset();
  return SinexMatrixFault::None;
}

// ---- What the transformation makes of it ----

SinexMatrixFault NewSigmas(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
                           const SinexMatrixCheck* check, std::vector<double>& sigmas,
                           std::int32_t& faultGroup) {
  if (check != nullptr && !check->Fits(groups)) return SinexMatrixFault::IndexBeyond;
  const bool fromMatrix = check != nullptr && check->HasCovariance();
  for (std::size_t g = 0; g < groups.groups.size(); ++g) {
    const SinexGroups::Group& group = groups.groups[g];
    Matrix6 block{};
    if (fromMatrix) {
      block = check->CovarianceBlock(g);
    } else {
      for (int a = 0; a < group.size; ++a) {
        const double s = sigmas[Index(group.members[a])];
        block[a][a] = s * s;
      }
    }
    const Matrix6 transformed = Congruence(jacobians[g], block, group.size);
    for (int a = 0; a < group.size; ++a) {
      const double sigma = std::sqrt(transformed[a][a]);
      if (!(sigma < kSinexLargestWritten)) {  // NaN too
        faultGroup = static_cast<std::int32_t>(g);
        return SinexMatrixFault::NotWritable;
      }
      sigmas[Index(group.members[a])] = sigma;
    }
  }
  return SinexMatrixFault::None;
}

// A new element c'_ij = sum M_ik M_jl c_kl with |c_kl| <= sqrt(c_kk c_ll) is at most
// b_i b_j, b_i = sum_k |M_ik| sqrt(c_kk); b of a parameter outside the groups is its own
// sqrt(c_ii), below kLargestFactor by the diagonal's range. A correlation c'_ij /
// (s'_i s'_j) is at most (b_i / s'_i) (b_j / s'_j).
SinexMatrixFault CheckNewMatrix(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
                                const SinexMatrixCheck& check, std::int32_t& faultGroup) {
  if (!check.Fits(groups)) return SinexMatrixFault::IndexBeyond;
  const SinexMatrixType type = check.Form().type;
  const SinexGroups maps = SinexMaps(groups, jacobians, type);
  if (type == SinexMatrixType::Normal) {
    // |n'_ij| = |sum M_ik M_jl n_kl| <= r_i r_j max|n_kl|, r_i the sum of |M_ik| (1 outside
    // the groups): no bound through the diagonal, which may be 0.
    for (std::size_t g = 0; g < maps.groups.size(); ++g) {
      const SinexGroups::Group& group = maps.groups[g];
      for (int a = 0; a < group.size; ++a) {
        double sum = 0.0;
        for (int k = 0; k < group.size; ++k) sum += std::fabs(group.map[a][k]);
        const double factor = std::max(sum, 1.0);
        if (!(check.Largest() * factor * factor < kSinexLargestWritten)) {
          faultGroup = static_cast<std::int32_t>(g);
          return SinexMatrixFault::NotWritable;
        }
      }
    }
    return SinexMatrixFault::None;
  }
  const std::vector<double>& diagonal = check.Diagonal();
  for (std::size_t g = 0; g < maps.groups.size(); ++g) {
    const SinexGroups::Group& group = maps.groups[g];
    const Matrix6 block = Congruence(group.map, check.GivenBlock(g), group.size);
    for (int a = 0; a < group.size; ++a) {
      const double variance = block[a][a];
      double factor = 0.0;
      for (int k = 0; k < group.size; ++k) {
        const double d = diagonal[Index(group.members[k])];
        factor += std::fabs(group.map[a][k]) * (type == SinexMatrixType::Corr ? d : std::sqrt(d));
      }
      if (type == SinexMatrixType::Corr) factor /= std::sqrt(variance);
      if (!(variance >= kSinexSmallestWritten && variance < kSinexLargestWritten &&
            factor < kLargestFactor)) {
        faultGroup = static_cast<std::int32_t>(g);
        return SinexMatrixFault::NotWritable;
      }
    }
  }
  return SinexMatrixFault::None;
}

// ---- The second reading ----

SinexMatrixTransformer::SinexMatrixTransformer(const SinexMatrixCheck& check,
                                               const SinexGroups& groups,
                                               std::vector<double> oldSigmas,
                                               std::vector<double> newSigmas,
                                               std::string lineEnd, Flush flush)
    : check_(check),
      n_(static_cast<std::int32_t>(groups.ParameterCount())),
      form_(check.Form()),
      groups_(groups),
      oldSigmas_(std::move(oldSigmas)),
      newSigmas_(std::move(newSigmas)),
      lineEnd_(std::move(lineEnd)),
      flush_(std::move(flush)),
      fits_(check.Fits(groups)) {
  if (!fits_) return;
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
        const std::int32_t g = groups.groupOf[Index(i)];
        if (g >= 0) reach = std::max(reach, lastMember[Index(g)]);
        ++i;
      }
      largestBand_ = std::max(largestBand_, Index(i - bandStarts_.back()));
    }
    bandStarts_.push_back(n_);
    // Two arrays of the largest band's rows, n columns each, at most as large as the
    // triangle held otherwise.
    inBands_ = n_ > 0 && 4 * largestBand_ <= Index(n_);
  }
  const auto n = Index(n_);
  if (inBands_) {
    values_.assign(largestBand_ * n, 0.0);
    mapped_.assign(largestBand_ * n, 0.0);
    active_.assign(n, 0);
    row_.assign(n, 0.0);
    StartBand(0);
  } else {
    largestBand_ = n;
    // An ordered record tells an element given twice by itself; otherwise an element not
    // given yet is NaN.
    triangle_.assign(n * (n + 1) / 2,
                     check.ordered_ ? 0.0 : std::numeric_limits<double>::quiet_NaN());
  }
}

std::size_t SinexMatrixTransformer::Slot(std::int32_t r, std::int32_t c) const {
  if (form_.lower) return TriangleIndex(r, c);
  const auto a = Index(std::min(r, c));
  const auto b = Index(std::max(r, c));
  return a * (2 * Index(n_) - a + 1) / 2 + (b - a);  // rows a..n-1 of n - a elements before
}

SinexMatrixFault SinexMatrixTransformer::Flushed(std::string& out) {
  if (out.size() >= kFlushSize && !flush_(out)) return SinexMatrixFault::Stopped;
  return SinexMatrixFault::None;
}

SinexMatrixFault SinexMatrixTransformer::Add(const SinexMatrixLine& line, std::string& out) {
  const std::int32_t r = line.row - 1;
  if (!fits_ || r < 0 || line.column < 1 || r >= n_ || line.column - 1 + line.count > n_) {
    return SinexMatrixFault::IndexBeyond;
  }
  for (int i = 0; i < line.count; ++i) {
    const std::int32_t c = line.column - 1 + i;
    const double v = line.values[i];
    // The place the first reading had next.
    std::int32_t fr = r;
    std::int32_t fc = c;
    if ((form_.lower && c > r) || (!form_.lower && c < r)) std::swap(fr, fc);
    if (check_.ordered_) {
      const auto& runs = check_.runs_;
      if (run_ >= runs.size() || runs[run_].row != fr || runs[run_].first + inRun_ != fc) {
        return SinexMatrixFault::NotAsFirstRead;
      }
      if (runs[run_].first + ++inRun_ == runs[run_].end) {
        ++run_;
        inRun_ = 0;
      }
    } else if (!check_.WasGiven(fr, fc)) {
      return SinexMatrixFault::NotAsFirstRead;
    }
    if (r == c && v != check_.diagonal_[Index(r)]) return SinexMatrixFault::NotAsFirstRead;
    ++taken_;
    if (!inBands_) {
      double& slot = triangle_[Slot(r, c)];
      if (!check_.ordered_ && !std::isnan(slot)) return SinexMatrixFault::GivenTwice;
      slot = v;
      continue;
    }
    // The record is ordered and in the form's triangle: rows never go back.
    if (r < r0_) return SinexMatrixFault::NotAsFirstRead;
    while (r >= r1_) {
      if (const SinexMatrixFault fault = WriteBand(out); fault != SinexMatrixFault::None) {
        return fault;
      }
      StartBand(band_ + 1);
    }
    const auto n = Index(n_);
    values_[Index(r - r0_) * n + Index(c)] = v;
    if (!active_[Index(c)]) {
      active_[Index(c)] = 1;
      columns_.push_back(c);
    }
    // Both triangles within the band.
    if (c != r && c >= r0_ && c < r1_) values_[Index(c - r0_) * n + Index(r)] = v;
  }
  return SinexMatrixFault::None;
}

SinexMatrixFault SinexMatrixTransformer::Finish(std::string& out) {
  if (!fits_) return SinexMatrixFault::IndexBeyond;
  if (taken_ != check_.elementCount_) return SinexMatrixFault::NotAsFirstRead;
  if (!inBands_) {
    if (const SinexMatrixFault fault = TransformTriangle(out); fault != SinexMatrixFault::None) {
      return fault;
    }
    return WriteTriangle(out);
  }
  while (true) {
    if (const SinexMatrixFault fault = WriteBand(out); fault != SinexMatrixFault::None) {
      return fault;
    }
    if (band_ + 2 >= bandStarts_.size()) break;
    StartBand(band_ + 1);
  }
  return SinexMatrixFault::None;
}

void SinexMatrixTransformer::StartBand(std::size_t band) {
  band_ = band;
  r0_ = bandStarts_[band];
  r1_ = bandStarts_[band + 1];
}

void SinexMatrixTransformer::WriteRow(std::int32_t r, const double* row,
                                      const std::vector<std::int32_t>* columns,
                                      std::string& out) const {
  const std::int32_t first = form_.lower ? 0 : r;
  const std::int32_t last = form_.lower ? r : n_ - 1;
  // Lines of up to three values from the row's first column on, a line whose values are
  // all 0 left out.
  auto line = [&](std::int32_t c) {
    const int count = std::min<std::int32_t>(3, last - c + 1);
    const double* values = row + (c - first);
    for (int i = 0; i < count; ++i) {
      if (values[i] != 0.0) {
        AppendSinexMatrixLine(out, r + 1, c + 1, values, count);
        out += lineEnd_;
        return;
      }
    }
  };
  if (columns == nullptr) {
    for (std::int32_t c = first; c <= last; c += 3) line(c);
    return;
  }
  std::int32_t written = -1;
  for (const std::int32_t c : *columns) {
    if (c < first || c > last) continue;
    const std::int32_t start = first + (c - first) / 3 * 3;
    if (start == written) continue;
    written = start;
    line(start);
  }
}

SinexMatrixFault SinexMatrixTransformer::WriteBand(std::string& out) {
  const auto n = Index(n_);
  if (r1_ <= r0_) return SinexMatrixFault::None;
  auto at = [&](std::int32_t r, std::int32_t c) -> double& {
    return values_[Index(r - r0_) * n + Index(c)];
  };
  // The columns where the band's rows can be non-zero: those given, the band's own, and
  // every member of a group that has one of them (its map mixes them).
  auto activate = [&](std::int32_t c) {
    if (active_[Index(c)]) return;
    active_[Index(c)] = 1;
    columns_.push_back(c);
  };
  for (std::int32_t r = r0_; r < r1_; ++r) activate(r);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const std::int32_t g = groups_.groupOf[Index(columns_[i])];
    if (g < 0) continue;
    const SinexGroups::Group& group = groups_.groups[Index(g)];
    for (int k = 0; k < group.size; ++k) activate(group.members[k]);
  }
  std::sort(columns_.begin(), columns_.end());

  const bool corr = form_.type == SinexMatrixType::Corr;
  if (corr) {
    for (std::int32_t r = r0_; r < r1_; ++r) {
      const double sr = oldSigmas_[Index(r)];
      for (const std::int32_t c : columns_) {
        double& v = at(r, c);
        v = c == r ? sr * sr : v * sr * oldSigmas_[Index(c)];
      }
    }
  }
  // The band's rows mapped: M C, where M is block-diagonal and C's rows are the band's.
  for (std::int32_t r = r0_; r < r1_; ++r) {
    double* target = mapped_.data() + Index(r - r0_) * n;
    const std::int32_t g = groups_.groupOf[Index(r)];
    if (g < 0) {
      for (const std::int32_t c : columns_) target[c] = at(r, c);
      continue;
    }
    const SinexGroups::Group& group = groups_.groups[Index(g)];
    const auto& m = group.map[groups_.slotOf[Index(r)]];
    for (int k = 0; k < group.size; ++k) {
      const double f = m[k];
      if (f == 0.0) continue;
      const double* source = &at(group.members[k], 0);
      for (const std::int32_t c : columns_) target[c] += f * source[c];
    }
  }
  // Then (M C) M^T, row by row, in the triangle of the form.
  for (std::int32_t r = r0_; r < r1_; ++r) {
    const double* mappedRow = mapped_.data() + Index(r - r0_) * n;
    const std::int32_t first = form_.lower ? 0 : r;
    const std::int32_t last = form_.lower ? r : n_ - 1;
    for (const std::int32_t c : columns_) {
      if (c < first || c > last) continue;
      const std::int32_t g = groups_.groupOf[Index(c)];
      double v;
      if (g < 0) {
        v = mappedRow[c];
      } else {
        const SinexGroups::Group& group = groups_.groups[Index(g)];
        const auto& m = group.map[groups_.slotOf[Index(c)]];
        v = 0.0;
        for (int l = 0; l < group.size; ++l) v += mappedRow[group.members[l]] * m[l];
      }
      if (corr) {
        const double sr = newSigmas_[Index(r)];
        v = c == r ? sr : v / (sr * newSigmas_[Index(c)]);
      }
      row_[Index(c)] = v;
    }
    WriteRow(r, row_.data() + first, &columns_, out);
    for (const std::int32_t c : columns_) row_[Index(c)] = 0.0;
    if (const SinexMatrixFault fault = Flushed(out); fault != SinexMatrixFault::None) {
      return fault;
    }
  }
  // The arrays back to 0 where they were used, for the next band.
  for (std::int32_t r = r0_; r < r1_; ++r) {
    double* values = &at(r, 0);
    double* mapped = mapped_.data() + Index(r - r0_) * n;
    for (const std::int32_t c : columns_) {
      values[c] = 0.0;
      mapped[c] = 0.0;
    }
  }
  for (const std::int32_t c : columns_) active_[Index(c)] = 0;
  columns_.clear();
  return SinexMatrixFault::None;
}

// Every element of the triangle through f(r, c, value), row by row, asking whether to go
// on every kRowsAsked rows.
template <class Function>
SinexMatrixFault SinexMatrixTransformer::EachElement(std::string& out, Function&& f) {
  for (std::int32_t r = 0; r < n_; ++r) {
    if (r % kRowsAsked == 0 && !flush_(out)) return SinexMatrixFault::Stopped;
    const std::int32_t first = form_.lower ? 0 : r;
    const std::int32_t last = form_.lower ? r : n_ - 1;
    double* row = &triangle_[Slot(r, first)];
    for (std::int32_t c = first; c <= last; ++c) f(r, c, row[c - first]);
  }
  return SinexMatrixFault::None;
}

// C' = M C M^T in place, block by block: a pair of groups (g, h) gives C'_gh = M_g C_gh
// M_h^T, a group and a parameter outside the groups C'_gs = M_g C_gs; the elements between
// two parameters outside the groups stay as they are. The products are formed as in the
// bands (M C first).
SinexMatrixFault SinexMatrixTransformer::TransformTriangle(std::string& out) {
  const auto n = Index(n_);
  const bool corr = form_.type == SinexMatrixType::Corr;
  const bool sentinels = !check_.ordered_;
  SinexMatrixFault fault = SinexMatrixFault::None;
  if (sentinels || corr) {
    fault = EachElement(out, [&](std::int32_t r, std::int32_t c, double& v) {
      if (sentinels && std::isnan(v)) v = 0.0;  // not given
      if (corr) {
        const double sr = oldSigmas_[Index(r)];
        v = c == r ? sr * sr : v * sr * oldSigmas_[Index(c)];
      }
    });
    if (fault != SinexMatrixFault::None) return fault;
  }
  std::vector<std::int32_t> outside;
  for (std::size_t i = 0; i < n; ++i) {
    if (groups_.groupOf[i] < 0) outside.push_back(static_cast<std::int32_t>(i));
  }
  const std::vector<SinexGroups::Group>& groups = groups_.groups;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!flush_(out)) return SinexMatrixFault::Stopped;
    const SinexGroups::Group& a = groups[g];
    for (std::size_t h = g; h < groups.size(); ++h) {
      const SinexGroups::Group& b = groups[h];
      Matrix6 mc{};
      for (int i = 0; i < a.size; ++i) {
        for (int k = 0; k < a.size; ++k) {
          const double f = a.map[i][k];
          if (f == 0.0) continue;
          for (int j = 0; j < b.size; ++j) mc[i][j] += f * triangle_[Slot(a.members[k], b.members[j])];
        }
      }
      for (int i = 0; i < a.size; ++i) {
        for (int j = 0; j < b.size; ++j) {
          double v = 0.0;
          for (int l = 0; l < b.size; ++l) v += mc[i][l] * b.map[j][l];
          triangle_[Slot(a.members[i], b.members[j])] = v;
        }
      }
    }
    for (const std::int32_t s : outside) {
      double column[6];
      for (int k = 0; k < a.size; ++k) column[k] = triangle_[Slot(a.members[k], s)];
      for (int i = 0; i < a.size; ++i) {
        double v = 0.0;
        for (int k = 0; k < a.size; ++k) {
          const double f = a.map[i][k];
          if (f != 0.0) v += f * column[k];
        }
        triangle_[Slot(a.members[i], s)] = v;
      }
    }
  }
  if (corr) {
    fault = EachElement(out, [&](std::int32_t r, std::int32_t c, double& v) {
      const double sr = newSigmas_[Index(r)];
      v = c == r ? sr : v / (sr * newSigmas_[Index(c)]);
    });
  }
  return fault;
}

SinexMatrixFault SinexMatrixTransformer::WriteTriangle(std::string& out) {
  for (std::int32_t r = 0; r < n_; ++r) {
    WriteRow(r, &triangle_[Slot(r, form_.lower ? 0 : r)], nullptr, out);
    if ((out.size() >= kFlushSize || r % kRowsAsked == 0) && !flush_(out)) {
      return SinexMatrixFault::Stopped;
    }
  }
  triangle_ = {};
  return SinexMatrixFault::None;
}

}  // namespace koravin
