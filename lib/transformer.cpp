// The public API over the engine: the frames, forms and epochs of the library's types
// turned into the engine's request, and the run's rule for each point.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calendar/determination_time.h"
#include "engine/chain_linear_part.h"
#include "engine/domain.h"
#include "engine/etrs_conversion.h"
#include "engine/form_jacobian.h"
#include "engine/point_state.h"
#include "engine/proj_pipeline.h"
#include "engine/transform.h"
#include "koravin/koravin.h"
#include "lib/names.h"

namespace koravin {

namespace {

std::string Count(std::size_t n) { return std::to_string(n); }

// The span's length is n, or it is empty and may be.
void CheckLength(std::size_t length, std::size_t n, const char* name, bool mayBeEmpty) {
  if (length == n || (mayBeEmpty && length == 0)) return;
  throw Error(std::string(name) + " has " + Count(length) + " values for " + Count(n) +
              " points");
}

// The shortest text that reads back as `value` ("1e+300", "60000.5").
std::string Number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Points in blocks of kStopBlock: work(first, count) does the points first .. first +
// count - 1 and returns how many it transformed. `stop` is asked on the calling thread before
// every block but the first, and a block starts only once the answer before it was no: a
// stop leaves the blocks before it done and the others untouched, however many threads work.
constexpr std::size_t kStopBlock = 65536;
// A call of more points than this is shared between the machine's threads; below it a
// thread would cost more than it saves, and the library starts none.
constexpr std::size_t kThreadedMinimum = 100000;

// The blocks of one call shared between threads, each taking the next block whose start
// is allowed. The calling thread, one of them, allows the blocks in order, asking `stop`
// before each, and keeps one allowed ahead for each thread, so that the others seldom wait
// for it. The first exception of any thread ends the sharing: no block starts after it.
class SharedBlocks {
 public:
  explicit SharedBlocks(std::size_t blocks) : blocks_(blocks) {}

  // The threads that take blocks, the calling thread included.
  void SetThreads(std::size_t threads) { threads_ = threads; }

  // For a thread other than the calling one: the next block to do, waiting for its
  // allowance; `blocks` once there is none and will be none.
  std::size_t Take() {
    std::unique_lock lock(mutex_);
    allowance_.wait(lock, [this] { return failure_ || taken_ < allowed_ || !MoreToAllow(); });
    if (failure_ || taken_ == allowed_) return blocks_;
    return taken_++;
  }
  // For the calling thread: the next allowed block if there is one, else `blocks`.
  std::size_t TryTake() {
    std::lock_guard lock(mutex_);
    if (failure_ || taken_ == allowed_) return blocks_;
    return taken_++;
  }
  // For the calling thread: allows blocks, asking `stop` before each, until one is ready
  // for each thread or no more are to be allowed; false when no block is left to take,
  // now or later (or an exception ended the sharing).
  bool Allow(const StopRequest& stop) {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (failure_) return false;
        if (!MoreToAllow() || allowed_ >= taken_ + threads_) return taken_ < allowed_;
      }
      const bool stopped = stop && stop();  // without the lock: it may take its time
      std::lock_guard lock(mutex_);
      if (stopped) {
        stopped_ = true;
      } else {
        ++allowed_;
      }
      allowance_.notify_all();
    }
  }
  // The exception of a thread; only the first is kept.
  void Fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
    allowance_.notify_all();
  }
  // Once every thread has ended.
  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  bool MoreToAllow() const { return !stopped_ && allowed_ < blocks_; }

  const std::size_t blocks_;
  std::size_t threads_ = 1;
  std::mutex mutex_;
  std::condition_variable allowance_;
  std::size_t allowed_ = 1;  // the first block starts without asking
  std::size_t taken_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

