// The covariance of a SINEX solution carried through the transformation chain. The chain
// is affine in each station solution's position and velocity, so the new matrix is
// C' = J C J^T with J block-diagonal: one block (3x3, or 6x6 with velocities) per station
// solution, identity for every other parameter. A CORR matrix goes through the covariance
// its standard deviations give; an INFO matrix N (the inverse of C) becomes J^-T N J^-1, as
// does the normal matrix of SOLUTION/NORMAL_EQUATION_MATRIX (which may be singular: it is
// checked for its indices and its diagonal's sign only, and never inverted).
//
// A matrix block is read twice. The first reading checks every element and keeps what the
// transformation needs ahead of the block: the diagonal, each station solution's own block
// and, for INFO, the covariance blocks of the inverse (the normal matrix is held for that
// while the block is read, one n x n array, and inverted at its end). It also keeps a record
// of where the elements stood, so that the second reading can tell a line that is not what
// the first one saw. Where the parameters of every station solution stand together and the
// lines come row by row in the form's triangle, the second reading streams the matrix
// through in bands of rows (a band is the rows of one station solution), working only where
// a band's rows have elements; otherwise it holds the form's triangle, n (n + 1) / 2 values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/chain_linear_part.h"
#include "files/sinex_format.h"

namespace koravin {

// The station solutions among the parameters of one block (ESTIMATE or APRIORI), by index
// from 0: which group a parameter belongs to and its place there (0-2 X, Y, Z; 3-5 the
// velocities), and each group's block of the transformation.
struct SinexGroups {
  struct Group {
    std::int32_t members[6] = {-1, -1, -1, -1, -1, -1};  // parameter indices by slot
    int size = 0;                                         // 3 or 6
    Matrix6 map{};  // the block applied to the matrix: J, or J^-T for INFO
  };
  std::vector<std::int32_t> groupOf;  // -1: not transformed (identity)
  std::vector<std::int8_t> slotOf;
  std::vector<Group> groups;

  std::size_t ParameterCount() const { return groupOf.size(); }
};

// `groups` with the map of each group for a matrix of `type`: J (`jacobians[g]`, identity
// for a group left untransformed), or J^-T for INFO.
SinexGroups SinexMaps(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
                      SinexMatrixType type);

// What is wrong in a matrix block. Variances here are the diagonal of COVA, the squares of
// CORR's diagonal (its standard deviations) and the diagonal of INFO.
enum class SinexMatrixFault {
  None,
  IndexBeyond,           // a row or column beyond the block's parameters
  GivenTwice,            // an element given twice, at (r, c) or at (c, r)
  DiagonalNotPositive,   // a diagonal element 0 or less, or none given
  DiagonalBeyondFormat,  // a variance below 1e-99 or from 1e99 on: E21.14 cannot write it
  CorrelationBeyondOne,  // |c_rc| > sqrt(c_rr c_cc), for CORR |c_rc| > 1
  NotPositiveDefinite,   // the block of a station solution (within the digits given)
  NotWritable,           // a new variance not positive, or a new value beyond the format
  NotAsFirstRead,        // the second reading: not the lines of the first (place, order,
                         // a diagonal element's value, a line more or less)
  Stopped,               // the run was asked to stop
};

// Limits of E21.14 (" d.ddddddddddddddE+XX"): smaller magnitudes are written as 0, and
// from 1e100 on the exponent takes a column more. A margin below the upper one leaves room
// for the rounding to 15 digits.
inline constexpr double kSinexSmallestWritten = 1e-99;
inline constexpr double kSinexLargestWritten = 1e99;

// The first reading of a matrix block.
class SinexMatrixCheck {
 public:
  SinexMatrixCheck(std::int32_t parameterCount, SinexMatrixForm form, const SinexGroups& groups);

  // The elements of one line, read at line `lineNumber` of the file.
  SinexMatrixFault Add(const SinexMatrixLine& line, std::uint64_t lineNumber);
  // The checks of the whole block; for INFO then the inversion, which asks `keepGoing`
  // between its steps (Stopped when it says no).
  SinexMatrixFault Finish(const std::function<bool()>& keepGoing);
  // Where the last fault stands: its line (0 when it has none of its own: a diagonal not
  // given) and, for NotPositiveDefinite, the group (-1 otherwise).
  std::uint64_t FaultLine() const { return faultLine_; }
  std::int32_t FaultGroup() const { return faultGroup_; }

