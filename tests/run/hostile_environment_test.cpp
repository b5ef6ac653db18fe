// A hostile world around a well-formed input: a disk that fills up, an interruption, a
// second run at the same time, links planted at the outputs' names, inputs that are no
// regular files or cannot be read. Whatever happens, the input and every other file stay as
// they were, the previous outputs stay whole until a run has written its whole set, and no
// temporary file is left behind. POSIX only: child processes, limits, users and signals.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/interruption.h"
#include "platform/safe_file.h"
#include "run/file_choice.h"
#include "run/run.h"
#include "run/run_io.h"
#include "tests/run/run_fixture.h"
#include "tests/support/case_names.h"

namespace koravin::testing {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// The folder of a case: an input, the outputs of an earlier run, an unrelated file, and a
// file outside the folder that a planted link may point at.

constexpr std::size_t kPoints = 60'000;  // over 2 MB of output: more than one write buffer

const std::string& XyzInput() {
  static const std::string text = [] {
    std::string out;
    for (std::size_t i = 0; i < kPoints; ++i) {
      out += "42926" + std::to_string(10 + i % 80) + ".797 1113638.982 4569215.417\r\n";
    }
    return out;
  }();
  return text;
}

enum class Kind { Xyz, Crd };

struct Layout {
  Kind kind = Kind::Xyz;
  std::string folder;
  std::string input;     // tocke.xyz or POSTAJE.CRD
  std::string velocityInput;  // CRD: POSTAJE.VEL
  std::string output;    // ..._ITRF2014.xyz / .CRD
  std::string velocityOutput;  // CRD: ..._ITRF2014.VEL
  std::string report;    // ..._ITRF2014.rep
  std::string outside;   // a file in another folder
};

// What stands in a folder: a link as its target, a file as its bytes, anything else by sort.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    std::string& what = entries[path.filename().string()];
    if (fs::is_symlink(fs::symlink_status(path))) {
      what = "link to " + fs::read_symlink(path).string();
    } else if (entry.is_regular_file()) {
      what = ReadBytes(path.string());
    } else {
      what = entry.is_directory() ? "<folder>" : "<special>";
    }
  }
  return entries;
}

bool HasTemporaryFile(const std::string& folder) {
  for (const auto& [name, what] : Snapshot(folder)) {
    if (name.ends_with(".tmp")) return true;
  }
  return false;
}

class Scene {
 public:
  Scene(const std::string& name, Kind kind)
      : folder_("environment-" + name), outsideFolder_("environment-outside-" + name) {
    layout_.kind = kind;
    layout_.folder = folder_.path().string();
    layout_.outside = outsideFolder_.File("secret.txt");
    WriteBytes(layout_.outside, "a file nobody may overwrite\n");
    if (kind == Kind::Xyz) {
      layout_.input = folder_.File("tocke.xyz");
      layout_.output = folder_.File("tocke_ITRF2014.xyz");
      WriteBytes(layout_.input, XyzInput());
    } else {
      layout_.input = folder_.File("POSTAJE.CRD");
      layout_.velocityInput = folder_.File("POSTAJE.VEL");
      layout_.output = folder_.File("POSTAJE_ITRF2014.CRD");
      layout_.velocityOutput = folder_.File("POSTAJE_ITRF2014.VEL");
      WriteBytes(layout_.input, ReadBytes(DataFile("crd/POSTAJE.CRD")));
      WriteBytes(layout_.velocityInput, ReadBytes(DataFile("crd/POSTAJE.VEL")));
      WriteBytes(layout_.velocityOutput, "old velocities\r\n");
    }
    layout_.report = layout_.output.substr(0, layout_.output.size() - 4) + ".rep";
    WriteBytes(layout_.output, "old output\r\n");
    WriteBytes(layout_.report, "old report\r\n");
    WriteBytes(folder_.File("drugo.txt"), "another file\r\n");
  }

  Layout& layout() { return layout_; }
  Session MakeRunSession() const {
    Session session = MakeSession(layout_.input);
    if (layout_.kind == Kind::Crd) session.settings.velocitySource = VelocitySource::FromFile;
    return session;
  }

 private:
  ScratchFolder folder_;
  ScratchFolder outsideFolder_;
  Layout layout_;
};

// The set of outputs that an undisturbed run writes from the same input.
struct Reference {
  std::string output, velocityOutput, report;
  std::vector<RecordedMessage> messages;
};

const Reference& ReferenceRun(Kind kind) {
  static std::map<Kind, Reference> references;
  auto found = references.find(kind);
  if (found != references.end()) return found->second;
  Scene scene(kind == Kind::Xyz ? "reference-xyz" : "reference-crd", kind);
  Session session = scene.MakeRunSession();
  RecordingHost host;
  EXPECT_EQ(RunTransformation(session, host), RunOutcome::Completed);
  Reference reference;
  const Layout& l = scene.layout();
  reference.output = ReadBytes(l.output);
  if (kind == Kind::Crd) reference.velocityOutput = ReadBytes(l.velocityOutput);
  reference.report = ReadBytes(l.report);
  reference.messages = host.messages;
  return references.emplace(kind, std::move(reference)).first->second;
}

// ---------------------------------------------------------------------------------------
// A run in a child process, for limits and identities that must not touch the test itself.

struct ChildRun {
  RunOutcome outcome = RunOutcome::Refused;
  std::vector<RecordedMessage> messages;
  std::vector<std::string> statusHistory;
};

void PutText(int fd, std::string_view text) {
  const std::uint64_t size = text.size();
  (void)!write(fd, &size, sizeof size);
  (void)!write(fd, text.data(), text.size());
}

bool GetText(const std::string& bytes, std::size_t& at, std::string& text) {
  std::uint64_t size = 0;
  if (at + sizeof size > bytes.size()) return false;
  std::memcpy(&size, bytes.data() + at, sizeof size);
  at += sizeof size;
  if (at + size > bytes.size()) return false;
  text = bytes.substr(at, size);
  at += size;
  return true;
}

ChildRun RunInChild(Session session, const std::function<void()>& prepare,
                    const RunIo& io = {}) {
  // The results come back through a file: a pipe could fill before the child ends.
  char resultPath[] = "/tmp/koravin-child-XXXXXX";
  const int resultFd = mkstemp(resultPath);
  EXPECT_GE(resultFd, 0);
  const pid_t child = fork();
  if (child == 0) {
    prepare();
    RecordingHost host;
    const RunOutcome outcome = RunTransformation(session, host, io);
    PutText(resultFd, std::to_string(static_cast<int>(outcome)));
    for (const RecordedMessage& m : host.messages) {
      PutText(resultFd, m.caption);
      PutText(resultFd, m.text);
    }
    PutText(resultFd, "statuses");
    for (const std::string& s : host.statusHistory) PutText(resultFd, s);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child run crashed";
  close(resultFd);
  const std::string bytes = ReadBytes(resultPath);
  unlink(resultPath);

  ChildRun result;
  std::size_t at = 0;
  std::string text;
  if (!GetText(bytes, at, text)) return result;
  result.outcome = static_cast<RunOutcome>(std::stoi(text));
  std::string caption;
  while (GetText(bytes, at, caption) && caption != "statuses" && GetText(bytes, at, text)) {
    result.messages.push_back({caption, text, MessageIcon::Error});
  }
  while (GetText(bytes, at, text)) result.statusHistory.push_back(text);
  return result;
}

// The largest count that the status field showed ("19000 točk"), 0 if none.
std::uint64_t LargestCount(const std::vector<std::string>& statuses) {
  std::uint64_t largest = 0;
  for (const std::string& s : statuses) {
    if (!s.empty() && s[0] >= '1' && s[0] <= '9') largest = std::max<std::uint64_t>(largest, std::stoull(s));
  }
  return largest;
}

// ---------------------------------------------------------------------------------------
// The table

enum class How {
  InProcess,      // RunTransformation here, with a recording host
  FileSizeLimit,  // in a child whose files may not grow past 256 KiB
  OtherUser,      // in a child that reads as another user (root reads everything)
  LockHeld,       // here, while the test holds the folder's lock; the run waits 0 s
  WriteOnlyFolder,  // in a child, the folder's mode 0300 (as another user, who owns it)
};

struct EnvironmentCase {
  std::string label;
  Kind kind = Kind::Xyz;
  std::function<void(Layout&)> prepare;  // what is done to the folder before the run
  How how = How::InProcess;
  int interruptAt = 0;  // the host interrupts when asked for the n-th time (0: never)
  RunOutcome outcome;
  // Not Completed: the messages (UTF-8); Completed: those of the undisturbed run.
  std::vector<std::string> messages;
  bool stopsEarly = false;  // the run stops long before the last point
  // What another program does to the folder while the run reads (InProcess only): when the
  // host is asked for the `meanwhileAt`-th time (once per line).
  std::function<void(Layout&)> meanwhile = {};
  int meanwhileAt = 0;
  friend void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.label; }
};