template <class Work>
std::size_t InBlocks(std::size_t n, const StopRequest& stop, Work work) {
  const std::size_t blocks = (n + kStopBlock - 1) / kStopBlock;
  const std::size_t hardware = std::max(1U, std::thread::hardware_concurrency());
  const std::size_t threads = n > kThreadedMinimum ? std::min(hardware, blocks) : 1;
  if (threads < 2) {
    std::size_t transformed = 0;
    for (std::size_t first = 0; first < n; first += kStopBlock) {
      if (first > 0 && stop && stop()) break;
      transformed += work(first, std::min(kStopBlock, n - first));
    }
    return transformed;
  }

  std::atomic<std::size_t> transformed{0};
  const auto doBlock = [&](std::size_t block) {
    const std::size_t first = block * kStopBlock;
    transformed += work(first, std::min(kStopBlock, n - first));
  };
  SharedBlocks shared(blocks);
  const auto help = [&] {
    try {
      for (std::size_t block; (block = shared.Take()) < blocks;) doBlock(block);
    } catch (...) {
      shared.Fail(std::current_exception());
    }
  };
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(threads - 1);
    while (helpers.size() + 1 < threads) helpers.emplace_back(help);
  } catch (const std::exception&) {
    // A thread the system refuses leaves its blocks to the others.
  }
  shared.SetThreads(helpers.size() + 1);
  try {
    while (shared.Allow(stop)) {
      if (const std::size_t block = shared.TryTake(); block < blocks) doBlock(block);
    }
  } catch (...) {
    shared.Fail(std::current_exception());
  }
  for (std::thread& helper : helpers) helper.join();
  shared.RethrowFailure();
  return transformed;
}

// The reason of a point that failed its checks (or Transformed): the form's own reason
// before the velocity's, a position outside the domain and an implausible velocity both.
PointResult ResultOf(PointFault fault, bool velocityPlausible) {
  switch (fault) {
    case PointFault::OutsideGeoidGrid: return PointResult::OutsideGeoidGrid;
    case PointFault::OutsideTmZone: return PointResult::OutsideTmZone;
    default:
      return static_cast<PointResult>((fault == PointFault::None ? 0 : 1) |
                                      (velocityPlausible ? 0 : 2));
  }
}

bool IsFiniteAt(std::span<const double> values, std::size_t i) {
  return values.empty() || std::isfinite(values[i]);
}

// Of the points first .. first + count - 1 that were not transformed, those with a number
// that is not finite get that reason instead of the one the checks gave.
void MarkNotANumbers(const ConstPoints& in, std::span<const double> epochs,
                     std::span<PointResult> results, std::size_t first, std::size_t count) {
  if (results.empty()) return;
  for (std::size_t i = first; i < first + count; ++i) {
    if (results[i] == PointResult::Transformed) continue;
    if (!IsFiniteAt(in.x, i) || !IsFiniteAt(in.y, i) || !IsFiniteAt(in.z, i) ||
        !IsFiniteAt(in.vx, i) || !IsFiniteAt(in.vy, i) || !IsFiniteAt(in.vz, i) ||
        !IsFiniteAt(epochs, i)) {
      results[i] = PointResult::NotANumber;
    }
  }
}

bool HasVelocities(std::span<const double> vx, std::span<const double> vy,
                   std::span<const double> vz) {
  return !vx.empty() || !vy.empty() || !vz.empty();
}

// The settings of a transformer's chain as a run holds them.
struct Chain {
  TransformRequest request;
  EtrsForm inputForm;
  EtrsForm outputForm;
  // ETRS89 on both sides: the conversion from `from` to `to` instead of the request.
  bool conversion = false;
  EtrsFrame from;
  EtrsFrame to;
};

Chain ChainOf(const TransformerOptions& options) {
  const RunSettings settings = SettingsOfOptions(options.source, options.target,
                                                 options.etrsCoordinates, options.etrsHeight,
                                                 options.from, options.to);
  Chain chain;
  if (settings.IsEtrsConversion()) {
    chain.conversion = true;
    chain.from = {settings.etrsRealization, settings.etrsForm};
    chain.to = {settings.targetEtrsRealization, settings.targetEtrsForm};
    chain.inputForm = settings.etrsForm;
    chain.outputForm = settings.targetEtrsForm;
    return chain;
  }
  chain.request.etrs = settings.etrsRealization;
  chain.request.itrs = settings.itrsRealization;
  chain.request.direction = settings.direction;
  chain.request.referenceEpoch = D17Epoch;
  (settings.direction == Direction::ItrsToEtrs ? chain.outputForm : chain.inputForm) =
      settings.etrsForm;
  return chain;
}

