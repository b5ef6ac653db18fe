// SINEX files through the whole run as a pipe gives them: the blocks, the parameter and
// matrix lines, the station solutions and their covariance, in both directions and with
// both velocity sources. A file may be refused or fail; it must never crash, read or write
// out of bounds, or complete without a SINEX header at the start of its output.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/host.h"
#include "run/run.h"
#include "run/run_io.h"
#include "run/session.h"

namespace {

// Keeps nothing: the messages are not looked at, only whether the run survives them.
class SilentHost : public koravin::Host {
 public:
  void ShowMessage(std::string_view, std::string_view, koravin::MessageIcon) override {}
  void ShowStatus(std::string_view) override {}
  void ShowFileName(std::string_view) override {}
  koravin::LocalDateTime Now() override { return {2024, 3, 1, 12, 0, 0}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koravin;
  struct Choice {
    Direction direction;
    VelocitySource velocities;
  };
  static constexpr Choice kChoices[] = {
      {Direction::ItrsToEtrs, VelocitySource::FromFile},
      {Direction::ItrsToEtrs, VelocitySource::ZeroInEtrf2000},
      {Direction::EtrsToItrs, VelocitySource::FromFile},
  };
  for (const Choice& choice : kChoices) {
    Session session;
    ApplyStartDefaults(session, {2024, 3, 1, 12, 0, 0});
    session.settings.direction = choice.direction;
    session.settings.velocitySource = choice.velocities;
    session.settings.itrsRealization = ItrsRealization::Itrf2020;
    KORAVIN_FUZZ_CHECK(ChooseInputStream(session.settings, ".snx"));
    // The run reads and writes through the streams' file descriptors, as a pipe's.
    std::FILE* input = std::tmpfile();
    std::FILE* output = std::tmpfile();
    KORAVIN_FUZZ_CHECK(input != nullptr && output != nullptr);
    KORAVIN_FUZZ_CHECK(std::fwrite(data, 1, size, input) == size);
    std::rewind(input);
    RunIo io;
    io.input = input;
    io.output = output;
    SilentHost host;
    const RunOutcome outcome = RunTransformation(session, host, io);
    if (outcome == RunOutcome::Completed) {
      char start[5] = {};
      std::rewind(output);
      KORAVIN_FUZZ_CHECK(std::fread(start, 1, 5, output) == 5 &&
                         std::memcmp(start, "%=SNX", 5) == 0);
    }
    std::fclose(input);
    std::fclose(output);
  }
  return 0;
}
