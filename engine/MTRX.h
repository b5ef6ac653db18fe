// Small dense matrices of doubles with 1-based element access and value semantics.
// Misuse (a wrong size or index, a singular matrix, exhausted memory) is fatal:
// the stop handler shows the message and ends the process; nothing returns to the caller.
#pragma once

#include <cstdint>

namespace koravin {

// Called with the message of a stop ("Singular matrix! (MTRX)", ...) and the caption
// " Napaka"; must not return. The default prints both to standard error and exits
// with status 1 (a fatal error must not look like success to a calling script).
using MatrixStopHandler = void (*)(const char* message, const char* caption);
void SetMatrixStopHandler(MatrixStopHandler handler);
[[noreturn]] void MatrixStop(const char* message);

class Matrix {
 public:
  Matrix(std::int32_t rows, std::int32_t columns);  // every element 0.0
  Matrix(const Matrix& other);
  Matrix& operator=(const Matrix& other);  // the target takes the source's size
  ~Matrix();

  // The n x n identity.
  static Matrix Identity(std::int32_t n);

  std::int32_t Rows() const { return rows_; }
  std::int32_t Columns() const { return columns_; }

  // Element (i, j), 1 <= i <= rows, 1 <= j <= columns; stops otherwise.
  double& operator()(std::int32_t i, std::int32_t j);
  double operator()(std::int32_t i, std::int32_t j) const;

  friend Matrix operator+(const Matrix& a, const Matrix& b);
  friend Matrix operator-(const Matrix& a, const Matrix& b);
  friend Matrix operator*(const Matrix& a, const Matrix& b);
  friend Matrix operator*(double s, const Matrix& a);

  // Gauss-Jordan elimination with full pivoting on a copy.
  Matrix Inverse() const;

 private:
  static constexpr std::int32_t kInlineElements = 9;  // up to 3x3 without the heap
  double* Data() { return heap_ != nullptr ? heap_ : inline_; }
  const double* Data() const { return heap_ != nullptr ? heap_ : inline_; }
  void Allocate(std::int32_t rows, std::int32_t columns);

  std::int32_t rows_ = 0;
  std::int32_t columns_ = 0;
  double* heap_ = nullptr;
  double inline_[kInlineElements] = {};
};

}  // namespace koravin