// ETRS89 on both sides, point by point as a run converts them: the position converted (or
// kept, with the reason), the velocities tested and kept as they are; points first ..
// first + count - 1.
std::size_t Convert(const Chain& chain, const ConstPoints& in, const Points& out,
                    bool velocities, std::span<PointResult> results, std::size_t first,
                    std::size_t count) {
  std::size_t converted = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    FormNumbers numbers{in.x[i], in.y[i], in.z[i]};
    const PointFault fault = ConvertEtrsPosition(chain.from, chain.to, numbers);
    const bool inside = fault == PointFault::None;
    bool plausible = true;
    if (velocities) {
      plausible = IsVelocityPlausible({0.0, 0.0, 0.0, in.vx[i], in.vy[i], in.vz[i]});
      out.vx[i] = in.vx[i];
      out.vy[i] = in.vy[i];
      out.vz[i] = in.vz[i];
    }
    if (!plausible) numbers = {in.x[i], in.y[i], in.z[i]};
    out.x[i] = numbers[0];
    out.y[i] = numbers[1];
    out.z[i] = numbers[2];
    if (inside && plausible) ++converted;
    if (!results.empty()) results[i] = ResultOf(fault, plausible);
  }
  return converted;
}

// Point i of `in`, its velocities zero when there are none.
PointState PointAt(const ConstPoints& in, bool velocities, std::size_t i) {
  if (!velocities) return {in.x[i], in.y[i], in.z[i], 0.0, 0.0, 0.0};
  return {in.x[i], in.y[i], in.z[i], in.vx[i], in.vy[i], in.vz[i]};
}

// `point` written as point i of `out`.
void WritePoint(const Points& out, bool velocities, std::size_t i, const PointState& point) {
  out.x[i] = point.X;
  out.y[i] = point.Y;
  out.z[i] = point.Z;
  if (velocities) {
    out.vx[i] = point.VX;
    out.vy[i] = point.VY;
    out.vz[i] = point.VZ;
  }
}

// The run's rule for each point in the forms of the chain (one of them not geocentric),
// points first .. first + count - 1; `request` holds the transformer's epoch, `epochs`
// each point's own when not empty. A point not transformed is written as it is.
std::size_t TransformInForms(const Chain& chain, TransformRequest request,
                             const ConstPoints& in, const Points& out, bool velocities,
                             std::span<const double> epochs, std::span<PointResult> results,
                             std::size_t first, std::size_t count) {
  std::size_t transformed = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    PointState point = PointAt(in, velocities, i);
    if (!epochs.empty() && !IsEpochInCalendar(epochs[i])) {
      WritePoint(out, velocities, i, point);
      if (!results.empty()) results[i] = PointResult::EpochOutside;
      continue;
    }
    if (!epochs.empty()) request.epoch = epochs[i];
    const PointChecks checks = TransformPointInForms(request, chain.inputForm, chain.outputForm,
                                                     velocities, point);
    WritePoint(out, velocities, i, point);
    if (checks.Passed()) ++transformed;
    if (!results.empty()) {
      results[i] = ResultOf(checks.positionFault, checks.velocityPlausible);
    }
  }
  return transformed;
}

}  // namespace

double EpochOf(const UtcTime& time) {
  DeterminationTime determination = DeterminationOf(time);
  RunSettings settings = SettingsOfFrames(Frame::D96_17, Frame::Itrf2014);
  settings.inputKind = InputKind::Csv;  // a kind the date's checks do not look at
  if (ValidateRunSettings(settings, determination)) {
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    throw Error(std::string("no such UTC time of determination: ") + text +
                " (Gregorian dates from 1582-10-15, hours 0-23, minutes and seconds 0-59)");
  }
  ComputeEpoch(determination);
  return determination.epoch;
}

double CheckEpoch(double epoch) {
  if (!std::isfinite(epoch)) throw Error("the epoch is not a finite number");
  if (!IsEpochInCalendar(epoch)) {
    throw Error("the epoch " + Number(epoch) +
                " is no decimal year of determination: epochs run from " +
                Number(kFirstEpoch) + " (1582-10-15, the first day of the Gregorian calendar) "
                "to the end of 9999");
  }
  return epoch;
}

