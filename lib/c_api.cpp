// The C ABI over the C++ API: every function catches whatever the C++ side throws and
// leaves its text for koravin_last_error(); no exception crosses into a C caller.
#define KORAVIN_C_BUILDING
#include "koravin/koravin_c.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "koravin/koravin.h"

// The body of the header's opaque type: C callers hold only a pointer, so members can change here
// without touching the C interface. Create allocates it and koravin_destroy frees it.
struct koravin_transformer {
  koravin::Transformer transformer;
  std::string pipeline;  // koravin_proj_pipeline's text, made on the first call
};

// Owns the outcome of one run. The paths and message texts handed to C callers point into this
// result, so they last until koravin_run_destroy and must be copied to be kept longer.
struct koravin_file_run {
  koravin::FileRunResult result;
};

namespace {

// One text for each thread, so a failing call in one thread cannot overwrite the error another
// thread is about to read.
thread_local std::string lastError;

// Runs `work`, the error text cleared before; what it throws becomes the error text and
// `failed` is returned.
template <class Work, class Result>
Result Guarded(Work work, Result failed) noexcept {
  try {
    // The text is what separates a failure from a genuine result of 0, as when koravin_transform
    // is given no points, so it must be empty before the work starts.
    lastError.clear();
    return work();
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to stand before the general
    // one to be reached.
    lastError = "out of memory";
  } catch (const std::exception& error) {
    lastError = error.what();
  } catch (...) {
    lastError = "unknown error";
  }
  // Result is deduced from `failed` alone and the value of `work` must convert to it. That is why
  // callers pass a typed null pointer or size_t{0}: a bare nullptr would make the return type
  // std::nullptr_t.
  return failed;
}

// Building a string_view from a null pointer is undefined, so null is turned into an error that
// names the argument by `what`. The view refers to the caller's own text and copies nothing.
std::string_view Required(const char* text, const char* what) {
  if (text == nullptr) throw koravin::Error(std::string(what) + " is NULL");
  return text;
}

// Changes the ASCII letters A to Z only, so the result does not depend on the process locale and
// the bytes of UTF-8 characters pass unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Null gives nullopt rather than Xyz, so that a caller can still tell a form not named from "xyz"
// named outright. An unknown name throws, quoted in the caller's own spelling.
std::optional<koravin::CoordinateForm> CoordinatesOf(const char* name) {
  if (name == nullptr) return std::nullopt;
  const std::string lower = Lower(name);
  if (lower == "xyz") return koravin::CoordinateForm::Xyz;
  if (lower == "geographic") return koravin::CoordinateForm::Geographic;
  if (lower == "tm") return koravin::CoordinateForm::Tm;
  throw koravin::Error("unknown coordinate form '" + std::string(name) +
                       "': xyz, geographic or tm");
}

// Follows CoordinatesOf: nullopt for null, any letter case, an error for an unknown name.
std::optional<koravin::HeightForm> HeightOf(const char* name) {
  if (name == nullptr) return std::nullopt;
  const std::string lower = Lower(name);
  if (lower == "ellipsoidal") return koravin::HeightForm::Ellipsoidal;
  if (lower == "svs2010") return koravin::HeightForm::Svs2010;
  throw koravin::Error("unknown height '" + std::string(name) + "': ellipsoidal or svs2010");
}

// The n digits of `text` at `at` as a number (no sign).
bool Digits(std::string_view text, std::size_t at, std::size_t n, int& value) {
  // The length is checked first, so the loop cannot read past the end; on false `value` keeps what
  // it had.
  if (at + n > text.size()) return false;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // All n characters are known to be digits here, so the conversion takes them all, leading zeros
  // included: at 5 with n = 2, "2024-05-17" gives 5.
  std::from_chars(text.data() + at, text.data() + at + n, value);
  return true;
}

// "YYYY-MM-DD" and "HH:MM" or "HH:MM:SS" as the command line takes them; whether the time
// exists is the run's check.
koravin::UtcTime TimeOf(std::string_view date, const char* time) {
  koravin::UtcTime utc;
  // The size test comes first because the indexing after it relies on ten characters. Only the
  // shape is checked: "2024-13-40" passes with month 13.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !Digits(date, 0, 4, utc.year) ||
      !Digits(date, 5, 2, utc.month) || !Digits(date, 8, 2, utc.day)) {
    throw koravin::Error("the date '" + std::string(date) + "' is not YYYY-MM-DD");
  }
  // With a date alone, the hour, minute and second stay as a new UtcTime has them.
  if (time == nullptr) return utc;
  const std::string_view text(time);
  // Set before parsing because "HH:MM" has no seconds to read: "09:30" gives 9, 30 and 0, whatever
  // second a new UtcTime starts with.
  utc.second = 0;
  if ((text.size() != 5 && text.size() != 8) || text[2] != ':' || !Digits(text, 0, 2, utc.hour) ||
      !Digits(text, 3, 2, utc.minute) ||
      (text.size() == 8 && (text[5] != ':' || !Digits(text, 6, 2, utc.second)))) {
    throw koravin::Error("the time '" + std::string(text) + "' is not HH:MM or HH:MM:SS");
  }
  return utc;
}