void Link(const std::string& target, const std::string& at) {
  fs::remove(at);
  fs::create_symlink(target, at);
}

std::vector<EnvironmentCase> Cases() {
  const std::string cannotWrite = "Datoteke TOCKE_ITRF2014.XYZ ni bilo mogoče zapisati!   ";
  const std::string notRegular = "Datoteka TOCKE.XYZ ni navadna datoteka!   ";
  const std::string noneChanged =
      "Transformacija je bila prekinjena; izhodne datoteke niso bile spremenjene!   ";
  const std::string cannotLock =
      "Mape izhodnih datotek ni bilo mogoče zakleniti; izhodne datoteke niso bile "
      "spremenjene!   ";
  const auto none = [](Layout&) {};
  const auto folderAtTheReport = [](Layout& l) {
    fs::remove(l.report);
    fs::create_directory(l.report);
  };
  return {
      {"disk_full_midway", Kind::Xyz, none, How::FileSizeLimit, 0, RunOutcome::Failed,
       {cannotWrite}, true},
      // The host is asked once per line: the run stops after about 5000 points.
      {"interrupted", Kind::Xyz, none, How::InProcess, 5000, RunOutcome::Interrupted,
       {noneChanged}, true},
      // In the middle of the stations, both outputs and the report begun.
      {"crd_interrupted", Kind::Crd, none, How::InProcess, 5, RunOutcome::Interrupted,
       {noneChanged}},
      {"interrupted_before_writing", Kind::Xyz, none, How::InProcess, 1,
       RunOutcome::Interrupted, {noneChanged}},
      {"links_to_the_input",
       Kind::Xyz,
       [](Layout& l) {
         Link(l.input, l.output);
         Link(l.input, l.report);
       },
       How::InProcess, 0, RunOutcome::Completed, {}},
      {"links_outside_the_folder",
       Kind::Xyz,
       [](Layout& l) {
         Link(l.outside, l.output);
         Link(l.outside, l.report);
       },
       How::InProcess, 0, RunOutcome::Completed, {}},
      {"crd_links_at_every_output",
       Kind::Crd,
       [](Layout& l) {
         Link(l.input, l.output);
         Link(l.velocityInput, l.velocityOutput);
         Link(l.outside, l.report);
       },
       How::InProcess, 0, RunOutcome::Completed, {}},
      // The same file under another name is the input all the same: replacing that name
      // would not lose the data, but an output never replaces an input of its run.
      {"hard_link_to_the_input",
       Kind::Xyz,
       [](Layout& l) {
         fs::remove(l.output);
         fs::create_hard_link(l.input, l.output);
       },
       How::InProcess, 0, RunOutcome::Failed,
       {"Datoteka TOCKE_ITRF2014.XYZ bi nadomestila vhodno datoteko TOCKE.XYZ!   "}},
      // tocke.xyz -> tocke_ITRF2014.xyz: the output would take the input's data away.
      {"input_is_a_link_to_its_output",
       Kind::Xyz,
       [](Layout& l) {
         WriteBytes(l.output, ReadBytes(l.input));
         Link(l.output, l.input);
       },
       How::InProcess, 0, RunOutcome::Failed,
       {"Datoteka TOCKE_ITRF2014.XYZ bi nadomestila vhodno datoteko TOCKE.XYZ!   "}},
      {"crd_velocity_output_is_the_velocity_input",
       Kind::Crd,
       [](Layout& l) {
         fs::remove(l.velocityOutput);
         fs::create_hard_link(l.velocityInput, l.velocityOutput);
       },
       How::InProcess, 0, RunOutcome::Failed,
       {"Datoteka POSTAJE_ITRF2014.VEL bi nadomestila vhodno datoteko POSTAJE.VEL!   "}},
      // Another program cuts the input short or writes it while the run reads it.
      {"input_cut_short_while_read", Kind::Xyz, none, How::InProcess, 0, RunOutcome::Failed,
       {"Datoteka TOCKE.XYZ se je med transformacijo spremenila; izhodne datoteke niso bile "
        "spremenjene!   "},
       false, [](Layout& l) { fs::resize_file(l.input, fs::file_size(l.input) / 2); }, 1000},
      // The same size and a time within the same second: only the nanoseconds tell.
      {"input_rewritten_within_its_second", Kind::Xyz, none, How::InProcess, 0,
       RunOutcome::Failed,
       {"Datoteka TOCKE.XYZ se je med transformacijo spremenila; izhodne datoteke niso bile "
        "spremenjene!   "},
       false,
       [](Layout& l) {
         const fs::file_time_type time = fs::last_write_time(l.input);
         std::string bytes = ReadBytes(l.input);
         bytes[0] = '5';
         WriteBytes(l.input, bytes);
         const bool wholeSecond = time.time_since_epoch() % std::chrono::seconds(1) ==
                                  fs::file_time_type::duration::zero();
         fs::last_write_time(l.input, wholeSecond ? time + std::chrono::nanoseconds(1)
                                                  : time - std::chrono::nanoseconds(1));
       },
       1000},
      {"input_rewritten_while_read", Kind::Xyz, none, How::InProcess, 0, RunOutcome::Failed,
       {"Datoteka TOCKE.XYZ se je med transformacijo spremenila; izhodne datoteke niso bile "
        "spremenjene!   "},
       false,
       [](Layout& l) {
         fs::last_write_time(l.input, fs::last_write_time(l.input) + std::chrono::hours(1));
       },
       1000},
      {"crd_velocities_changed_while_read", Kind::Crd,
       [](Layout&) {}, How::InProcess, 0, RunOutcome::Failed,
       {"Datoteka POSTAJE.VEL se je med transformacijo spremenila; izhodne datoteke niso bile "
        "spremenjene!   "},
       false,
       [](Layout& l) { WriteBytes(l.velocityInput, ReadBytes(l.velocityInput) + "\r\n"); }, 3},
      // Another program makes the output's name a second name of the input while the run
      // reads: the check before the outputs take their names finds it.
      {"hard_link_to_the_input_made_while_read", Kind::Xyz, none, How::InProcess, 0,
       RunOutcome::Failed,
       {"Datoteka TOCKE_ITRF2014.XYZ bi nadomestila vhodno datoteko TOCKE.XYZ!   "},
       false,
       [](Layout& l) {
         fs::remove(l.output);
         fs::create_hard_link(l.input, l.output);
       },
       1000},
      {"fifo_input",
       Kind::Xyz,
       [](Layout& l) {
         fs::remove(l.input);
         ASSERT_EQ(mkfifo(l.input.c_str(), 0644), 0);
       },
       How::InProcess, 0, RunOutcome::Refused, {notRegular}},
      {"pipe_behind_the_name",
       Kind::Xyz,
       [](Layout& l) {
         // A pipe that already holds the data, as /dev/stdin of `cat tocke.xyz | ...`.
         static int ends[2] = {-1, -1};
         ASSERT_EQ(pipe(ends), 0);
         (void)!write(ends[1], "4292609.797 1113638.982 4569215.417\r\n", 37);
         Link("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(ends[0]), l.input);
       },
       How::InProcess, 0, RunOutcome::Refused, {notRegular}},
      {"folder_input",
       Kind::Xyz,
       [](Layout& l) {
         fs::remove(l.input);
         fs::create_directory(l.input);
       },
       How::InProcess, 0, RunOutcome::Refused, {notRegular}},
      // Another run puts its set into the folder for longer than this run waits.
      {"lock_held_by_another", Kind::Xyz, none, How::LockHeld, 0, RunOutcome::Failed,
       {"Druga transformacija v isti mapi se ni končala v 0 s; izhodne datoteke niso bile "
        "spremenjene!   "}},
      {"crd_lock_held_by_another", Kind::Crd, none, How::LockHeld, 0, RunOutcome::Failed,
       {"Druga transformacija v isti mapi se ni končala v 0 s; izhodne datoteke niso bile "
        "spremenjene!   "}},
      // A folder one may write but not read cannot be opened to lock it: the run is
      // refused before it writes anything rather than run unlocked.
      {"write_only_folder", Kind::Xyz, none, How::WriteOnlyFolder, 0, RunOutcome::Failed,
       {cannotLock}},
      {"unreadable_input", Kind::Xyz, [](Layout& l) { fs::permissions(l.input, fs::perms::none); },
       How::OtherUser, 0, RunOutcome::Refused,
       {"Datoteke TOCKE.XYZ ni bilo mogoče prebrati!   "}},
      // The VEL companion is checked as the input is: no regular file, no reading.
      {"crd_folder_velocities", Kind::Crd,
       [](Layout& l) {
         fs::remove(l.velocityInput);
         fs::create_directory(l.velocityInput);
       },
       How::InProcess, 0, RunOutcome::Refused, {"Datoteka POSTAJE.VEL ni navadna datoteka!   "}},
      {"crd_fifo_velocities", Kind::Crd,
       [](Layout& l) {
         fs::remove(l.velocityInput);
         ASSERT_EQ(mkfifo(l.velocityInput.c_str(), 0644), 0);
       },
       How::InProcess, 0, RunOutcome::Refused, {"Datoteka POSTAJE.VEL ni navadna datoteka!   "}},
      {"crd_unreadable_velocities", Kind::Crd,
       [](Layout& l) { fs::permissions(l.velocityInput, fs::perms::none); }, How::OtherUser, 0,
       RunOutcome::Refused, {"Datoteke POSTAJE.VEL ni bilo mogoče prebrati!   "}},
      // A folder where the report must go, the last of the set to take its name: the set is
      // refused whole, the output before it never replaced.
      {"folder_at_the_reports_name", Kind::Xyz, folderAtTheReport, How::InProcess, 0,
       RunOutcome::Failed, {"Datoteke TOCKE_ITRF2014.rep ni bilo mogoče zapisati!   "}},
      {"crd_folder_at_the_reports_name", Kind::Crd, folderAtTheReport, How::InProcess, 0,
       RunOutcome::Failed, {"Datoteke POSTAJE_ITRF2014.rep ni bilo mogoče zapisati!   "}},
  };
}

// A host that interrupts the run from its n-th question on, as a signal would.
// It can also do something to the folder at its n-th question, as another program would.
class InterruptingHost : public RecordingHost {
 public:
  explicit InterruptingHost(int at, std::function<void()> meanwhile = {}, int meanwhileAt = 0)
      : at_(at), meanwhile_(std::move(meanwhile)), meanwhileAt_(meanwhileAt) {}
  bool Interrupted() override {
    ++questions_;
    if (meanwhile_ && questions_ == meanwhileAt_) meanwhile_();
    return at_ > 0 && questions_ >= at_;
  }

 private:
  int at_;
  std::function<void()> meanwhile_;
  int meanwhileAt_;
  int questions_ = 0;
};

class HostileEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(HostileEnvironment, LeavesTheInputAndThePreviousOutputsWhole) {
  const EnvironmentCase& c = GetParam();
  Scene scene(c.label, c.kind);
  Layout& l = scene.layout();
  c.prepare(l);
  const std::map<std::string, std::string> before = Snapshot(l.folder);
  const std::string outsideBefore = ReadBytes(l.outside);
  Session session = scene.MakeRunSession();

  // What the folder holds once another program has done its part, the run's temporary
  // files aside.
  std::map<std::string, std::string> leftMeanwhile;
  ChildRun run;
  switch (c.how) {
    case How::InProcess: {
      InterruptingHost host(
          c.interruptAt,
          [&c, &l, &leftMeanwhile] {
            if (!c.meanwhile) return;
            c.meanwhile(l);
            leftMeanwhile = Snapshot(l.folder);
            std::erase_if(leftMeanwhile,
                          [](const auto& entry) { return entry.first.ends_with(".tmp"); });
          },
          c.meanwhileAt);
      run.outcome = RunTransformation(session, host);
      run.messages = host.messages;
      run.statusHistory = host.statusHistory;
      break;
    }
    case How::FileSizeLimit:
      run = RunInChild(session, [] {
        TreatFileSizeLimitAsWriteError();  // as the programs do: EFBIG, not SIGXFSZ
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
      });
      break;
    case How::OtherUser:
      run = RunInChild(session, [] {
        if (geteuid() == 0 && seteuid(65534) != 0) _exit(3);  // nobody
      });
      break;
    case How::LockHeld: {
      FolderLock held;  // as another run putting its set in place holds it
      ASSERT_EQ(held.Acquire(l.output, {}, {}, {}), FolderLock::Result::Locked);
      InterruptingHost host(0);
      RunIo io;
      io.lockWait = std::chrono::milliseconds(0);
      run.outcome = RunTransformation(session, host, io);
      run.messages = host.messages;
      run.statusHistory = host.statusHistory;
      EXPECT_NE(std::find(run.statusHistory.begin(), run.statusHistory.end(),
                          Cp("... čakanje na drugo transformacijo ...")),
                run.statusHistory.end())
          << "the run did not say that it waits";
      break;
    }
    case How::WriteOnlyFolder: {
      const std::string folder = l.folder;
      run = RunInChild(session, [folder] {
        // Root may read any folder: the run is made as the folder's owner, nobody.
        if (geteuid() == 0 && (chown(folder.c_str(), 65534, 65534) != 0 || seteuid(65534) != 0)) {
          _exit(3);
        }
        if (chmod(folder.c_str(), 0300) != 0) _exit(3);
      });
      // The folder back as it was, so that it can be looked at.
      if (geteuid() == 0) {
        EXPECT_EQ(chown(folder.c_str(), 0, 0), 0);
      }
      EXPECT_EQ(chmod(folder.c_str(), 0755), 0);
      break;
    }
  }

  EXPECT_EQ(run.outcome, c.outcome);
  const std::map<std::string, std::string> after = Snapshot(l.folder);
  EXPECT_EQ(ReadBytes(l.outside), outsideBefore) << "a file outside the folder was written";
  for (const auto& [name, what] : after) {
    EXPECT_FALSE(name.ends_with(".tmp")) << "a temporary file is left: " << name;
  }

  if (c.outcome != RunOutcome::Completed) {
    ASSERT_EQ(run.messages.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(run.messages[i].caption, " Napaka");
      EXPECT_EQ(run.messages[i].text, Cp(c.messages[i]));
    }
    // What the other program changed stays changed.
    EXPECT_TRUE(after == (c.meanwhile ? leftMeanwhile : before)) << "the folder changed";
    if (c.stopsEarly) {
      EXPECT_LT(LargestCount(run.statusHistory), kPoints / 2) << "the run read on";
    }
    return;
  }

  // Completed: the outputs are new regular files, equal to an undisturbed run's; the
  // input, the files they linked to and everything else are as they were.
  const Reference& reference = ReferenceRun(c.kind);
  ASSERT_EQ(run.messages.size(), reference.messages.size());
  for (std::size_t i = 0; i < run.messages.size(); ++i) {
    EXPECT_EQ(run.messages[i].text, reference.messages[i].text);
  }
  std::vector<std::pair<std::string, const std::string*>> outputs = {
      {l.output, &reference.output}, {l.report, &reference.report}};
  if (c.kind == Kind::Crd) outputs.push_back({l.velocityOutput, &reference.velocityOutput});
  for (const auto& [path, bytes] : outputs) {
    const std::string name = fs::path(path).filename().string();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << name << " is no new file";
    EXPECT_TRUE(after.at(name) == *bytes) << name << " differs from an undisturbed run";
  }
  for (const auto& [name, what] : before) {
    if (name == fs::path(l.output).filename() || name == fs::path(l.report).filename() ||
        name == fs::path(l.velocityOutput).filename()) {
      continue;
    }
    ASSERT_TRUE(after.count(name)) << name << " was removed";
    EXPECT_TRUE(after.at(name) == what) << name << " was changed";
  }
  EXPECT_EQ(after.size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileEnvironment, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EnvironmentCase>& info) {
                           return info.param.label;
                         });

// ---------------------------------------------------------------------------------------
// The report a pipe run is given (--report FILE) goes where a shell's redirection would
// put it: a device or FIFO there is written to directly, never replaced (as root,
// --report /dev/null once replaced the system's /dev/null); links are followed; and a
// report that would replace the file on standard input is refused.

struct ReportTargetCase {
  std::string label;
  // Makes what stands at the report's path in `folder`; returns that path. `input` is the
  // file on standard input.
  std::function<std::string(const ScratchFolder& folder, const std::string& input)> prepare;
  RunOutcome outcome;
  std::string message;        // a refusal's (UTF-8)
  std::string reportAt = {};  // the file that must then hold the report ("" none, "fifo")
  bool rootOnly = false;  // needs mknod
  friend void PrintTo(const ReportTargetCase& c, std::ostream* os) { *os << c.label; }
};

std::vector<ReportTargetCase> ReportTargetCases() {
  const auto fifo = [](const ScratchFolder& folder, const std::string&) {
    EXPECT_EQ(mkfifo(folder.File("rep.fifo").c_str(), 0644), 0);
    return folder.File("rep.fifo");
  };
  const std::string replacesInput = "Datoteka R.REP bi nadomestila vhodno datoteko STDIN!   ";
  return {
      {"fifo", fifo, RunOutcome::Completed, "", "fifo"},
      {"link_to_a_fifo",
       [fifo](const ScratchFolder& folder, const std::string& input) {
         fs::create_symlink(fifo(folder, input), folder.File("r.rep"));
         return folder.File("r.rep");
       },
       RunOutcome::Completed, "", "fifo"},
      {"character_device",
       [](const ScratchFolder& folder, const std::string&) {
         EXPECT_EQ(mknod(folder.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         return folder.File("null");
       },
       RunOutcome::Completed, "", "", true},
      {"link_to_a_file",
       [](const ScratchFolder& folder, const std::string&) {
         fs::create_directory(folder.path() / "arhiv");
         WriteBytes(folder.File("arhiv/r.rep"), "old report\r\n");
         fs::create_symlink("arhiv/r.rep", folder.File("r.rep"));
         return folder.File("r.rep");
       },
       RunOutcome::Completed, "", "arhiv/r.rep"},
      {"the_input_itself",
       [](const ScratchFolder&, const std::string& input) { return input; },
       RunOutcome::Failed, "Datoteka TOCKE.XYZ bi nadomestila vhodno datoteko STDIN!   "},
      {"hard_link_to_the_input",
       [](const ScratchFolder& folder, const std::string& input) {
         fs::create_hard_link(input, folder.File("r.rep"));
         return folder.File("r.rep");
       },
       RunOutcome::Failed, replacesInput},
      {"link_to_the_input",
       [](const ScratchFolder& folder, const std::string& input) {
         fs::create_symlink(input, folder.File("r.rep"));
         return folder.File("r.rep");
       },
       RunOutcome::Failed, replacesInput},
  };
}

class HostileEnvironmentReportTarget : public ::testing::TestWithParam<ReportTargetCase> {};

TEST_P(HostileEnvironmentReportTarget, GoesWhereTheUserMeansAndNeverOverAnInput) {
  const ReportTargetCase& c = GetParam();
  if (c.rootOnly && geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  ScratchFolder folder("report-target-" + c.label);
  const std::string input = folder.File("tocke.xyz");
  const std::string bytes = ReadBytes(DataFile("xyz/tocke.xyz"));
  WriteBytes(input, bytes);
  const std::string reportPath = c.prepare(folder, input);
  const int fifo =
      c.reportAt == "fifo" ? open(folder.File("rep.fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
  const std::map<std::string, std::string> before = Snapshot(folder.path().string());

  const auto runStream = [&bytes](const std::string& input, const std::string& report,
                                  RecordingHost& host) {
    Session session = MakeSession("");
    ChooseInputStream(session.settings, ".xyz");
    RunIo io;
    io.input = std::fopen(input.c_str(), "rb");
    io.output = std::tmpfile();
    io.reportPath = report;
    const RunOutcome outcome = RunTransformation(session, host, io);
    std::fclose(io.input);
    std::fclose(io.output);
    return outcome;
  };
  RecordingHost host;
  const RunOutcome outcome = runStream(input, reportPath, host);
  std::string fromFifo;
  if (fifo >= 0) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fifo, buffer, sizeof buffer)) > 0) fromFifo.append(buffer, got);
    close(fifo);
  }

  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(ReadBytes(input), bytes) << "the input changed";
  const std::map<std::string, std::string> after = Snapshot(folder.path().string());
  for (const auto& [name, what] : after) {
    EXPECT_FALSE(name.ends_with(".tmp")) << "a temporary file is left: " << name;
  }
  if (fs::is_directory(folder.File("arhiv"))) {
    EXPECT_FALSE(HasTemporaryFile(folder.File("arhiv")));
  }
  if (c.outcome != RunOutcome::Completed) {
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, Cp(c.message));
    EXPECT_TRUE(after == before) << "the folder changed";
    return;
  }
  // The report a plain file would get.
  ScratchFolder plain("report-target-plain-" + c.label);
  RecordingHost plainHost;
  ASSERT_EQ(runStream(input, plain.File("r.rep"), plainHost), RunOutcome::Completed);
  const std::string report = ReadBytes(plain.File("r.rep"));
  if (c.reportAt == "fifo") {
    EXPECT_TRUE(fromFifo == report) << "the FIFO did not get the report";
  } else if (!c.reportAt.empty()) {
    EXPECT_TRUE(ReadBytes(folder.File(c.reportAt)) == report) << c.reportAt;
  }
  // Everything stands as it stood: a device, a FIFO, the links (a folder is not looked
  // into, so the file at a link's end may differ).
  EXPECT_TRUE(after == before) << "something at the report's path was replaced";
  if (c.rootOnly) {
    EXPECT_TRUE(fs::is_character_file(folder.File("null")));
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileEnvironmentReportTarget,
                         ::testing::ValuesIn(ReportTargetCases()),
                         [](const ::testing::TestParamInfo<ReportTargetCase>& info) {
                           return info.param.label;
                         });

// A replaced output keeps the permissions of the file it replaces (a rerun once reset 0600
// to 0644); a new one gets those of any new file, the umask honoured, also where a link
// stood at its name (never the link's own 0777).
TEST(HostileEnvironmentModes, AReplacedOutputKeepsItsModeANewOneTheUsual) {
  Scene scene("modes", Kind::Xyz);
  const Layout& l = scene.layout();
  ASSERT_EQ(chmod(l.output.c_str(), 0600), 0);
  ASSERT_EQ(chmod(l.report.c_str(), 0640), 0);
  Session session = scene.MakeRunSession();
  RecordingHost host;
  ASSERT_EQ(RunTransformation(session, host), RunOutcome::Completed);
  const auto mode = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  };
  EXPECT_EQ(mode(l.output), 0600u);
  EXPECT_EQ(mode(l.report), 0640u);
  EXPECT_TRUE(ReadBytes(l.output) == ReferenceRun(Kind::Xyz).output);

  fs::remove(l.output);
  fs::remove(l.report);
  Link(l.outside, l.output);
  const mode_t umaskBefore = umask(027);
  Session again = scene.MakeRunSession();
  RecordingHost againHost;
  const RunOutcome outcome = RunTransformation(again, againHost);
  umask(umaskBefore);
  ASSERT_EQ(outcome, RunOutcome::Completed);
  EXPECT_EQ(mode(l.output), 0640u);
  EXPECT_EQ(mode(l.report), 0640u);
}

// ---------------------------------------------------------------------------------------
// A signal after the last line. Until the set starts taking its names the run can still
// stop, the previous set whole; once the first output has its new name the run no longer
// asks, and puts the rest in place and ends normally: never interrupted with new files.

// A host that says "interrupted" from the moment `from` says so, once the run has shown
// its final count.
class LateSignalHost : public RecordingHost {
 public:
  explicit LateSignalHost(std::function<bool()> from) : from_(std::move(from)) {}
  bool Interrupted() override {
    const std::string last = Cp(std::to_string(kPoints) + " točk");
    const bool afterLastLine =
        std::find(statusHistory.begin(), statusHistory.end(), last) != statusHistory.end();
    return afterLastLine && from_();
  }

 private:
  std::function<bool()> from_;
};

TEST(HostileEnvironmentLateSignal, StopsBeforeTheFirstRenameAndNeverAfterIt) {
  {
    Scene scene("late-signal-before", Kind::Xyz);
    const Layout& l = scene.layout();
    const std::map<std::string, std::string> before = Snapshot(l.folder);
    Session session = scene.MakeRunSession();
    LateSignalHost host([] { return true; });
    EXPECT_EQ(RunTransformation(session, host), RunOutcome::Interrupted);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, Cp("Transformacija je bila prekinjena; izhodne datoteke "
                                        "niso bile spremenjene!   "));
    EXPECT_TRUE(Snapshot(l.folder) == before) << "the folder changed";
  }
  {
    Scene scene("late-signal-after", Kind::Xyz);
    const Layout& l = scene.layout();
    Session session = scene.MakeRunSession();
    const std::string output = l.output;
    LateSignalHost host([output] { return ReadBytes(output) != "old output\r\n"; });
    EXPECT_EQ(RunTransformation(session, host), RunOutcome::Completed);
    EXPECT_TRUE(ReadBytes(l.output) == ReferenceRun(Kind::Xyz).output);
    EXPECT_TRUE(ReadBytes(l.report) == ReferenceRun(Kind::Xyz).report);
    ASSERT_EQ(host.messages.size(), ReferenceRun(Kind::Xyz).messages.size());
    EXPECT_FALSE(HasTemporaryFile(l.folder));
  }
}