Transformer::Transformer(const TransformerOptions& options) : options_(options) {
  const Chain chain = ChainOf(options_);  // checks the frames and the forms
  if (chain.conversion && options_.epoch) {
    throw Error("no epoch with ETRS89 on both sides: no step of the conversion depends on time");
  }
  if (options_.epoch) CheckEpoch(*options_.epoch);
}

std::size_t Transformer::Transform(const Points& points, std::span<const double> epochs,
                                   std::span<PointResult> results,
                                   const StopRequest& stop) const {
  const ConstPoints in{points.x, points.y, points.z, points.vx, points.vy, points.vz};
  return Transform(in, points, epochs, results, stop);
}

std::size_t Transformer::Transform(const ConstPoints& in, const Points& out,
                                   std::span<const double> epochs,
                                   std::span<PointResult> results,
                                   const StopRequest& stop) const {
  // Every check before the first write: an Error leaves the arrays as they were.
  const std::size_t n = in.x.size();
  CheckLength(in.y.size(), n, "y", false);
  CheckLength(in.z.size(), n, "z", false);
  const bool velocities = HasVelocities(in.vx, in.vy, in.vz);
  if (velocities) {
    CheckLength(in.vx.size(), n, "vx", false);
    CheckLength(in.vy.size(), n, "vy", false);
    CheckLength(in.vz.size(), n, "vz", false);
  }
  CheckLength(out.x.size(), n, "the output x", false);
  CheckLength(out.y.size(), n, "the output y", false);
  CheckLength(out.z.size(), n, "the output z", false);
  if (HasVelocities(out.vx, out.vy, out.vz) != velocities) {
    throw Error(velocities ? "the output has no velocities for the velocities given"
                           : "the output has velocities but none are given");
  }
  if (velocities) {
    CheckLength(out.vx.size(), n, "the output vx", false);
    CheckLength(out.vy.size(), n, "the output vy", false);
    CheckLength(out.vz.size(), n, "the output vz", false);
  }
  CheckLength(epochs.size(), n, "epochs", true);
  CheckLength(results.size(), n, "results", true);
  Chain chain = ChainOf(options_);
  if (chain.conversion && !epochs.empty()) {
    throw Error("no epochs with ETRS89 on both sides: no step of the conversion depends on time");
  }
  if (!chain.conversion && epochs.empty() && !options_.epoch) {
    throw Error("no epoch: give the transformer an epoch or each point its own");
  }

  // Each block's points with a number that is not finite then get that reason.
  const auto run = [&](auto work) {
    return InBlocks(n, stop, [&](std::size_t first, std::size_t count) {
      const std::size_t done = work(first, count);
      MarkNotANumbers(in, epochs, results, first, count);
      return done;
    });
  };
  if (chain.conversion) {
    return run([&](std::size_t first, std::size_t count) {
      return Convert(chain, in, out, velocities, results, first, count);
    });
  }
  TransformRequest& request = chain.request;
  request.velocitySource = velocities ? VelocitySource::FromFile : VelocitySource::ZeroInEtrf2000;
  if (options_.epoch) request.epoch = *options_.epoch;
  if (!chain.inputForm.IsGeocentric() || !chain.outputForm.IsGeocentric()) {
    return run([&](std::size_t first, std::size_t count) {
      return TransformInForms(chain, request, in, out, velocities, epochs, results, first,
                              count);
    });
  }
  // The common case, with the chain's factors taken once for each block.
  return run([&](std::size_t first, std::size_t count) {
    const auto at = [first](std::span<const double> values) {
      return values.empty() ? nullptr : values.data() + first;
    };
    const auto to = [first](std::span<double> values) {
      return values.empty() ? nullptr : values.data() + first;
    };
    return TransformGeocentricPoints(
        request, count, {at(in.x), at(in.y), at(in.z), at(in.vx), at(in.vy), at(in.vz)},
        {to(out.x), to(out.y), to(out.z), to(out.vx), to(out.vy), to(out.vz)}, at(epochs),
        results.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(results.data() + first));
  });
}

