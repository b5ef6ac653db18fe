// Per-call cost of the number text on the hot path: reading a coordinate word with
// ParseNumber and writing it back with WriteNumber, in both decimal forms, beside the
// word splitting of a typical TXT line.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/number_text.h"
#include "files/text_line.h"

namespace {

// Typical words of coordinate files: X, Y, Z in metres and velocities in m/yr.
constexpr std::array<std::string_view, 8> kWords = {
    "4194424.113", "1162702.460", "4647245.200", "-4292609,797",
    "0.0123",      "-0.0021",     "4194424,1130", "\"4647245.200\";"};

constexpr std::array<double, 8> kValues = {4194424.113, 1162702.460, 4647245.200, -4292609.797,
                                           0.0123,      -0.0021,     12.5,        -1e-20};

void BM_ParseNumber(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(koravin::ParseNumber(kWords[i++ & 7]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNumber);

void BM_PlainDecimal(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(koravin::PlainDecimal(kWords[i++ & 3]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainDecimal);

void BM_WriteNumber(benchmark::State& state) {
  const auto mark = static_cast<koravin::DecimalMark>(state.range(0));
  std::string out;
  out.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    koravin::WriteNumber(out, kValues[i++ & 7], mark);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteNumber)
    ->Arg(static_cast<int>(koravin::DecimalMark::Point))
    ->Arg(static_cast<int>(koravin::DecimalMark::Comma));

// Baselines: the C library's conversions that the number text replaces.
void BM_StrtodBaseline(benchmark::State& state) {
  const std::array<std::string, 4> texts = {"4194424.113", "1162702.460", "4647245.200",
                                            "-4292609.797"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtod(texts[i++ & 3].c_str(), nullptr));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrtodBaseline);

void BM_SnprintfBaseline(benchmark::State& state) {
  char text[64];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.9f", kValues[i++ & 3]));
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfBaseline);

void BM_SplitWordsTxtLine(benchmark::State& state) {
  const std::string_view line = "GRAZ 4194424.113 1162702.460 4647245.200 \"Gradec\"";
  std::array<std::string_view, 8> words;
  for (auto _ : state) {
    benchmark::DoNotOptimize(koravin::SplitWords(line, words.data(), words.size()));
    benchmark::DoNotOptimize(words.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitWordsTxtLine);

}  // namespace

BENCHMARK_MAIN();
