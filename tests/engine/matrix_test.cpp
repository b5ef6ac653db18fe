/*
 * Tests the Matrix class: its storage and value semantics, its arithmetic down to the order of
 * summation, its inverse, and the way it stops on misuse. Ordinary results are written as nested
 * rows, built by FromRows and compared exactly by ExpectElements. Misuse is listed once in
 * kStopCases and run twice, first with a handler that throws, so that message and caption can be
 * read, and then with the default handler in a child process that must exit with status 1. The
 * stop handler is state shared by the whole process, so a test that replaces it has to take it
 * away again.
 */
#include "engine/MTRX.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace koravin {
namespace {

// The first row sets the number of columns, so the list must hold at least one row. A shorter row
// leaves zeros at its end, and a longer one stops with the index message.
Matrix FromRows(std::initializer_list<std::initializer_list<double>> rows) {
  const auto rowCount = static_cast<std::int32_t>(rows.size());
  const auto columnCount = static_cast<std::int32_t>(rows.begin()->size());
  Matrix m(rowCount, columnCount);
  std::int32_t i = 1;
  for (const auto& row : rows) {
    std::int32_t j = 1;
    for (double value : row) m(i, j++) = value;
    ++i;
  }
  return m;
}

// A failing ASSERT leaves only this helper, and the calling test goes on. The column count is
// checked against each row, so a ragged expected list fails too. Elements are compared with ==,
// under which 0.0 and -0.0 are equal.
void ExpectElements(const Matrix& m, std::initializer_list<std::initializer_list<double>> rows) {
  ASSERT_EQ(m.Rows(), static_cast<std::int32_t>(rows.size()));
  std::int32_t i = 1;
  for (const auto& row : rows) {
    ASSERT_EQ(m.Columns(), static_cast<std::int32_t>(row.size()));
    std::int32_t j = 1;
    for (double value : row) {
      EXPECT_EQ(m(i, j), value) << "element (" << i << ", " << j << ")";
      ++j;
    }
    ++i;
  }
}

// An injected handler that turns a stop into an exception, so a test can see the message
// and the caption without ending the test program.
struct MatrixStopped {
  // Strings and not pointers, so the texts stay valid after the stack has been unwound.
  std::string message;
  std::string caption;
};

void ThrowingStopHandler(const char* message, const char* caption) {
  throw MatrixStopped{message, caption};
}

// Installs the throwing handler before each test and removes it afterwards, so that it does not
// stay in force for tests that run later in the same process.
class MatrixStopTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMatrixStopHandler(&ThrowingStopHandler); }
  void TearDown() override { SetMatrixStopHandler(nullptr); }

  template <typename Operation>
  static MatrixStopped StopOf(Operation operation) {
    // Only MatrixStopped is caught; another exception passes on to the test framework. An
    // operation that returns normally is recorded as a failure, and the empty result then fails
    // the text comparisons as well.
    try {
      operation();
    } catch (const MatrixStopped& stopped) {
      return stopped;
    }
    ADD_FAILURE() << "the operation did not stop";
    return {};
  }
};

TEST(Matrix, NewMatrixHoldsZerosAndItsSize) {
  for (auto [rows, columns] : {std::pair{3, 3}, std::pair{3, 1}, std::pair{5, 4}}) {
    const Matrix m(rows, columns);
    EXPECT_EQ(m.Rows(), rows);
    EXPECT_EQ(m.Columns(), columns);
    for (std::int32_t i = 1; i <= rows; ++i) {
      for (std::int32_t j = 1; j <= columns; ++j) EXPECT_EQ(m(i, j), 0.0);
    }
  }
}

TEST(Matrix, CornerElementsAreWritable) {
  Matrix m(3, 2);
  m(1, 1) = 7.0;
  m(3, 2) = -2.5;
  EXPECT_EQ(m(1, 1), 7.0);
  EXPECT_EQ(m(3, 2), -2.5);
  // An element between the two corners must still be zero, which would show a write that landed in
  // the wrong place.
  EXPECT_EQ(m(2, 1), 0.0);
}

