// Shared pieces of the run tests: a session with fixed settings and a scratch input.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/run.h"
#include "run/session.h"
#include "tests/support/recording_host.h"

namespace koravin::testing {

inline std::string DataFile(std::string_view relative) {
  return std::string(KORAVIN_TEST_DATA_DIR) + "/" + std::string(relative);
}

// koravin-cli of the same build: <build>/cli/koravin-cli beside <build>/tests/run_tests.
inline std::filesystem::path CliProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path()
               : self.parent_path().parent_path() / "cli" / "koravin-cli";
}

// A text as one word of the shell.
inline std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// D96-17 to ITRF2014, zero velocities, 1 July 2021 12:00:00, the input chosen.
inline Session MakeSession(const std::string& inputPath) {
  Session session;
  ApplyStartDefaults(session, {2024, 3, 5, 9, 7, 3});
  session.time.year = 2021;
  session.time.month = 7;
  session.time.day = 1;
  ChooseInputFile(session.settings, inputPath);
  return session;
}

// A temporary stream holding `bytes`, positioned at its start; nullptr when none can be made.
inline std::FILE* StreamOf(std::string_view bytes) {
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::rewind(stream);
  return stream;
}

// All that a stream holds, from its start.
inline std::string ReadStream(std::FILE* stream) {
  std::rewind(stream);
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, got);
  return bytes;
}

// A stream run of `session` over `input`: its outcome and what it wrote to standard output.
struct StreamRun {
  RunOutcome outcome = RunOutcome::Refused;
  std::string output;
};
inline StreamRun RunOnStream(Session& session, Host& host, std::string_view input) {
  RunIo io;
  io.input = StreamOf(input);
  io.output = std::tmpfile();
  StreamRun run;
  EXPECT_NE(io.input, nullptr);
  EXPECT_NE(io.output, nullptr);
  if (io.input == nullptr || io.output == nullptr) return run;
  run.outcome = RunTransformation(session, host, io);
  run.output = ReadStream(io.output);
  std::fclose(io.input);
  std::fclose(io.output);
  return run;
}

// The lines of a text, without their line ends (LF or CR LF).
inline std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A program text as the run gives it: Windows-1250.
inline std::string Cp(std::string_view utf8) { return Utf8ToWindows1250(utf8); }

struct ExpectedMessage {
  std::string caption;
  std::string text;  // UTF-8; compared in Windows-1250
};

// One run in a scratch folder of its own: write the input, choose it, run, look at the folder.
class RunTest : public ::testing::Test {
 protected:
  RunTest() : folder_(FolderName()) {}

  // The suite and test name, with the '/' of parameterised tests turned into '-'.
  static std::string FolderName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
  }

  // Writes a file into the scratch folder.
  std::string Put(std::string_view name, std::string_view bytes) {
    const std::string path = folder_.File(name);
    WriteBytes(path, bytes);
    return path;
  }
  // Writes the input into the scratch folder and chooses it.
  std::string Input(std::string_view name, std::string_view bytes,
                    bool velocitiesFromFile = false) {
    const std::string path = Put(name, bytes);
    session_ = MakeSession(path);
    if (velocitiesFromFile) session_.settings.velocitySource = VelocitySource::FromFile;
    return path;
  }
  RunOutcome Run() { return RunTransformation(session_, host_); }

  void ExpectMessages(const std::vector<ExpectedMessage>& expected) {
    ASSERT_EQ(host_.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(host_.messages[i].caption, expected[i].caption);
      EXPECT_EQ(host_.messages[i].text, Cp(expected[i].text));
    }
  }
  std::vector<std::string> FolderContents() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder folder_;
  Session session_;
  RecordingHost host_;
};

}  // namespace koravin::testing
