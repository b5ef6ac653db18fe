// Small dense matrices of doubles: value semantics, 1-based access, fatal stops on misuse.
// Matrices of up to nine elements (everything the frame steps use: 3x1 and 3x3) live in
// the object itself, so the hot path never touches the heap; larger ones use one heap block.
#include "engine/MTRX.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace koravin {

namespace {

constexpr const char* kStopCaption = " Napaka";
constexpr const char* kOutOfMemory = "Out of memory! (MTRX)";
constexpr const char* kBadIndex = "Unsuitable index of matrix! (MTRX)";
constexpr const char* kBadAddition = "Error by addition of matrix! (MTRX)";
constexpr const char* kBadSubtraction = "Error by subtraction of matrix! (MTRX)";
constexpr const char* kBadMultiplication = "Error by multiplication of matrix! (MTRX)";
constexpr const char* kBadInversion = "Error by inversion of matrix! (MTRX)";
constexpr const char* kSingular = "Singular matrix! (MTRX)";

// Shows the stop where no message box is at hand: "Napaka: <message>" on standard error
// (the caption without its leading blank, as the console shows every message box), then
// ends the process with status 1 so that a calling script never mistakes it for success.
[[noreturn]] void DefaultStop(const char* message, const char* caption) {
  const char* shownCaption = caption;
  while (*shownCaption == ' ') ++shownCaption;
  std::fprintf(stderr, "%s: %s\n", shownCaption, message);
  std::fflush(stderr);
  std::exit(1);
}

void DefaultStopHandler(const char* message, const char* caption) { DefaultStop(message, caption); }

std::atomic<MatrixStopHandler> g_stopHandler{&DefaultStopHandler};

}  // namespace

void SetMatrixStopHandler(MatrixStopHandler handler) {
  g_stopHandler.store(handler != nullptr ? handler : &DefaultStopHandler);
}

void MatrixStop(const char* message) {
  g_stopHandler.load()(message, kStopCaption);
  // A handler must not return; if one does, the stop still ends the process.
  DefaultStop(message, kStopCaption);
}

Matrix Matrix::Identity(std::int32_t n) {
  Matrix result(n, n);
  for (std::int32_t i = 1; i <= n; ++i) result(i, i) = 1.0;
  return result;
}

void Matrix::Allocate(std::int32_t rows, std::int32_t columns) {
  // Negative sizes and sizes beyond the address space are requests that no memory can meet.
  if (rows < 0 || columns < 0) MatrixStop(kOutOfMemory);
  const std::int64_t count = std::int64_t{rows} * std::int64_t{columns};
  if (static_cast<std::uint64_t>(count) >
      static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(double)) {
    MatrixStop(kOutOfMemory);
  }
  double* block = nullptr;
  if (count > kInlineElements) {
    block = new (std::nothrow) double[static_cast<std::size_t>(count)]();
    if (block == nullptr) MatrixStop(kOutOfMemory);
  }
  delete[] heap_;
  heap_ = block;
  rows_ = rows;
  columns_ = columns;
  for (std::int32_t k = 0; k < kInlineElements; ++k) inline_[k] = 0.0;
}

Matrix::Matrix(std::int32_t rows, std::int32_t columns) { Allocate(rows, columns); }

Matrix::Matrix(const Matrix& other) {
  Allocate(other.rows_, other.columns_);
  const std::int64_t count = std::int64_t{rows_} * columns_;
  const double* source = other.Data();
  double* target = Data();
  for (std::int64_t k = 0; k < count; ++k) target[k] = source[k];
}

Matrix& Matrix::operator=(const Matrix& other) {
  if (this == &other) return *this;
  Allocate(other.rows_, other.columns_);
  const std::int64_t count = std::int64_t{rows_} * columns_;
  const double* source = other.Data();
  double* target = Data();
  for (std::int64_t k = 0; k < count; ++k) target[k] = source[k];
  return *this;
}

Matrix::~Matrix() { delete[] heap_; }

double& Matrix::operator()(std::int32_t i, std::int32_t j) {
  if (i < 1 || i > rows_ || j < 1 || j > columns_) MatrixStop(kBadIndex);
  return Data()[std::int64_t{i - 1} * columns_ + (j - 1)];
}

double Matrix::operator()(std::int32_t i, std::int32_t j) const {
  if (i < 1 || i > rows_ || j < 1 || j > columns_) MatrixStop(kBadIndex);
  return Data()[std::int64_t{i - 1} * columns_ + (j - 1)];
}

Matrix operator+(const Matrix& a, const Matrix& b) {
  if (a.rows_ != b.rows_ || a.columns_ != b.columns_) MatrixStop(kBadAddition);
  Matrix result(a.rows_, a.columns_);
  const std::int64_t count = std::int64_t{a.rows_} * a.columns_;
  for (std::int64_t k = 0; k < count; ++k) result.Data()[k] = a.Data()[k] + b.Data()[k];
  return result;
}