std::size_t Transformer::Jacobian(const ConstPoints& in, std::span<double> jacobians,
                                  std::span<const double> epochs,
                                  std::span<PointResult> results,
                                  const StopRequest& stop) const {
  const std::size_t n = in.x.size();
  const bool velocities = HasVelocities(in.vx, in.vy, in.vz);
  const std::size_t size = velocities ? 6 : 3;
  CheckLength(jacobians.size(), n * size * size, "jacobians", false);
  CheckLength(results.size(), n, "results", true);
  // The points transformed first, by Transform itself: the same checks, the same reasons,
  // and each output position where the target's form is differentiated.
  std::vector<double> columns(n * size);
  const auto column = [&](std::size_t k) {
    return std::span<double>(columns.data() + k * n, n);
  };
  const Points out{column(0), column(1), column(2), velocities ? column(3) : std::span<double>{},
                   velocities ? column(4) : std::span<double>{},
                   velocities ? column(5) : std::span<double>{}};
  std::vector<PointResult> codes(n, PointResult::NotANumber);  // a stop leaves the rest so
  const std::size_t transformed = Transform(in, out, epochs, codes, stop);
  if (!results.empty()) std::copy(codes.begin(), codes.end(), results.begin());

  Chain chain = ChainOf(options_);
  TransformRequest& request = chain.request;
  request.velocitySource = velocities ? VelocitySource::FromFile : VelocitySource::ZeroInEtrf2000;
  if (options_.epoch) request.epoch = *options_.epoch;
  Matrix6 linear{};
  if (chain.conversion) {
    linear = ConversionLinearPart(chain.from.realization, chain.to.realization);
  } else if (epochs.empty()) {
    linear = ChainLinearPart(request);
  }
  for (std::size_t i = 0; i < n; ++i) {
    double* matrix = jacobians.data() + i * size * size;
    Matrix6 jacobian{};
    bool known = codes[i] == PointResult::Transformed;
    if (known) {
      if (!chain.conversion && !epochs.empty()) {
        request.epoch = epochs[i];
        linear = ChainLinearPart(request);
      }
      known = FormJacobian(linear, chain.inputForm, {in.x[i], in.y[i], in.z[i]},
                           chain.outputForm, {out.x[i], out.y[i], out.z[i]}, jacobian);
    }
    for (std::size_t r = 0; r < size; ++r) {
      for (std::size_t c = 0; c < size; ++c) {
        matrix[r * size + c] = known ? jacobian[r][c] : std::numeric_limits<double>::quiet_NaN();
      }
    }
  }
  return transformed;
}

std::size_t Transformer::TransformCovariance(const ConstPoints& in,
                                             std::span<const double> covariances,
                                             std::span<double> out,
                                             std::span<const double> epochs,
                                             std::span<PointResult> results,
                                             const StopRequest& stop) const {
  const std::size_t n = in.x.size();
  const std::size_t size = HasVelocities(in.vx, in.vy, in.vz) ? 6 : 3;
  const std::size_t square = size * size;
  CheckLength(covariances.size(), n * square, "covariances", false);
  CheckLength(out.size(), n * square, "the output covariances", false);
  std::vector<double> jacobians(n * square);
  const std::size_t transformed = Jacobian(in, jacobians, epochs, results, stop);
  std::vector<double> product(square);  // J C of one point
  for (std::size_t i = 0; i < n; ++i) {
    const double* j = jacobians.data() + i * square;
    const double* c = covariances.data() + i * square;
    for (std::size_t r = 0; r < size; ++r) {
      for (std::size_t k = 0; k < size; ++k) {
        double sum = 0.0;
        for (std::size_t l = 0; l < size; ++l) sum += j[r * size + l] * c[l * size + k];
        product[r * size + k] = sum;
      }
    }
    double* o = out.data() + i * square;  // C is read whole before: `out` may be it
    for (std::size_t r = 0; r < size; ++r) {
      for (std::size_t k = 0; k < size; ++k) {
        double sum = 0.0;
        for (std::size_t l = 0; l < size; ++l) sum += product[r * size + l] * j[k * size + l];
        o[r * size + k] = sum;
      }
    }
  }
  return transformed;
}

std::string Transformer::ProjPipeline() const {
  const RunSettings settings = SettingsOfOptions(options_.source, options_.target,
                                                 options_.etrsCoordinates, options_.etrsHeight,
                                                 options_.from, options_.to);
  return koravin::ProjPipeline(settings.direction, settings.etrsRealization, settings.etrsForm,
                               settings.itrsRealization, settings.targetEtrsRealization,
                               settings.targetEtrsForm);
}

}  // namespace koravin