// Only a null name takes the fallback; a name that is given but unknown throws in FrameFromName.
koravin::Frame FrameOr(const char* name, koravin::Frame fallback) {
  return name == nullptr ? fallback : koravin::FrameFromName(name);
}

koravin_transformer* Create(const koravin::TransformerOptions& options) {
  // If the Transformer constructor throws, the language releases the allocation, so a refused set
  // of options leaks nothing and Guarded returns null.
  return new koravin_transformer{koravin::Transformer(options), {}};
}

// One count of a file run (0 for NULL).
std::uint64_t CountOf(const koravin_file_run* run, std::uint64_t koravin::FileRunResult::*count) {
  lastError.clear();
  // The pointer to member selects which count is read, so the four count functions share one null
  // check.
  return run == nullptr ? 0 : run->result.*count;
}

}  // namespace

extern "C" {

const char* koravin_version(void) { return KORAVIN_VERSION; }

// Does not clear the text, so it can be called repeatedly for the same error.
const char* koravin_last_error(void) { return lastError.c_str(); }

double koravin_epoch_of(int year, int month, int day, int hour, int minute, int second) {
  return Guarded(
      [&] { return koravin::EpochOf({year, month, day, hour, minute, second}); },
      std::numeric_limits<double>::quiet_NaN());
}

koravin_transformer* koravin_create(const char* source, const char* target, double epoch,
                                    const char* etrs_coordinates, const char* etrs_height) {
  return Guarded(
      [&] {
        koravin::TransformerOptions options;
        options.source = koravin::FrameFromName(Required(source, "the source frame"));
        options.target = koravin::FrameFromName(Required(target, "the target frame"));
        // NaN leaves the option unset, which is how "no epoch" differs from an epoch that is a
        // number.
        if (!std::isnan(epoch)) options.epoch = epoch;
        options.etrsCoordinates =
            CoordinatesOf(etrs_coordinates).value_or(koravin::CoordinateForm::Xyz);
        options.etrsHeight = HeightOf(etrs_height).value_or(koravin::HeightForm::Ellipsoidal);
        return Create(options);
      },
      static_cast<koravin_transformer*>(nullptr));
}

koravin_transformer* koravin_create_conversion(const char* source, const char* target,
                                               const char* from_coordinates,
                                               const char* from_height,
                                               const char* to_coordinates,
                                               const char* to_height) {
  return Guarded(
      [&] {
        koravin::TransformerOptions options;
        options.source = koravin::FrameFromName(Required(source, "the source frame"));
        options.target = koravin::FrameFromName(Required(target, "the target frame"));
        // The optionals are passed on unresolved, so a form that was not named stays
        // distinguishable from a named default.
        options.from = {CoordinatesOf(from_coordinates), HeightOf(from_height)};
        options.to = {CoordinatesOf(to_coordinates), HeightOf(to_height)};
        return Create(options);
      },
      static_cast<koravin_transformer*>(nullptr));
}

size_t koravin_transform(const koravin_transformer* t, size_t n, double* x, double* y,
                         double* z, double* vx, double* vy, double* vz, const double* epochs,
                         unsigned char* results) {
  return Guarded(
      [&]() -> size_t {
        if (t == nullptr) throw koravin::Error("the transformer is NULL");
        // Tested before the arrays, so an empty set may come with null pointers and returns 0
        // without an error text.
        if (n == 0) return 0;
        if (x == nullptr || y == nullptr || z == nullptr) {
          throw koravin::Error("x, y and z must not be NULL");
        }
        // A single pointer that is not null counts as giving velocities, so vx and vy without vz
        // are an error and are not silently taken as points at rest.
        const bool velocities = vx != nullptr || vy != nullptr || vz != nullptr;
        if (velocities && (vx == nullptr || vy == nullptr || vz == nullptr)) {
          throw koravin::Error("give all three velocities vx, vy, vz or none");
        }
        // A null array becomes an empty span, which is how Transform is told that the velocities
        // are absent.
        const auto span = [n](double* values) {
          return values == nullptr ? std::span<double>() : std::span<double>(values, n);
        };
        // The caller's bytes are written directly as PointResult values, so the enumeration must
        // stay one byte wide; a wider one would run past the caller's n bytes.
        static_assert(sizeof(koravin::PointResult) == sizeof(unsigned char));
        const std::span<koravin::PointResult> codes =
            results == nullptr
                ? std::span<koravin::PointResult>()
                : std::span<koravin::PointResult>(
                      reinterpret_cast<koravin::PointResult*>(results), n);
        return t->transformer.Transform(
            {span(x), span(y), span(z), span(vx), span(vy), span(vz)},
            epochs == nullptr ? std::span<const double>() : std::span<const double>(epochs, n),
            codes);
      },
      size_t{0});
}

const char* koravin_proj_pipeline(const koravin_transformer* t) {
  return Guarded(
      [&]() -> const char* {
        if (t == nullptr) throw koravin::Error("the transformer is NULL");
        // Made once per transformer; the transformer is otherwise read-only, so a caller
        // that shares one between threads asks for the pipeline before it shares it.
        auto& pipeline = const_cast<koravin_transformer*>(t)->pipeline;
        // Empty text marks a pipeline not made yet. If ProjPipeline throws, it stays empty and the
        // next call tries again; once filled it is not changed, so the returned pointer holds
        // until the transformer is destroyed.
        if (pipeline.empty()) pipeline = t->transformer.ProjPipeline();
        return pipeline.c_str();
      },
      static_cast<const char*>(nullptr));
}

void koravin_destroy(koravin_transformer* t) {
  // This also drops an earlier error text, so a caller that cleans up after a failure must read
  // the text first. Destroying NULL does nothing more.
  lastError.clear();
  delete t;
}

koravin_file_run* koravin_run_file(const char* path, const koravin_file_options* options) {
  return Guarded(
      [&] {
        const std::string file(Required(path, "the path"));
        const koravin_file_options none{};
        // Null options act as a structure of zeros, so the defaults are resolved in one place
        // below.
        const koravin_file_options& o = options == nullptr ? none : *options;
        koravin::FileRunOptions run;
        run.source = FrameOr(o.source, koravin::Frame::D96_17);
        run.target = FrameOr(o.target, koravin::Frame::Itrf2014);
        // With neither given, run.time stays unset and RunFile keeps the time of its start
        // defaults. A time alone is refused, as it names no day.
        if (o.date != nullptr || o.time != nullptr) {
          if (o.date == nullptr) throw koravin::Error("a time needs a date");
          run.time = TimeOf(o.date, o.time);
        }
        run.velocitiesFromFile = o.velocities_from_file != 0;
        run.etrsCoordinates = CoordinatesOf(o.etrs_coordinates).value_or(koravin::CoordinateForm::Xyz);
        run.etrsHeight = HeightOf(o.etrs_height).value_or(koravin::HeightForm::Ellipsoidal);
        // Kept as optionals because SettingsOfOptions refuses a form named twice: etrs_coordinates
        // "tm" together with from_coordinates "geographic" is an error for D96-17 to ITRF2014.
        run.from = {CoordinatesOf(o.from_coordinates), HeightOf(o.from_height)};
        run.to = {CoordinatesOf(o.to_coordinates), HeightOf(o.to_height)};
        if (o.output_folder != nullptr) run.outputFolder = o.output_folder;
        if (o.stop != nullptr) {
          // The function pointer and the context pointer are copied, but not what the context
          // points to, which must outlive the run. Once the answer is non-zero, the run's host
          // does not ask again.
          run.stop = [stop = o.stop, context = o.stop_context] { return stop(context) != 0; };
        }
        // What RunFile throws, such as for an output folder that does not exist, ends as NULL; a
        // refusal it returns as a status still yields a run object with its messages.
        return new koravin_file_run{koravin::RunFile(file, run)};
      },
      static_cast<koravin_file_run*>(nullptr));
}

int koravin_run_status(const koravin_file_run* run) {
  lastError.clear();
  if (run == nullptr) return KORAVIN_RUN_REFUSED;
  // Converts by number, so RunStatus must keep the same values as the KORAVIN_RUN_ codes.
  return static_cast<int>(run->result.status);
}

uint64_t koravin_run_points(const koravin_file_run* run) {
  return CountOf(run, &koravin::FileRunResult::points);
}
uint64_t koravin_run_outside(const koravin_file_run* run) {
  return CountOf(run, &koravin::FileRunResult::outside);
}
uint64_t koravin_run_omitted(const koravin_file_run* run) {
  return CountOf(run, &koravin::FileRunResult::omitted);
}
uint64_t koravin_run_bad_lines(const koravin_file_run* run) {
  return CountOf(run, &koravin::FileRunResult::badLines);
}

size_t koravin_run_output_count(const koravin_file_run* run) {
  lastError.clear();
  return run == nullptr ? 0 : run->result.outputs.size();
}

const char* koravin_run_output(const koravin_file_run* run, size_t i) {
  lastError.clear();
  // An index equal to the count already gives NULL, so a caller can loop until NULL without asking
  // for the count.
  if (run == nullptr || i >= run->result.outputs.size()) return nullptr;
  return run->result.outputs[i].c_str();
}

size_t koravin_run_message_count(const koravin_file_run* run) {
  lastError.clear();
  return run == nullptr ? 0 : run->result.messages.size();
}

const char* koravin_run_message(const koravin_file_run* run, size_t i, const char** caption,
                                int* kind) {
  lastError.clear();
  // Returns before caption and kind are written, so past the last message they keep their earlier
  // values.
  if (run == nullptr || i >= run->result.messages.size()) return nullptr;
  const koravin::RunMessage& message = run->result.messages[i];
  if (caption != nullptr) *caption = message.caption.c_str();
  // Mapped by name, not by number, so the order of MessageKind is free; whatever is neither error
  // nor warning is reported as a notice.
  if (kind != nullptr) {
    *kind = message.kind == koravin::MessageKind::Error     ? KORAVIN_MESSAGE_ERROR
            : message.kind == koravin::MessageKind::Warning ? KORAVIN_MESSAGE_WARNING
                                                            : KORAVIN_MESSAGE_NOTICE;
  }
  return message.text.c_str();
}

void koravin_run_destroy(koravin_file_run* run) {
  lastError.clear();
  delete run;
}

}  // extern "C"
