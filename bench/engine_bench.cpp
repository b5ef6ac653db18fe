// Cost of TransformPoint per point. Targets: at most 150 ns for ETRS89 -> ITRS and at most
// 1 us for ITRS -> ETRS89 with zero velocities (ten iterations of two chains each).
// The plain evaluation with Matrix, building and inverting every factor for every point,
// is measured beside it for comparison.
//
//   build-x/bench/engine_bench --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "engine/MTRX.h"
#include "engine/domain.h"
#include "engine/frame_steps.h"
#include "engine/transform.h"

namespace {

using namespace koravin;

// A thousand points spread over Slovenia and its surroundings, with small velocities.
const std::vector<PointState>& Points() {
  static const std::vector<PointState> points = [] {
    std::vector<PointState> result;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> longitude(13.0, 17.0);  // deg
    std::uniform_real_distribution<double> latitude(45.0, 47.0);   // deg
    std::uniform_real_distribution<double> velocity(-0.03, 0.03);  // m/yr
    constexpr double kRadius = 6.37e6;                             // m
    constexpr double kRad = 3.141592653589793 / 180.0;
    for (int i = 0; i < 1000; ++i) {
      const double lambda = longitude(random) * kRad;
      const double phi = latitude(random) * kRad;
      result.push_back({kRadius * std::cos(phi) * std::cos(lambda),
                        kRadius * std::cos(phi) * std::sin(lambda), kRadius * std::sin(phi),
                        velocity(random), velocity(random), velocity(random)});
    }
    return result;
  }();
  return points;
}

void TransformEach(benchmark::State& state, EtrsRealization etrs, ItrsRealization itrs,
                   Direction direction, VelocitySource source) {
  const std::vector<PointState>& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TransformRequest request{points[i], etrs, itrs, direction, D17Epoch, 2021.5, source};
    benchmark::DoNotOptimize(TransformPoint(request));
    if (++i == points.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EtrsToItrs_D96_Itrf2014_Zero(benchmark::State& state) {
  TransformEach(state, EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
                VelocitySource::ZeroInEtrf2000);
}
void BM_EtrsToItrs_D17_Itrf2000_File(benchmark::State& state) {
  TransformEach(state, EtrsRealization::D17, ItrsRealization::Itrf2000, Direction::EtrsToItrs,
                VelocitySource::FromFile);
}
void BM_ItrsToEtrs_Itrf2014_D96_Zero(benchmark::State& state) {
  TransformEach(state, EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::ItrsToEtrs,
                VelocitySource::ZeroInEtrf2000);
}
void BM_ItrsToEtrs_Itrf2008_D17_File(benchmark::State& state) {
  TransformEach(state, EtrsRealization::D17, ItrsRealization::Itrf2008, Direction::ItrsToEtrs,
                VelocitySource::FromFile);
}
BENCHMARK(BM_EtrsToItrs_D96_Itrf2014_Zero);
BENCHMARK(BM_EtrsToItrs_D17_Itrf2000_File);
BENCHMARK(BM_ItrsToEtrs_Itrf2014_D96_Zero);
BENCHMARK(BM_ItrsToEtrs_Itrf2008_D17_File);

// The same D96-17 -> ITRF2014 chain evaluated the plain way: every factor built with Matrix
// and inverted for every point.
void BM_EtrsToItrs_D96_Itrf2014_PlainMatrix(benchmark::State& state) {
  const std::vector<PointState>& points = Points();
  std::size_t i = 0;
  const auto column = [](double a, double b, double c) {
    Matrix m(3, 1);
    m(1, 1) = a;
    m(2, 1) = b;
    m(3, 1) = c;
    return m;
  };
  const auto skew = [](double r1, double r2, double r3) {
    Matrix m(3, 3);
    m(1, 2) = -r3;
    m(1, 3) = r2;
    m(2, 1) = r3;
    m(2, 3) = -r1;
    m(3, 1) = -r2;
    m(3, 2) = r1;
    return m;
  };
  constexpr double kMas = 3.141592653589793 / 648'000'000.0;
  for (auto _ : state) {
    const PointState& p = points[i];
    const Matrix I = Matrix::Identity(3);
    // D96-17 -> D17
    Matrix x = (I + skew(17.79 * kMas, -3.673 * kMas, 24.3695 * kMas)).Inverse() *
               (column(p.X, p.Y, p.Z) - column(0.236635, -0.098535, -0.201265));
    Matrix v = column(0.0, 0.0, 0.0);
    // ETRF2000 -> ITRF2000 at t0
    const Matrix rate = skew(0.081 * kMas, 0.490 * kMas, -0.792 * kMas);
    x = (I + (D17Epoch - 1989.0) * rate).Inverse() * (x - column(0.054, 0.051, -0.048));
    v = (I - (D17Epoch - 2010.0) * rate).Inverse() * (v - rate * x);
    // ITRF2000 -> ITRF2014 at t0, then to t
    const double dt = D17Epoch - 2010.0;
    const Matrix tdot = column(0.0001, 0.0001, -0.0019);
    x = (1.0 / (1.0 + 2.12e-9 + dt * 1.1e-10)) * (x - column(0.0007, 0.0012, -0.0261) - dt * tdot);
    v = (1.0 / (1.0 - dt * 1.1e-10)) * (v - 1.1e-10 * x - tdot);
    x = x + (2021.5 - D17Epoch) * v;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(v);
    if (++i == points.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EtrsToItrs_D96_Itrf2014_PlainMatrix);

void BM_DomainChecks(benchmark::State& state) {
  const std::vector<PointState>& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IsInDomain(points[i]) && IsVelocityPlausible(points[i]));
    if (++i == points.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DomainChecks);

}  // namespace

BENCHMARK_MAIN();