// Value semantics, for inline (3x3) and heap (4x4) storage alike.
TEST(Matrix, CopyAndAssignmentAreDeepAndTakeTheSourceSize) {
  for (std::int32_t n : {3, 4}) {
    Matrix source = Matrix::Identity(n);
    Matrix copy(source);
    copy(1, 1) = 9.0;
    EXPECT_EQ(source(1, 1), 1.0);

    Matrix small(1, 2);
    // The target is smaller than the source and must take over its size. The write that follows
    // proves that the two do not share storage.
    small = source;
    EXPECT_EQ(small.Rows(), n);
    EXPECT_EQ(small.Columns(), n);
    EXPECT_EQ(small(n, n), 1.0);
    small(n, n) = 5.0;
    EXPECT_EQ(source(n, n), 1.0);

    Matrix column(3, 1);
    column(3, 1) = 4.0;
    source = column;  // from large to small
    EXPECT_EQ(source.Rows(), 3);
    EXPECT_EQ(source.Columns(), 1);
    EXPECT_EQ(source(3, 1), 4.0);

    // Self-assignment must keep the elements; an assignment that released its old storage before
    // copying would lose them here.
    Matrix& alias = source;
    source = alias;
    EXPECT_EQ(source(3, 1), 4.0);
  }
}

TEST(Matrix, ElementwiseSumDifferenceAndScalarProduct) {
  const Matrix a = FromRows({{1.0, 2.0}, {3.0, 4.0}});
  const Matrix b = FromRows({{0.5, -1.0}, {2.0, 8.0}});
  ExpectElements(a + b, {{1.5, 1.0}, {5.0, 12.0}});
  ExpectElements(a - b, {{0.5, 3.0}, {1.0, -4.0}});
  ExpectElements(2.0 * a, {{2.0, 4.0}, {6.0, 8.0}});
  ExpectElements(a, {{1.0, 2.0}, {3.0, 4.0}});  // operands unchanged
}

TEST(Matrix, ProductHasTheOuterSizes) {
  // A quarter turn about the third axis, which takes (1, 2, 3) to (-2, 1, 3).
  const Matrix rotation = FromRows({{0.0, -1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}});
  const Matrix column = FromRows({{1.0}, {2.0}, {3.0}});
  ExpectElements(rotation * column, {{-2.0}, {1.0}, {3.0}});

  const Matrix row = FromRows({{1.0, 2.0, 3.0}});
  ExpectElements(row * column, {{14.0}});
  ExpectElements(column * row, {{1.0, 2.0, 3.0}, {2.0, 4.0, 6.0}, {3.0, 6.0, 9.0}});
}

// The sum runs over ascending k from 0.0: (1e16 + 1) - 1e16 loses the 1, while the
// other order would keep it.
TEST(Matrix, ProductSumsInAscendingOrder) {
  // Doubles near 1e16 are 2 apart, so 1e16 + 1 falls halfway and rounds back to 1e16; subtracting
  // 1e16 then leaves 0.
  const Matrix row = FromRows({{1e16, 1.0, -1e16}});
  const Matrix ones = FromRows({{1.0}, {1.0}, {1.0}});
  EXPECT_EQ((row * ones)(1, 1), 0.0);
}

// An initializer_list only refers to its numbers and does not own them. They live as long as the
// array that is initialized with them, so a case should be used by reference, as the loop does,
// and not copied out of that array.
struct InverseCase {
  const char* name;
  std::initializer_list<std::initializer_list<double>> matrix;
  std::initializer_list<std::initializer_list<double>> inverse;
};