  SinexMatrixForm Form() const { return form_; }
  // Whether the check was made for these parameters and station solutions (a block of
  // parameters read after the matrix would change them; the first reading refuses one).
  bool Fits(const SinexGroups& groups) const {
    return Index(n_) == groups.ParameterCount() && givenBlocks_.size() == groups.groups.size();
  }
  // Whether the lines came row by row in the form's triangle, each row's columns rising.
  bool Streams() const { return ordered_ && !otherTriangle_; }
  const std::vector<double>& Diagonal() const { return diagonal_; }
  // The covariance block of group g (slots x slots): from the matrix (CORR through its
  // standard deviations), for INFO from its inverse. Only where HasCovariance().
  const Matrix6& CovarianceBlock(std::size_t g) const { return covarianceBlocks_[g]; }
  // False for an INFO matrix that is not positive definite as a whole (its station
  // solutions' blocks are): it has no inverse.
  bool HasCovariance() const { return hasCovariance_; }
  // The block of group g as the matrix gives it (INFO: of N); CORR in covariances.
  const Matrix6& GivenBlock(std::size_t g) const { return givenBlocks_[g]; }
  // The largest magnitude of an element given.
  double Largest() const { return largest_; }

 private:
  friend class SinexMatrixTransformer;
  static std::size_t Index(std::int32_t i) { return static_cast<std::size_t>(i); }
  // Elements of one row in the form's triangle, columns [first, end).
  struct Run {
    std::int32_t row;
    std::int32_t first;
    std::int32_t end;
  };

  SinexMatrixFault Note(std::int32_t r, std::int32_t c, std::uint64_t lineNumber);
  SinexMatrixFault NoteDiagonal(std::int32_t r, double v, std::uint64_t lineNumber);
  SinexMatrixFault NoteOffDiagonal(std::int32_t r, std::int32_t c, double v,
                                   std::uint64_t lineNumber);
  SinexMatrixFault Fault(SinexMatrixFault fault, std::uint64_t line, std::int32_t group = -1);
  SinexMatrixFault Invert(const std::function<bool()>& keepGoing);
  void Unorder();
  // Whether the first reading had the element (r, c) of the form's triangle, once the
  // record is a bit an element.
  bool WasGiven(std::int32_t r, std::int32_t c) const;

  std::int32_t n_;
  SinexMatrixForm form_;
  const SinexGroups& groups_;
  std::vector<double> diagonal_;
  std::vector<bool> diagonalGiven_;
  std::vector<Matrix6> givenBlocks_;
  std::vector<Matrix6> covarianceBlocks_;
  std::vector<std::uint64_t> blockLine_;  // by group: the last line with an element of it
  bool hasCovariance_ = true;
  double largest_ = 0.0;

  // |c_rc| <= sqrt(c_rr c_cc): an element whose one diagonal is known waits for the other
  // as the largest |c_rc| / sqrt(c_cc) of its row and the line of it; one with neither
  // known waits in `unchecked_`.
  struct Unchecked {
    std::int32_t r;
    std::int32_t c;
    double value;
    std::uint64_t line;
  };
  std::vector<double> waiting_;
  std::vector<std::uint64_t> waitingLine_;
  std::vector<Unchecked> unchecked_;

  // The record of the given elements: runs in order while the lines keep it (rows rising,
  // and within a row the columns), then a bit for every element of the triangle.
  bool ordered_ = true;
  bool otherTriangle_ = false;
  std::vector<Run> runs_;
  std::vector<bool> given_;
  std::uint64_t elementCount_ = 0;

  // INFO: N while the block is read, n x n column-major, its lower triangle; then W = L^-1.
  std::unique_ptr<double[]> normal_;

