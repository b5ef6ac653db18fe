// SINEX matrices through the whole run: a matrix that is no covariance (or whose new values
// the format cannot write) is refused with its line and nothing written; the inversion of an
// INFO matrix asks the host whether to go on and ends the run as interrupted when told; a
// matrix line rewritten while the output is written ends the run as a changed input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/sinex_format.h"
#include "run/run.h"
#include "tests/run/run_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::LinesOf;

// A host that counts its questions whether to stop, says stop from the `stopAt`-th on
// (never when 0) and does `meanwhile` when asked for the `meanwhileAt`-th time.
class CountingHost : public testing::RecordingHost {
 public:
  bool Interrupted() override {
    ++questions;
    if (meanwhile && questions == meanwhileAt) meanwhile();
    return stopAt > 0 && questions >= stopAt;
  }
  int questions = 0;
  int stopAt = 0;
  std::function<void()> meanwhile;
  int meanwhileAt = 0;
};

// A SINEX of `stations` solutions with velocities (ITRF2020 at 15:001:00000, around GSR1)
// and the matrix block `header` with `matrix` lines; `sigma` the standard deviation of
// every ESTIMATE line.
std::string Sinex(int stations, const std::string& header, const std::vector<std::string>& matrix,
                  const char* sigma = "1.00000E-03") {
  std::string t = "%=SNX 2.02 EUR 24:100:00000 EUR 15:001:00000 24:050:00000 P 00006 2 S V\n"
                  "+FILE/REFERENCE\n DESCRIPTION        KORAVIN test\n-FILE/REFERENCE\n"
                  "+SOLUTION/ESTIMATE\n";
  static const char* kTypes[] = {"STAX", "STAY", "STAZ", "VELX", "VELY", "VELZ"};
  const double gsr1[6] = {4292609.787, 1113638.968, 4569215.418, -0.0155, 0.0177, 0.0102};
  for (int s = 0; s < stations; ++s) {
    for (int k = 0; k < 6; ++k) {
      char line[128];
      std::snprintf(line, sizeof line, " %5d %-6s S%03d  A    1 15:001:00000 %-4s 2 ", 6 * s + k + 1,
                    kTypes[k], s, k < 3 ? "m" : "m/y");
      t += line;
      const double east[3] = {-25.0 * s, 97.0 * s, 0.0};  // 100 m a station, within Slovenia
      AppendSinexNumber(t, gsr1[k] + (k < 3 ? east[k] : 0.0), kSinexValueDecimals);
      t += std::string(" ") + sigma + "\n";
    }
  }
  t += "-SOLUTION/ESTIMATE\n";
  if (!header.empty()) {
    t += "+SOLUTION/MATRIX_ESTIMATE " + header + "\n";
    for (const std::string& line : matrix) t += line + "\n";
    t += "-SOLUTION/MATRIX_ESTIMATE " + header + "\n";
  }
  return t + "%ENDSNX\n";
}

std::string MatrixLine(int row, int column, std::vector<double> values) {
  std::string line;
  AppendSinexMatrixLine(line, row, column, values.data(), static_cast<int>(values.size()));
  return line;
}

// A full matrix of `n` parameters, the form's triangle row by row: 1 mm and 0.1 mm/yr,
// small correlations of a fixed sequence (INFO: their normal matrix, diagonally dominant).
std::vector<std::string> FullMatrix(int n, bool info) {
  std::uint32_t seed = 2024;
  std::vector<std::string> lines;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c <= r; c += 3) {
      std::vector<double> values;
      for (int k = c; k <= r && k < c + 3; ++k) {
        const double dr = r % 6 < 3 ? 1e-6 : 1e-8;
        const double dk = k % 6 < 3 ? 1e-6 : 1e-8;
        seed = seed * 1664525u + 1013904223u;
        const double rho = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) / n;
        values.push_back(k == r ? (info ? 1.0 / dr : dr)
                                : rho * (info ? 1.0 / std::sqrt(dr * dk) : std::sqrt(dr * dk)));
      }
      lines.push_back(MatrixLine(r + 1, c + 1, values));
    }
  }
  return lines;
}

// The line number of the first line of `text` that starts with `start`.
std::uint64_t LineOf(const std::string& text, const std::string& start) {
  const std::vector<std::string> lines = LinesOf(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) == 0) return i + 1;
  }
  ADD_FAILURE() << start;
  return 0;
}

class SinexMatrixRun : public testing::RunTest {
 protected:
  void Choose(const std::string& text) {
    Input("matrika.snx", text, true);
    session_.settings.direction = Direction::ItrsToEtrs;
    session_.settings.etrsRealization = EtrsRealization::D96_17;
    session_.settings.itrsRealization = ItrsRealization::Itrf2020;
  }
};