TEST(MatrixInverse, KnownInverses) {
  const InverseCase cases[] = {
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      // Pivots on row 2, column 1 first: a row exchange, undone by a column exchange.
      {"2x2 swap", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
      {"3x3 permutation", {{2, 0, 0}, {0, 0, 1}, {0, 3, 0}}, {{0.5, 0, 0}, {0, 0, 1.0 / 3.0}, {0, 1, 0}}},
      {"diagonal 4x4 on the heap", {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, -0.5}},
       {{0.5, 0, 0, 0}, {0, 0.25, 0, 0}, {0, 0, 0.125, 0}, {0, 0, 0, -2}}},
      // Two row exchanges: the column exchanges must run from the last pass to the first.
      {"3-cycle", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
      {"1x1", {{4}}, {{0.25}}},
      {"upper triangular", {{1, 2}, {0, 1}}, {{1, -2}, {0, 1}}},
  };
  for (const InverseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix m = FromRows(c.matrix);
    // Exact comparison works because the quotients are either exact, such as 1/8, or formed by a
    // single division, such as 1.0 / 3.0.
    ExpectElements(m.Inverse(), c.inverse);
    EXPECT_EQ(m(1, 1), FromRows(c.matrix)(1, 1));  // operand unchanged
  }
}

// Five elements share the largest magnitude 3; of equal magnitudes the pivot met last wins.
// The bits record that order: taking the first of equal magnitudes instead gives
// -0x1.1111111111111p-4 in (1,3) and -0x1.999999999999ap-3 in (2,3).
TEST(MatrixInverse, EqualMagnitudesLastWinsBitForBit) {
  const Matrix m = FromRows({{-3, 1, 0}, {3, 3, 3}, {2, -3, 2}});
  // The determinant is -45, so the first row is -1/3, 2/45 and -1/15. Hexadecimal literals state
  // the exact double, so no decimal rounding comes between the expected and the computed bits.
  ExpectElements(m.Inverse(), {{-0x1.5555555555555p-2, 0x1.6c16c16c16c16p-5, -0x1.111111111111p-4},
                               {0.0, 0x1.1111111111111p-3, -0x1.9999999999999p-3},
                               {0x1.5555555555555p-2, 0x1.3e93e93e93e94p-3, 0x1.1111111111111p-2}});
}

TEST(MatrixInverse, GeneralMatrixTimesItsInverseIsTheIdentity) {
  const Matrix m = FromRows({{4, -2, 1, 3}, {3, 6, -4, 2}, {2, 1, 8, -5}, {1, -3, 2, 7}});
  const Matrix product = m * m.Inverse();
  for (std::int32_t i = 1; i <= 4; ++i) {
    // The elements here do not divide evenly, so rounding is allowed for: 1e-15 is about four and
    // a half times the spacing of doubles just above 1.
    for (std::int32_t j = 1; j <= 4; ++j) EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-15);
  }
}

TEST(MatrixInverse, EmptyMatrixInvertsToEmpty) {
  // With no rows there is no pivot to look for, so an empty matrix must not be reported as
  // singular.
  const Matrix empty(0, 0);
  const Matrix inverse = empty.Inverse();
  EXPECT_EQ(inverse.Rows(), 0);
  EXPECT_EQ(inverse.Columns(), 0);
}

// The operation is a plain function pointer, so the lambdas capture nothing and build their own
// matrices. That lets the same case run both in this process and in a child process.
struct StopCase {
  const char* name;
  void (*operation)();
  const char* message;
};