// ---------------------------------------------------------------------------------------
// Two runs at once on the same outputs. Each writes its temporary files without a lock;
// the folder's lock is held only while a set takes its names, so the set under the names
// always comes whole from one run, and a run that finds the lock held waits for it.

// A recording host that can hold its run at a status (none if empty) until released, and
// tells when it shows a status.
class GateHost : public RecordingHost {
 public:
  explicit GateHost(std::string holdAt) : holdAt_(std::move(holdAt)) {}
  void ShowStatus(std::string_view text) override {
    std::unique_lock lock(mutex_);
    RecordingHost::ShowStatus(text);
    changed_.notify_all();
    if (!holdAt_.empty() && text == holdAt_ && !released_) {
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
  }
  // Waits (at most 60 s) until the run has shown `status` `times` times, or is held.
  bool WaitFor(const std::string& status, std::ptrdiff_t times = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      return status.empty() ? held_
                            : std::count(statusHistory.begin(), statusHistory.end(), status) >=
                                  times;
    });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::string holdAt_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

const std::string& WaitingStatus() {
  static const std::string text = Cp("... čakanje na drugo transformacijo ...");
  return text;
}

TEST(HostileEnvironmentLock, ARunWaitsWhileAnotherPutsItsSetInPlace) {
  Scene scene("lock-wait", Kind::Xyz);
  const Layout& l = scene.layout();
  Session session = scene.MakeRunSession();

  FolderLock held;  // as another run holds it while its set takes its names
  ASSERT_EQ(held.Acquire(l.output, {}, {}, {}), FolderLock::Result::Locked);
  GateHost host("");
  RunOutcome outcome = RunOutcome::Refused;
  std::thread run([&] { outcome = RunTransformation(session, host); });  // waits up to 60 s
  const bool waited = host.WaitFor(WaitingStatus());
  // The whole set is written meanwhile, as temporary files; the names keep the old set.
  const bool written = HasTemporaryFile(l.folder);
  const std::string outputMeanwhile = ReadBytes(l.output);
  const std::string reportMeanwhile = ReadBytes(l.report);
  held.Release();
  run.join();

  EXPECT_TRUE(waited) << "the run did not wait for the lock";
  EXPECT_TRUE(written) << "the run waited before writing its temporary files";
  EXPECT_EQ(outputMeanwhile, "old output\r\n");
  EXPECT_EQ(reportMeanwhile, "old report\r\n");
  EXPECT_EQ(outcome, RunOutcome::Completed);
  EXPECT_TRUE(ReadBytes(l.output) == ReferenceRun(Kind::Xyz).output);
  EXPECT_TRUE(ReadBytes(l.report) == ReferenceRun(Kind::Xyz).report);
  EXPECT_FALSE(HasTemporaryFile(l.folder));
}

TEST(HostileEnvironmentLock, TwoRunsAtOnceLeaveTheWholeSetOfOne) {
  Scene scene("two-runs", Kind::Xyz);
  const Layout& l = scene.layout();
  Session first = scene.MakeRunSession();
  Session second = scene.MakeRunSession();
  second.time.year = 2023;  // another epoch: other numbers in the output and the report

  // What the second run writes on its own.
  std::string secondOutput, secondReport;
  {
    Scene alone("two-runs-alone", Kind::Xyz);
    Session session = alone.MakeRunSession();
    session.time.year = 2023;
    RecordingHost host;
    ASSERT_EQ(RunTransformation(session, host), RunOutcome::Completed);
    secondOutput = ReadBytes(alone.layout().output);
    secondReport = ReadBytes(alone.layout().report);
  }

  // The first run is held in the middle of its writing; the second runs to its end
  // meanwhile (it does not wait: nobody puts a set in place), then the first finishes.
  GateHost firstHost(Cp("1000 točk"));
  RecordingHost secondHost;
  RunOutcome firstOutcome = RunOutcome::Refused;
  std::thread firstRun([&] { firstOutcome = RunTransformation(first, firstHost); });
  const bool firstHeld = firstHost.WaitFor("");
  const RunOutcome secondOutcome = RunTransformation(second, secondHost);
  const std::string outputBetween = ReadBytes(l.output);
  const std::string reportBetween = ReadBytes(l.report);
  firstHost.Release();
  firstRun.join();

  EXPECT_TRUE(firstHeld);
  EXPECT_EQ(secondOutcome, RunOutcome::Completed);
  EXPECT_TRUE(outputBetween == secondOutput) << "the output is not the second run's";
  EXPECT_TRUE(reportBetween == secondReport) << "the report is not the second run's";
  EXPECT_EQ(firstOutcome, RunOutcome::Completed);
  EXPECT_TRUE(ReadBytes(l.output) == ReferenceRun(Kind::Xyz).output)
      << "the output is not the first run's";
  EXPECT_TRUE(ReadBytes(l.report) == ReferenceRun(Kind::Xyz).report)
      << "the report is not the first run's";
  EXPECT_EQ(Snapshot(l.folder).size(), 4u) << "input, output, report and drugo.txt";
}

// A pipe run with a report holds no lock while it reads: a run that waits for more of
// standard input keeps no other run of the report's folder waiting.
TEST(HostileEnvironmentLock, APipeRunHoldsNoLockWhileItReads) {
  Scene scene("pipe-lock", Kind::Xyz);
  const Layout& l = scene.layout();
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  Session session = MakeSession("");
  ChooseInputStream(session.settings, ".xyz");
  RunIo io;
  io.input = fdopen(ends[0], "rb");
  io.output = std::tmpfile();
  io.reportPath = l.report;
  GateHost host("");
  RunOutcome outcome = RunOutcome::Refused;
  std::thread run([&] { outcome = RunTransformation(session, host, io); });
  // The second "... preverjanje ..." comes once the file names are formed: the run then
  // reads standard input, which holds nothing yet.
  const bool reading = host.WaitFor(Cp("... preverjanje ..."), 2);
  FolderLock probe;
  const FolderLock::Result result = probe.Acquire(l.report, {}, {}, {});
  probe.Release();
  const std::string point = "4292609.797 1113638.982 4569215.417\n";  // Ljubljana
  EXPECT_EQ(write(ends[1], point.data(), point.size()), static_cast<ssize_t>(point.size()));
  close(ends[1]);  // the end of standard input
  run.join();
  std::fclose(io.input);
  std::fclose(io.output);

  EXPECT_TRUE(reading);
  EXPECT_EQ(result, FolderLock::Result::Locked) << "the pipe run holds the folder's lock";
  EXPECT_EQ(outcome, RunOutcome::Completed);
  EXPECT_NE(ReadBytes(l.report), "old report\r\n");
}

// A pipe run's report takes its name under the lock of the report's folder, not of the
// folder the program runs in: while a file run holds that folder to put its set in place,
// the report waits (here not at all: it gives up), so the folder never holds a mix.
TEST(HostileEnvironmentLock, APipeRunsReportWaitsForTheReportsFolder) {
  Scene scene("pipe-report-lock", Kind::Xyz);
  const Layout& l = scene.layout();
  const std::map<std::string, std::string> before = Snapshot(l.folder);
  Session session = MakeSession("");
  ChooseInputStream(session.settings, ".xyz");
  RunIo io;
  io.input = StreamOf(ReadBytes(DataFile("xyz/tocke.xyz")));
  io.output = std::tmpfile();
  ASSERT_TRUE(io.input != nullptr && io.output != nullptr);
  io.reportPath = l.report;
  io.lockWait = std::chrono::milliseconds(0);

  FolderLock held;  // as a file run of the folder holds it while its set takes its names
  ASSERT_EQ(held.Acquire(l.report, {}, {}, {}), FolderLock::Result::Locked);
  InterruptingHost host(0);
  const RunOutcome outcome = RunTransformation(session, host, io);
  held.Release();
  std::fclose(io.input);
  std::fclose(io.output);

  EXPECT_EQ(outcome, RunOutcome::Failed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            Cp("Druga transformacija v isti mapi se ni končala v 0 s; izhodne datoteke niso "
               "bile spremenjene!   "));
  EXPECT_TRUE(Snapshot(l.folder) == before) << "the report took its name in a held folder";
}

// ---------------------------------------------------------------------------------------
// A name that no rename may replace, found before the set takes its names: a file marked
// immutable (chattr +i; root on a file system that keeps the mark). The whole set stays
// as it was.

// Sets or clears the immutable mark of `path`; false where the file system has none.
bool MarkImmutable(const std::string& path, bool immutable) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

TEST(HostileEnvironmentSet, AnImmutableReportKeepsTheWholeOldSet) {
  for (const Kind kind : {Kind::Xyz, Kind::Crd}) {
    Scene scene(kind == Kind::Xyz ? "immutable-xyz" : "immutable-crd", kind);
    const Layout& l = scene.layout();
    if (!MarkImmutable(l.report, true)) GTEST_SKIP() << "no immutable files here (root only)";
    const std::map<std::string, std::string> before = Snapshot(l.folder);
    Session session = scene.MakeRunSession();
    RecordingHost host;
    const RunOutcome outcome = RunTransformation(session, host);
    const std::map<std::string, std::string> after = Snapshot(l.folder);
    MarkImmutable(l.report, false);

    EXPECT_EQ(outcome, RunOutcome::Failed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              Cp(kind == Kind::Xyz ? "Datoteke TOCKE_ITRF2014.rep ni bilo mogoče zapisati!   "
                                   : "Datoteke POSTAJE_ITRF2014.rep ni bilo mogoče zapisati!   "));
    EXPECT_TRUE(after == before) << "the folder changed";
  }
}

// ---------------------------------------------------------------------------------------
// The output folder renamed while the run reads (`mv izhod izhod2` during `-o izhod`): the
// run works through the folder it opened, so its set lands whole there, and nothing is
// left behind or put under the old name.

TEST(HostileEnvironmentMovedFolder, TheSetLandsInTheFolderTheRunOpened) {
  Scene scene("moved-folder", Kind::Xyz);
  const Layout& l = scene.layout();
  ScratchFolder parent("moved-folder-parent");
  const std::string folder = parent.File("izhod");
  const std::string moved = parent.File("izhod2");
  fs::create_directory(folder);
  WriteBytes(folder + "/tocke_ITRF2014.xyz", "old output\r\n");
  Session session = scene.MakeRunSession();
  RunIo io;
  io.outputFolder = folder;
  InterruptingHost host(0, [&] { fs::rename(folder, moved); }, 1000);
  const RunOutcome outcome = RunTransformation(session, host, io);

  EXPECT_EQ(outcome, RunOutcome::Completed);
  EXPECT_FALSE(fs::exists(folder)) << "something was put under the old name";
  const std::map<std::string, std::string> after = Snapshot(moved);
  ASSERT_EQ(after.size(), 2u) << "not the set alone (a temporary file left?)";
  EXPECT_TRUE(after.at("tocke_ITRF2014.xyz") == ReferenceRun(Kind::Xyz).output);
  EXPECT_TRUE(after.at("tocke_ITRF2014.rep").starts_with("Transformacija koordinat"));
  EXPECT_EQ(ReadBytes(l.output), "old output\r\n") << "the output beside the input changed";
}

// ---------------------------------------------------------------------------------------
// Memory that runs out (a line of tens of megabytes under a limit of the address space) is
// an error like any other: its message, nothing put in place, no temporary file, in a file
// run and in a pipe run with its report; never an uncaught exception.

constexpr std::size_t kLongLine = 48u << 20;

// A limit of the address space `room` above what the process uses now.
void LimitMemory(std::size_t room) {
  const std::string statm = ReadBytes("/proc/self/statm");
  const std::size_t pages = statm.empty() ? 0 : std::stoull(statm);
  const rlim_t limit = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room;
  const rlimit memory{limit, limit};
  if (setrlimit(RLIMIT_AS, &memory) != 0) _exit(3);
}

const std::string kNoMemory =
    "Za transformacijo ni bilo dovolj pomnilnika; izhodne datoteke niso bile spremenjene!   ";

TEST(HostileEnvironmentMemory, ALongLineBeyondTheMemoryFailsTheRun) {
  for (const bool stream : {false, true}) {
    Scene scene(stream ? "memory-pipe" : "memory-file", Kind::Xyz);
    const Layout& l = scene.layout();
    WriteBytes(l.input, "4292609.797 1113638.982 4569215.417\r\n" + std::string(kLongLine, '7') +
                            "\r\n");
    const std::map<std::string, std::string> before = Snapshot(l.folder);
    Session session = scene.MakeRunSession();
    RunIo io;
    if (stream) {
      ChooseInputStream(session.settings, ".xyz");
      io.input = std::fopen(l.input.c_str(), "rb");
      io.output = std::tmpfile();
      io.reportPath = l.report;
    }
    const ChildRun run = RunInChild(session, [] { LimitMemory(16u << 20); }, io);
    if (stream) {
      std::fclose(io.input);
      std::fclose(io.output);
    }

    EXPECT_EQ(run.outcome, RunOutcome::Failed) << (stream ? "pipe" : "file");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text, Cp(kNoMemory));
    EXPECT_TRUE(Snapshot(l.folder) == before) << "the folder changed";
  }
}