Matrix operator-(const Matrix& a, const Matrix& b) {
  if (a.rows_ != b.rows_ || a.columns_ != b.columns_) MatrixStop(kBadSubtraction);
  Matrix result(a.rows_, a.columns_);
  const std::int64_t count = std::int64_t{a.rows_} * a.columns_;
  for (std::int64_t k = 0; k < count; ++k) result.Data()[k] = a.Data()[k] - b.Data()[k];
  return result;
}

Matrix operator*(const Matrix& a, const Matrix& b) {
  if (a.columns_ != b.rows_) MatrixStop(kBadMultiplication);
  Matrix result(a.rows_, b.columns_);
  const double* left = a.Data();
  const double* right = b.Data();
  double* target = result.Data();
  for (std::int32_t i = 0; i < a.rows_; ++i) {
    for (std::int32_t j = 0; j < b.columns_; ++j) {
      // Ascending k from 0.0: the order every user of the module relies on for its bits.
      double sum = 0.0;
      for (std::int32_t k = 0; k < a.columns_; ++k) {
        sum += left[std::int64_t{i} * a.columns_ + k] * right[std::int64_t{k} * b.columns_ + j];
      }
      target[std::int64_t{i} * b.columns_ + j] = sum;
    }
  }
  return result;
}

Matrix operator*(double s, const Matrix& a) {
  Matrix result(a.rows_, a.columns_);
  const std::int64_t count = std::int64_t{a.rows_} * a.columns_;
  for (std::int64_t k = 0; k < count; ++k) result.Data()[k] = s * a.Data()[k];
  return result;
}

// Gauss-Jordan elimination with full pivoting, in place on a copy. Pivot search runs over
// rows whose column has not yet been pivoted and over columns in ascending order; ">=" lets
// the last of equal magnitudes win. Row exchanges put each pivot on the diagonal; the
// column exchanges at the end, from the last pass to the first, undo their effect.
Matrix Matrix::Inverse() const {
  if (rows_ != columns_) MatrixStop(kBadInversion);
  const std::int32_t n = rows_;
  Matrix a(*this);

  // Pivot counts and the pivot row and column of each pass, 1-based like the elements.
  constexpr std::int32_t kInlineOrder = 3;
  std::int32_t inlineCounts[kInlineOrder + 1] = {};
  std::int32_t inlinePivotRows[kInlineOrder + 1] = {};
  std::int32_t inlinePivotColumns[kInlineOrder + 1] = {};
  std::vector<std::int32_t> heapCounts;
  std::vector<std::int32_t> heapPivotRows;
  std::vector<std::int32_t> heapPivotColumns;
  std::int32_t* pivotCount = inlineCounts;
  std::int32_t* pivotRow = inlinePivotRows;
  std::int32_t* pivotColumn = inlinePivotColumns;
  if (n > kInlineOrder) {
    try {
      heapCounts.assign(static_cast<std::size_t>(n) + 1, 0);
      heapPivotRows.assign(static_cast<std::size_t>(n) + 1, 0);
      heapPivotColumns.assign(static_cast<std::size_t>(n) + 1, 0);
    } catch (const std::bad_alloc&) {
      MatrixStop(kOutOfMemory);
    }
    pivotCount = heapCounts.data();
    pivotRow = heapPivotRows.data();
    pivotColumn = heapPivotColumns.data();
  }

  for (std::int32_t pass = 1; pass <= n; ++pass) {
    double largest = 0.0;
    std::int32_t row = 0;
    std::int32_t column = 0;
    for (std::int32_t j = 1; j <= n; ++j) {
      if (pivotCount[j] == 1) continue;
      for (std::int32_t k = 1; k <= n; ++k) {
        if (pivotCount[k] == 0) {
          const double magnitude = std::fabs(a(j, k));
          if (magnitude >= largest) {
            largest = magnitude;
            row = j;
            column = k;
          }
        } else if (pivotCount[k] > 1) {
          MatrixStop(kSingular);
        }
      }
    }
    // Every candidate was not a number: there is no usable pivot.
    if (row == 0) MatrixStop(kSingular);

    ++pivotCount[column];
    if (row != column) {
      for (std::int32_t l = 1; l <= n; ++l) std::swap(a(row, l), a(column, l));
    }
    pivotRow[pass] = row;
    pivotColumn[pass] = column;

    if (a(column, column) == 0.0) MatrixStop(kSingular);
    const double reciprocal = 1.0 / a(column, column);
    a(column, column) = 1.0;
    for (std::int32_t l = 1; l <= n; ++l) a(column, l) *= reciprocal;

    for (std::int32_t other = 1; other <= n; ++other) {
      if (other == column) continue;
      const double factor = a(other, column);
      a(other, column) = 0.0;
      for (std::int32_t l = 1; l <= n; ++l) a(other, l) -= a(column, l) * factor;
    }
  }

  for (std::int32_t pass = n; pass >= 1; --pass) {
    if (pivotRow[pass] == pivotColumn[pass]) continue;
    for (std::int32_t k = 1; k <= n; ++k) std::swap(a(k, pivotRow[pass]), a(k, pivotColumn[pass]));
  }
  return a;
}

}  // namespace koravin