  std::uint64_t faultLine_ = 0;
  std::int32_t faultGroup_ = -1;
};

// The new standard deviations of a block's parameters: the square roots of the diagonal of
// J C J^T. `check` null: the block has no matrix, and each parameter's standard deviation
// `sigmas` stands for its own variance; otherwise C comes from the check (for an INFO
// matrix without an inverse, as without a matrix). J of every group is `jacobians[g]`.
// NotWritable (the group in `faultGroup`) when a new standard deviation is not finite or
// not below kSinexLargestWritten; IndexBeyond when `check` does not fit `groups`.
SinexMatrixFault NewSigmas(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
                           const SinexMatrixCheck* check, std::vector<double>& sigmas,
                           std::int32_t& faultGroup);

// Whether the block's new matrix can be written: every new variance positive and within
// what E21.14 writes, and no new element beyond it (bounded through |c_kl| <=
// sqrt(c_kk c_ll)). NotWritable with the group in `faultGroup` otherwise; IndexBeyond when
// `check` does not fit `groups`.
SinexMatrixFault CheckNewMatrix(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
                                const SinexMatrixCheck& check, std::int32_t& faultGroup);

// The second reading of a matrix block: takes its lines in order and gives the new lines.
class SinexMatrixTransformer {
 public:
  // Writes what `out` holds and empties it; false when the run is to stop.
  using Flush = std::function<bool(std::string& out)>;

  // `groups` carry the map of each group (SinexMaps). `oldSigmas` and `newSigmas` are those
  // of the CORR form (the diagonal before and after). Every line written ends with
  // `lineEnd` (the file's own). `flush` is called whenever a megabyte or more of lines has
  // gathered, and between the steps of a long piece of work.
  SinexMatrixTransformer(const SinexMatrixCheck& check, const SinexGroups& groups,
                         std::vector<double> oldSigmas, std::vector<double> newSigmas,
                         std::string lineEnd, Flush flush);

  // Takes one line; the lines of every band before the line's are appended to `out`
  // (each with CR LF). A line that is not what the first reading saw is not taken: its
  // fault (IndexBeyond, GivenTwice, NotAsFirstRead); nothing is ever written outside the
  // block's parameters (IndexBeyond for every line when `check` does not fit `groups`).
  SinexMatrixFault Add(const SinexMatrixLine& line, std::string& out);
  // The lines of the remaining bands; NotAsFirstRead when lines of the first reading did
  // not come, Stopped when `flush` said so.
  SinexMatrixFault Finish(std::string& out);
  // Whether the matrix goes through in bands, and the most rows held at once.
  bool InBands() const { return inBands_; }
  std::size_t LargestBand() const { return largestBand_; }

 private:
  SinexMatrixFault Take(std::int32_t r, std::int32_t c, double v);
  SinexMatrixFault Flushed(std::string& out);
  void StartBand(std::size_t band);
  SinexMatrixFault WriteBand(std::string& out);
  template <class Function>
  SinexMatrixFault EachElement(std::string& out, Function&& f);
  SinexMatrixFault TransformTriangle(std::string& out);
  SinexMatrixFault WriteTriangle(std::string& out);
  std::size_t Slot(std::int32_t r, std::int32_t c) const;
  // Appends the lines of row r whose values (`row`, by column) are not all 0; only the
  // columns in `columns` (sorted) can be non-zero, all columns when it is null.
  void WriteRow(std::int32_t r, const double* row, const std::vector<std::int32_t>* columns,
                std::string& out) const;

  const SinexMatrixCheck& check_;
  std::int32_t n_;
  SinexMatrixForm form_;
  const SinexGroups& groups_;
  std::vector<double> oldSigmas_;
  std::vector<double> newSigmas_;
  std::string lineEnd_;
  Flush flush_;
  bool fits_;
  bool inBands_ = false;

  // Where the record of the first reading stands (ordered records).
  std::size_t run_ = 0;
  std::int32_t inRun_ = 0;
  std::uint64_t taken_ = 0;

  // In bands.
  std::vector<std::int32_t> bandStarts_;  // first row of each band, then n
  std::size_t band_ = 0;
  std::int32_t r0_ = 0;
  std::int32_t r1_ = 0;
  std::vector<double> values_;  // the band's rows, n columns each
  std::vector<double> mapped_;  // the band's rows times the maps
  std::vector<char> active_;    // by column: given in the band's rows
  std::vector<std::int32_t> columns_;
  std::size_t largestBand_ = 0;

  // Held whole: the form's triangle row by row.
  std::vector<double> triangle_;
  std::vector<double> row_;
};

}  // namespace koravin