// Both ends of the index range are covered for rows and columns, on writable and on const
// matrices. The last case asks for 4e18 elements, or 3.2e19 bytes, more than a 64-bit size can
// express; a size calculation that wrapped around would not notice this.
const StopCase kStopCases[] = {
    {"row 0", [] { Matrix m(3, 3); (void)m(0, 1); }, "Unsuitable index of matrix! (MTRX)"},
    {"row beyond", [] { Matrix m(3, 3); m(4, 1) = 1.0; }, "Unsuitable index of matrix! (MTRX)"},
    {"column 0", [] { const Matrix m(3, 3); (void)m(1, 0); }, "Unsuitable index of matrix! (MTRX)"},
    {"column beyond", [] { const Matrix m(3, 1); (void)m(1, 2); }, "Unsuitable index of matrix! (MTRX)"},
    {"sum of sizes", [] { (void)(Matrix(3, 1) + Matrix(1, 3)); }, "Error by addition of matrix! (MTRX)"},
    {"difference of sizes", [] { (void)(Matrix(3, 3) - Matrix(3, 1)); }, "Error by subtraction of matrix! (MTRX)"},
    {"product of columns", [] { (void)(Matrix(3, 1) * Matrix(3, 1)); }, "Error by multiplication of matrix! (MTRX)"},
    {"inverse of a column", [] { (void)Matrix(3, 1).Inverse(); }, "Error by inversion of matrix! (MTRX)"},
    {"inverse of a zero row",
     [] { (void)FromRows({{1, 2, 3}, {0, 0, 0}, {4, 5, 7}}).Inverse(); }, "Singular matrix! (MTRX)"},
    {"inverse of zeros", [] { (void)Matrix(2, 2).Inverse(); }, "Singular matrix! (MTRX)"},
    {"inverse of dependent rows", [] { (void)FromRows({{1, 2}, {2, 4}}).Inverse(); }, "Singular matrix! (MTRX)"},
    {"inverse of not-a-number",
     [] {
       Matrix m(2, 2);
       const double nan = std::numeric_limits<double>::quiet_NaN();
       // Comparisons with NaN are false, so none of these elements can count as a usable pivot,
       // and the inverse must stop instead of returning NaN.
       m(1, 1) = m(1, 2) = m(2, 1) = m(2, 2) = nan;
       (void)m.Inverse();
     },
     "Singular matrix! (MTRX)"},
    {"negative size", [] { Matrix m(-1, 3); }, "Out of memory! (MTRX)"},
    {"size beyond memory", [] { Matrix m(2'000'000'000, 2'000'000'000); }, "Out of memory! (MTRX)"},
};

TEST_F(MatrixStopTest, EveryMisuseStopsWithItsMessageAndCaption) {
  for (const StopCase& c : kStopCases) {
    SCOPED_TRACE(c.name);
    const MatrixStopped stopped = StopOf(c.operation);
    EXPECT_EQ(stopped.message, c.message);
    // The leading space belongs to the caption and is compared with it.
    EXPECT_EQ(stopped.caption, " Napaka");
  }
}

// With the default handler a stop shows "Napaka: <message>" and ends the process with a
// status that no script can take for success.
TEST(MatrixStopDeathTest, DefaultHandlerPrintsAndExitsWithFailure) {
  // In this style the child process starts the test program afresh and runs this test up to the
  // statement under test, instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const StopCase& c : kStopCases) {
    SCOPED_TRACE(c.name);
    std::string pattern = std::string("Napaka: ") + c.message;
    // The message is a literal, not a pattern.
    std::string escaped;
    // The expected output is matched as a regular expression. Unescaped, the brackets in "(MTRX)"
    // would form a group and match text without brackets, so each special character gets a
    // backslash.
    for (char ch : pattern) {
      if (std::string("().\\[]*+?^$|{}").find(ch) != std::string::npos) escaped += '\\';
      escaped += ch;
    }
    EXPECT_EXIT(c.operation(), ::testing::ExitedWithCode(1), escaped);
  }
}

// A handler that returns anyway cannot make a stop return to the caller.
TEST(MatrixStopDeathTest, HandlerThatReturnsStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child process, so the handler set here does not replace the one in
  // the parent, and no restoring is needed.
  EXPECT_EXIT(
      {
        SetMatrixStopHandler([](const char*, const char*) {});
        (void)Matrix(3, 1).Inverse();
      },
      ::testing::ExitedWithCode(1), "Error by inversion of matrix");
}

}  // namespace
}  // namespace koravin