// ---------------------------------------------------------------------------------------
// The command line: a signal ends the run cleanly with 128 + the signal. The run is caught
// while it waits for the folder's lock, which this test holds, so the moment is certain.

// Runs koravin-cli with `arguments` in a child whose standard output and error go to
// files of `logs`; `prepare` runs in the child then, before the program starts.
pid_t StartCli(const ScratchFolder& logs, const std::vector<std::string>& arguments,
               const std::function<void()>& prepare = {}) {
  const std::string cli = CliProgram().string();
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(logs.File("err.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = open(logs.File("out.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    dup2(out, 1);
    if (prepare) prepare();
    std::vector<char*> argv{const_cast<char*>("koravin-cli")};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(cli.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

// Waits (at most 60 s) until the file at `path` holds `text`.
bool WaitForText(const std::string& path, const std::string& text) {
  for (int i = 0; i < 6000; ++i) {
    if (ReadBytes(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

constexpr std::string_view kWaitingLine = "... čakanje na drugo transformacijo ...\n";

struct SignalCase {
  const char* name;
  int signal;
  bool batch;  // a second INPUT, in a folder nobody holds, follows: it is never started
  friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class HostileEnvironmentSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HostileEnvironmentSignal, EndsTheCommandLineRunCleanly) {
  const int signal = GetParam().signal;
  const std::string name = GetParam().name;
  if (!fs::exists(CliProgram())) GTEST_SKIP() << "koravin-cli is not built at " << CliProgram();
  Scene scene("signal-" + name, Kind::Xyz);
  const Layout& l = scene.layout();
  const std::map<std::string, std::string> before = Snapshot(l.folder);
  ScratchFolder logs("signal-logs-" + name);
  ScratchFolder next("signal-next-" + name);
  const std::string nextInput = next.File("b.xyz");
  WriteBytes(nextInput, "4292609.797 1113638.982 4569215.417\r\n");
  std::vector<std::string> arguments = {"--date", "2021-07-01", l.input};
  if (GetParam().batch) arguments.push_back(nextInput);

  FolderLock held;  // as another run would hold it
  ASSERT_EQ(held.Acquire(l.output, {}, {}, {}), FolderLock::Result::Locked);
  const pid_t child = StartCli(logs, arguments);
  // Standard error is no terminal, and still the run says that it waits.
  const bool waiting = WaitForText(logs.File("err.log"), std::string(kWaitingLine));
  kill(child, signal);
  int status = 0;
  waitpid(child, &status, 0);
  held.Release();

  EXPECT_TRUE(waiting) << "koravin-cli never said that it waits for the lock";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  // Said once: a further INPUT started after the signal would say it again. In a batch
  // every line begins with the input it is about.
  const std::string prefix = GetParam().batch ? l.input + ": " : "";
  EXPECT_EQ(ReadBytes(logs.File("err.log")),
            prefix + std::string(kWaitingLine) + prefix +
                "Napaka: Transformacija je bila prekinjena; izhodne datoteke niso bile "
                "spremenjene!\n");
  EXPECT_TRUE(Snapshot(l.folder) == before) << "the folder changed";
  EXPECT_EQ(Snapshot(next.path().string()).size(), 1u) << "the next INPUT was run";
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileEnvironmentSignal,
                         ::testing::Values(SignalCase{"INT", SIGINT, false},
                                           SignalCase{"TERM", SIGTERM, false},
                                           SignalCase{"HUP", SIGHUP, false},
                                           SignalCase{"TERM_InABatch", SIGTERM, true}),
                         ByCaseName());

// --wait: a run gives up when another holds the folder for longer, with an error.
TEST(HostileEnvironmentLock, TheCommandLineGivesUpAfterItsWait) {
  if (!fs::exists(CliProgram())) GTEST_SKIP() << "koravin-cli is not built at " << CliProgram();
  Scene scene("cli-wait", Kind::Xyz);
  const Layout& l = scene.layout();
  const std::map<std::string, std::string> before = Snapshot(l.folder);
  ScratchFolder logs("cli-wait-logs");

  FolderLock held;
  ASSERT_EQ(held.Acquire(l.output, {}, {}, {}), FolderLock::Result::Locked);
  const pid_t child = StartCli(logs, {"--date", "2021-07-01", "--wait", "0", l.input});
  int status = 0;
  waitpid(child, &status, 0);
  held.Release();

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(logs.File("err.log")),
            std::string(kWaitingLine) +
                "Napaka: Druga transformacija v isti mapi se ni končala v 0 s; izhodne datoteke "
                "niso bile spremenjene!\n");
  EXPECT_EQ(ReadBytes(logs.File("out.log")), "");
  EXPECT_TRUE(Snapshot(l.folder) == before) << "the folder changed";
}

// A file-size limit (ulimit -f) fails the write: the run says it could not write, exit 1,
// no temporary file left (not SIGXFSZ, exit 153).
TEST(HostileEnvironmentLimits, AFileSizeLimitFailsTheCommandLineRun) {
  if (!fs::exists(CliProgram())) GTEST_SKIP() << "koravin-cli is not built at " << CliProgram();
  Scene scene("cli-file-size", Kind::Xyz);
  const Layout& l = scene.layout();
  const std::map<std::string, std::string> before = Snapshot(l.folder);
  ScratchFolder logs("cli-file-size-logs");
  const pid_t child = StartCli(logs, {"--date", "2021-07-01", l.input}, [] {
    const rlimit limit{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  int status = 0;
  waitpid(child, &status, 0);

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(logs.File("err.log")),
            "Napaka: Datoteke TOCKE_ITRF2014.XYZ ni bilo mogoče zapisati!\n");
  EXPECT_EQ(ReadBytes(logs.File("out.log")), "");
  EXPECT_TRUE(Snapshot(l.folder) == before) << "the folder changed";
}

// A pipe run that waits for standard input hears a signal as a file run does: 128 + the
// signal and the interrupted message, in its check pass as in its main pass. The signal
// is sent once the run waits in read(0) on an empty pipe, so the moment is certain.

// True while `pid` waits in read(0) (/proc/<pid>/syscall: the call's number, then its
// first argument).
bool WaitsToReadStandardInput(pid_t pid) {
  const std::string call = ReadBytes("/proc/" + std::to_string(pid) + "/syscall");
  return call.starts_with(std::to_string(SYS_read) + " 0x0 ");
}

struct PipeSignalCase {
  std::string label;
  int signal;
  std::string written;  // what stands in the pipe before the run; the pipe stays open
};

class HostileEnvironmentPipeSignal : public ::testing::TestWithParam<PipeSignalCase> {};

TEST_P(HostileEnvironmentPipeSignal, EndsThePipeRunAsInterrupted) {
  const PipeSignalCase& c = GetParam();
  if (!fs::exists(CliProgram())) GTEST_SKIP() << "koravin-cli is not built at " << CliProgram();
  if (ReadBytes("/proc/self/syscall").empty()) GTEST_SKIP() << "no /proc/<pid>/syscall here";
  ScratchFolder logs("pipe-signal-" + c.label);
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], c.written.data(), c.written.size()),
            static_cast<ssize_t>(c.written.size()));
  const int readEnd = ends[0];
  const pid_t child = StartCli(logs, {"--date", "2021-07-01", "-"}, [readEnd] {
    dup2(readEnd, 0);
  });
  bool waiting = false;
  for (int i = 0; i < 6000 && !waiting; ++i) {
    int unread = -1;
    waiting = ioctl(ends[0], FIONREAD, &unread) == 0 && unread == 0 &&
              WaitsToReadStandardInput(child);
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, c.signal);
  int status = 0;
  waitpid(child, &status, 0);
  close(ends[0]);
  close(ends[1]);

  EXPECT_TRUE(waiting) << "koravin-cli never waited for standard input";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
  EXPECT_EQ(ReadBytes(logs.File("err.log")),
            "Napaka: Transformacija je bila prekinjena; izhodne datoteke niso bile spremenjene!\n");
  EXPECT_EQ(ReadBytes(logs.File("out.log")), "");
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileEnvironmentPipeSignal,
    ::testing::Values(PipeSignalCase{"check_pass_INT", SIGINT, ""},
                      PipeSignalCase{"check_pass_TERM", SIGTERM, ""},
                      PipeSignalCase{"check_pass_HUP", SIGHUP, ""},
                      // Integer coordinates: the check pass reads on for a decimal mark.
                      PipeSignalCase{"check_pass_undecided", SIGTERM, "4292609 1113638 4569215\n"},
                      PipeSignalCase{"main_pass", SIGTERM,
                                     "4292609.797 1113638.982 4569215.417\n"}),
    [](const ::testing::TestParamInfo<PipeSignalCase>& info) { return info.param.label; });

// A pipe whose reader has gone (`| head -1`): the run ends as SIGPIPE ends a program of a
// pipeline, quietly with 141, and the report it was given is not put in place (no
// temporary file left). Small: the one write at the end fails; large: a write on the way.
class HostileEnvironmentClosedPipe : public ::testing::TestWithParam<bool> {};

TEST_P(HostileEnvironmentClosedPipe, EndsQuietlyWith141AndNoReport) {
  const bool large = GetParam();
  if (!fs::exists(CliProgram())) GTEST_SKIP() << "koravin-cli is not built at " << CliProgram();
  Scene scene(large ? "closed-pipe-large" : "closed-pipe-small", Kind::Xyz);
  const Layout& l = scene.layout();
  if (!large) WriteBytes(l.input, ReadBytes(DataFile("xyz/tocke.xyz")));
  const std::map<std::string, std::string> before = Snapshot(l.folder);
  ScratchFolder logs(large ? "closed-pipe-large-logs" : "closed-pipe-small-logs");
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // no reader, from the start
  const int writeEnd = ends[1];
  const std::string input = l.input;
  const pid_t child = StartCli(logs, {"--date", "2021-07-01", "--report", l.report, "-"},
                               [writeEnd, input] {
                                 signal(SIGPIPE, SIG_DFL);
                                 dup2(writeEnd, 1);
                                 const int in = open(input.c_str(), O_RDONLY);
                                 dup2(in, 0);
                               });
  close(writeEnd);
  int status = 0;
  waitpid(child, &status, 0);

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 141);
  EXPECT_EQ(ReadBytes(logs.File("err.log")), "");
  EXPECT_TRUE(Snapshot(l.folder) == before) << "the folder changed";
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileEnvironmentClosedPipe, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "large" : "small");
                         });

// An empty date or time is malformed like any other: an argument error, nothing run.
TEST(HostileEnvironmentArguments, EmptyDateAndTimeAreArgumentErrors) {
  const fs::path cli = CliProgram();
  if (!fs::exists(cli)) GTEST_SKIP() << "koravin-cli is not built at " << cli;
  Scene scene("empty-arguments", Kind::Xyz);
  const std::map<std::string, std::string> before = Snapshot(scene.layout().folder);
  for (const std::string option : {"--date", "--time"}) {
    const std::string command = Quoted(cli.string()) + " " + option + " '' " +
                                Quoted(scene.layout().input) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << option;
  }
  EXPECT_TRUE(Snapshot(scene.layout().folder) == before);
}

// ---------------------------------------------------------------------------------------
// Memory that runs out in the command line: exit 1 with the message, a file run and a pipe
// run alike.

TEST(HostileEnvironmentMemory, TheCommandLineEndsWithItsMessage) {
  if (!fs::exists(CliProgram())) GTEST_SKIP() << "koravin-cli is not built at " << CliProgram();
  for (const bool stream : {false, true}) {
    const std::string label = stream ? "cli-memory-pipe" : "cli-memory-file";
    Scene scene(label, Kind::Xyz);
    const Layout& l = scene.layout();
    WriteBytes(l.input, "4292609.797 1113638.982 4569215.417\r\n" + std::string(kLongLine, '7') +
                            "\r\n");
    const std::map<std::string, std::string> before = Snapshot(l.folder);
    ScratchFolder logs(label + "-logs");
    std::vector<std::string> arguments = {"--date", "2021-07-01", "-q", l.input};
    if (stream) arguments = {"--date", "2021-07-01", "--report", l.report, "-"};
    const std::string input = l.input;
    const pid_t child = StartCli(logs, arguments, [stream, input] {
      if (stream) dup2(open(input.c_str(), O_RDONLY), 0);
      const rlimit memory{kLongLine + (32u << 20), kLongLine + (32u << 20)};
      setrlimit(RLIMIT_AS, &memory);
    });
    int status = 0;
    waitpid(child, &status, 0);

    ASSERT_TRUE(WIFEXITED(status)) << label << " ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << label;
    EXPECT_EQ(ReadBytes(logs.File("err.log")),
              "Napaka: Za transformacijo ni bilo dovolj pomnilnika; izhodne datoteke niso bile "
              "spremenjene!\n")
        << label;
    EXPECT_TRUE(Snapshot(l.folder) == before) << label << ": the folder changed";
  }
}

// ---------------------------------------------------------------------------------------
// Command lines refused before anything is read (exit 2, one line), as a shell gives them:
// a pipe whose standard output is the file it reads or the report's file, and an input
// that is a link to another input's output not yet made. The input stays as it was, and no
// report is written; beside them, the lines that look alike and run.

struct ShellCase {
  std::string label;
  std::string command;  // run by sh in a folder holding tocke.xyz; $K runs koravin-cli
  int exit;
  std::string error;  // standard error (after "koravin-cli: "), or "" when the run goes
};

class HostileEnvironmentShell : public ::testing::TestWithParam<ShellCase> {};

TEST_P(HostileEnvironmentShell, RefusesAPipeOntoItsOwnFilesBeforeReading) {
  const ShellCase& c = GetParam();
  if (!fs::exists(CliProgram())) GTEST_SKIP() << "koravin-cli is not built at " << CliProgram();
  ScratchFolder folder("shell-" + c.label);
  const std::string input = ReadBytes(DataFile("xyz/tocke.xyz"));
  WriteBytes(folder.File("tocke.xyz"), input);
  // $K records its own exit status, also at the head of a pipeline.
  const std::string command =
      "cd " + Quoted(folder.path().string()) + " && K() { " + Quoted(CliProgram().string()) +
      " -q --date 2021-07-01 \"$@\"; echo $? >status; } && { " + c.command + "; } 2>err.log";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  EXPECT_EQ(ReadBytes(folder.File("status")), std::to_string(c.exit) + "\n");
  EXPECT_TRUE(ReadBytes(folder.File("tocke.xyz")) == input) << "the input changed";
  if (c.exit == 2) {
    EXPECT_EQ(ReadBytes(folder.File("err.log")),
              "koravin-cli: " + c.error + "\nTry 'koravin-cli --help'\n");
    for (const auto& [name, what] : Snapshot(folder.path().string())) {
      EXPECT_FALSE(name.ends_with(".rep") || name.ends_with(".tmp")) << name << " was written";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileEnvironmentShell,
    ::testing::Values(
        ShellCase{"report_is_standard_outputs_file", "K --report o.xyz - <tocke.xyz >o.xyz", 2,
                  "--report o.xyz is where standard output goes; the report needs a file of "
                  "its own"},
        ShellCase{"report_is_dev_stdout", "K --report /dev/stdout - <tocke.xyz >o.xyz", 2,
                  "--report /dev/stdout is where standard output goes; the report needs a "
                  "file of its own"},
        ShellCase{"report_is_dev_stdout_a_pipe",
                  "K --report /dev/stdout - <tocke.xyz | cat >o.xyz", 2,
                  "--report /dev/stdout is where standard output goes; the report needs a "
                  "file of its own"},
        ShellCase{"report_beside_standard_output", "K --report r.rep - <tocke.xyz >o.xyz", 0,
                  ""},
        // /dev/null takes any number of writers.
        ShellCase{"report_and_standard_output_to_null",
                  "K --report /dev/null - <tocke.xyz >/dev/null", 0, ""},
        ShellCase{"output_onto_the_input", "K - <tocke.xyz 1<>tocke.xyz", 2,
                  "standard output is the file on standard input; write the points to another "
                  "file"},
        ShellCase{"output_appended_to_the_input", "K - <tocke.xyz >>tocke.xyz", 2,
                  "standard output is the file on standard input; write the points to another "
                  "file"},
        // The link leads nowhere until the first input's run makes its output.
        ShellCase{"dangling_link_to_another_inputs_output",
                  "ln -s tocke_ITRF2014.xyz l.xyz && K tocke.xyz l.xyz", 2,
                  "tocke.xyz would write tocke_ITRF2014.xyz, which is the INPUT l.xyz"},
        ShellCase{"dangling_link_through_a_link",
                  "ln -s tocke_ITRF2014.xyz m.xyz && ln -s m.xyz l.xyz && K l.xyz tocke.xyz", 2,
                  "tocke.xyz would write tocke_ITRF2014.xyz, which is the INPUT l.xyz"}),
    [](const ::testing::TestParamInfo<ShellCase>& info) { return info.param.label; });

}  // namespace
}  // namespace koravin::testing
#endif  // !_WIN32
