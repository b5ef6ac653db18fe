// The covariance of a SINEX solution carried through the transformation chain. The chain
// is affine in each station solution's position and velocity, so the new matrix is
// C' = J C J^T with J block-diagonal: one block (3x3, or 6x6 with velocities) per station
// solution, identity for every other parameter. A CORR matrix goes through the covariance
// its standard deviations give; an INFO matrix N (the inverse of C) becomes J^-T N J^-1.
//
// Where the parameters of every station solution stand together and the matrix lines come
// row by row, the matrix streams through in bands of rows: a band is the rows of one
// station solution, a line's block is transformed from values of its own band and the
// blocks of J, and only the band is held. Otherwise the whole matrix is one band.
#pragma once

#include <cstdint>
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

// What is wrong in a matrix block.
enum class SinexMatrixFault { None, IndexBeyond, GivenTwice, DiagonalNotPositive };

// The first reading of a matrix block: checks every element and keeps what the
// transformation needs ahead of the block: the diagonal, each group's own block, whether
// the block can stream, and for INFO the whole matrix.
class SinexMatrixCheck {
 public:
  SinexMatrixCheck(std::int32_t parameterCount, SinexMatrixForm form, const SinexGroups& groups);

  SinexMatrixFault Add(const SinexMatrixLine& line);
  SinexMatrixFault Finish();

  SinexMatrixForm Form() const { return form_; }
  bool Streams() const { return streams_; }
  const std::vector<double>& Diagonal() const { return diagonal_; }
  // The covariance block of group g (slots x slots); for INFO nothing (see FullMatrix).
  const Matrix6& GroupBlock(std::size_t g) const { return groupBlocks_[g]; }
  // INFO: the whole matrix, row-major, both triangles.
  const std::vector<double>& FullMatrix() const { return full_; }

 private:
  std::int32_t n_;
  SinexMatrixForm form_;
  const SinexGroups& groups_;
  std::vector<double> diagonal_;
  std::vector<Matrix6> groupBlocks_;
  std::vector<bool> given_;  // the lower triangle, row by row
  std::vector<double> full_;
  std::int32_t lastRow_ = 0;
  bool streams_ = true;
};

// The new standard deviations of a block's parameters: the square roots of the new
// diagonal. `check` null: the block has no matrix, and each parameter's standard
// deviation `sigmas` stands for its own variance. J of every group is `jacobians[g]`.
// INFO: the covariance of the whole (held) normal matrix; a singular one is read as in the
// case without a matrix. Returns false in that case.
bool NewSigmas(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
               const SinexMatrixCheck* check, std::vector<double>& sigmas);

// The second reading of a matrix block: takes its lines in order and gives the new lines.
class SinexMatrixTransformer {
 public:
  // `groups` carry the map of each group (J, or J^-T for INFO). `oldSigmas` and
  // `newSigmas` are those of the CORR form (the diagonal before and after).
  SinexMatrixTransformer(const SinexMatrixCheck& check, const SinexGroups& groups,
                         std::vector<double> oldSigmas, std::vector<double> newSigmas);

  // Takes one line; the lines of every band before the line's are appended to `out`
  // (each with CR LF). A line that the first reading did not see so (an index beyond the
  // parameters, a row of a band already written) is a fault, and nothing of it is taken.
  SinexMatrixFault Add(const SinexMatrixLine& line, std::string& out);
  // The lines of the remaining bands.
  void Finish(std::string& out);
  // The most rows held at once.
  std::size_t LargestBand() const { return largestBand_; }

 private:
  void StartBand(std::size_t band);
  void WriteBand(std::string& out);

  std::int32_t n_;
  SinexMatrixForm form_;
  const SinexGroups& groups_;
  std::vector<double> oldSigmas_;
  std::vector<double> newSigmas_;
  std::vector<std::int32_t> bandStarts_;  // first row of each band, then n
  std::size_t band_ = 0;
  std::int32_t r0_ = 0;
  std::int32_t r1_ = 0;
  std::vector<double> values_;  // the band's rows, n columns each
  std::vector<double> mapped_;  // the band's rows times the maps
  std::vector<double> row_;
  std::size_t largestBand_ = 0;
};

}  // namespace koravin