TEST_F(SinexMatrixRun, AMatrixThatIsNoCovarianceIsRefusedWithItsLine) {
  const double rho = 0.6e-6;
  auto diagonal = [](int from) {
    std::vector<std::string> lines;
    for (int i = from; i <= 6; ++i) lines.push_back(MatrixLine(i, i, {i <= 3 ? 1e-6 : 1e-8}));
    return lines;
  };
  auto with = [&](std::vector<std::string> first, int from) {
    for (const std::string& line : diagonal(from)) first.push_back(line);
    return first;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string line;  // the start of the line named
    const char* message;
    RunOutcome outcome = RunOutcome::Refused;
  };
  const Case cases[] = {
      {"|rho| > 1: variances 1e-6, covariance 1e3",
       Sinex(1, "L COVA", with({MatrixLine(1, 1, {1e-6}), MatrixLine(2, 1, {1e3, 1e-6})}, 3)),
       "     2     1", "Korelacija elementa matrike je po absolutni vrednosti večja od 1."},
      {"|rho| > 1 in U",
       Sinex(1, "U COVA", with({MatrixLine(1, 1, {1e-6, 1e3})}, 2)), "     1     1",
       "Korelacija elementa matrike je po absolutni vrednosti večja od 1."},
      {"CORR of 5",
       Sinex(1, "L CORR",
             {MatrixLine(1, 1, {1e-3}), MatrixLine(2, 1, {5.0, 1e-3}), MatrixLine(3, 3, {1e-3}),
              MatrixLine(4, 4, {1e-4}), MatrixLine(5, 5, {1e-4}), MatrixLine(6, 6, {1e-4})}),
       "     2     1", "Korelacija elementa matrike je po absolutni vrednosti večja od 1."},
      {"variance 1e-320",
       Sinex(1, "L COVA", with({"     1     1  1.00000000000000E-320"}, 2)),
       "     1     1",
       "Diagonalni element matrike je zunaj obsega, ki ga oblika SINEX zapiše (varianca od "
       "1E-99 do 1E+99)."},
      {"station block not positive definite",
       Sinex(1, "L COVA",
             with({MatrixLine(1, 1, {1e-6}), MatrixLine(2, 1, {-rho, 1e-6}),
                   MatrixLine(3, 1, {-rho, -rho, 1e-6})},
                  4)),
       "     6     6", "Matrika postaje S000  A    1 ni pozitivno definitna."},
      // Velocity variances of 9e98 m^2/yr^2 give a position variance beyond E21.14.
      {"new variance beyond the format",
       Sinex(1, "L COVA",
             {MatrixLine(1, 1, {1e-6}), MatrixLine(2, 2, {1e-6}), MatrixLine(3, 3, {1e-6}),
              MatrixLine(4, 4, {9e98}), MatrixLine(5, 5, {9e98}), MatrixLine(6, 6, {9e98})}),
       "     1 STAX", "Transformirane matrike ali standardnih odklonov postaje S000  A    1 ni "
                      "mogoče zapisati v obliki SINEX (zunaj obsega).",
       RunOutcome::Failed},
      {"standard deviation of 1e200 without a matrix", Sinex(1, "", {}, "1.00000E+200"),
       "     1 STAX", "Transformirane matrike ali standardnih odklonov postaje S000  A    1 ni "
                      "mogoče zapisati v obliki SINEX (zunaj obsega).",
       RunOutcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = testing::RecordingHost();
    Choose(c.text);
    EXPECT_EQ(Run(), c.outcome);
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_EQ(host_.messages.back().caption, " Napaka");
    const std::string expected =
        std::string(c.message) + " (" + std::to_string(LineOf(c.text, c.line)) + ". vrstica)";
    EXPECT_NE(host_.messages.back().text.find(Cp(expected)), std::string::npos)
        << host_.messages.back().text;
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"matrika.snx"});
  }
}

TEST_F(SinexMatrixRun, TheInversionOfAnInfoMatrixAsksTheHostAndStopsWhenTold) {
  const int stations = 100;  // 600 parameters
  const std::string cova = Sinex(stations, "L COVA", FullMatrix(6 * stations, false));
  const std::string info = Sinex(stations, "L INFO", FullMatrix(6 * stations, true));
  int questions[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    CountingHost host;
    Choose(i == 0 ? cova : info);
    ASSERT_EQ(RunTransformation(session_, host), RunOutcome::Completed);
    questions[i] = host.questions;
  }
  // The same lines; the INFO run asks besides while it inverts the matrix.
  ASSERT_GT(questions[1], questions[0]);

  for (const char* output : {"matrika_D96-17.SNX", "matrika_D96-17.rep"}) {
    std::filesystem::remove(folder_.File(output));
  }
  // Told to stop at the first question after the matrix block's last line was read (the
  // first reading asks once a line after the header): inside the inversion, before anything
  // is written.
  CountingHost host;
  host.stopAt = static_cast<int>(LineOf(info, "-SOLUTION/MATRIX_ESTIMATE"));
  Choose(info);
  EXPECT_EQ(RunTransformation(session_, host), RunOutcome::Interrupted);
  EXPECT_EQ(host.questions, host.stopAt);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, Cp("Transformacija je bila prekinjena; izhodne datoteke niso "
                                      "bile spremenjene!   "));
  EXPECT_EQ(FolderContents(), std::vector<std::string>{"matrika.snx"});
}

TEST_F(SinexMatrixRun, AMatrixLineRewrittenWhileTheOutputIsWrittenEndsTheRunAsAChangedInput) {
  // Four megabytes: the reader has not reached the last lines when they change.
  const int stations = 100;
  const std::string text = Sinex(stations, "L COVA", FullMatrix(6 * stations, false));
  const std::uint64_t lines = LinesOf(text).size();
  const std::size_t last = text.rfind("\n   600 ") + 1;
  for (const char* rewritten : {"     1  1800", " 99999     1"}) {
    SCOPED_TRACE(rewritten);
    CountingHost host;
    Choose(text);
    const std::string path = session_.settings.inputPath;
    // The first reading asks once a line after the header, the main pass once before its
    // first line: this is its first line.
    host.meanwhileAt = static_cast<int>(lines) + 1;
    host.meanwhile = [&] {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(last));
      file.write(rewritten, 12);
    };
    EXPECT_EQ(RunTransformation(session_, host), RunOutcome::Failed);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text,
              Cp("Datoteka MATRIKA.SNX se je med transformacijo spremenila; izhodne datoteke "
                 "niso bile spremenjene!   "));
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"matrika.snx"});
  }
}

}  // namespace
}  // namespace koravin
