#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/recording_host.h"

namespace koravin {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// The files of a folder by name and content ("<folder>" for a folder).
std::map<std::string, std::string> Contents(const ScratchFolder& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    contents[entry.path().filename().string()] =
        entry.is_directory() ? "<folder>" : ReadBytes(entry.path().string());
  }
  return contents;
}

// A set of three new files, two of which replace old ones and one takes a new name, put in
// place together: all of it or, when one of them cannot take its name, none of it.
struct SetCase {
  std::string label;
  // What happens to the folder once the files are finished, before the set is committed;
  // `files` are the three, in order.
  std::function<void(const ScratchFolder&, std::vector<SafeFile>& files)> meanwhile;
  int failing = -1;  // the file that cannot take its name; -1: the set stands
};

class SafeFileSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(SafeFileSet, StandsWholeOrLeavesTheOldSetWhole) {
  const SetCase& c = GetParam();
  ScratchFolder folder("safe-file-set-" + c.label);
  const std::vector<std::string> names = {"a.txt", "b.rep", "c.txt"};
  WriteBytes(folder.File("a.txt"), "old a");
  WriteBytes(folder.File("b.rep"), "old b");
  std::vector<SafeFile> files(3);
  for (std::size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(files[i].Create(folder.File(names[i])));
    const std::string text = "new " + names[i];
    ASSERT_TRUE(files[i].Write(text.data(), text.size()));
    ASSERT_TRUE(files[i].Finish());
  }
  c.meanwhile(folder, files);
  std::map<std::string, std::string> old = Contents(folder);
  std::erase_if(old, [](const auto& entry) { return entry.first.ends_with(".tmp"); });

  SafeFile* set[] = {&files[0], &files[1], &files[2]};
  const bool committed = SafeFile::CommitTogether(set, 3);

  const std::map<std::string, std::string> after = Contents(folder);
  if (c.failing < 0) {
    ASSERT_TRUE(committed);
    EXPECT_EQ(after, (std::map<std::string, std::string>{
                         {"a.txt", "new a.txt"}, {"b.rep", "new b.rep"}, {"c.txt", "new c.txt"}}));
    return;
  }
  ASSERT_FALSE(committed);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(files[i].Failed(), i == c.failing) << names[i];
  EXPECT_EQ(after, old) << "the old set is not whole, or a temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Platform, SafeFileSet,
    ::testing::Values(
        SetCase{"undisturbed", [](const ScratchFolder&, std::vector<SafeFile>&) {}},
        // Found before the first rename.
        SetCase{"folder_at_the_last_name",
                [](const ScratchFolder& folder, std::vector<SafeFile>&) {
                  fs::create_directory(folder.File("c.txt"));
                },
                2},
        // Not foreseeable: another program removed the last file's temporary file. The
        // two put in place before it are taken back.
        SetCase{"last_rename_fails",
                [](const ScratchFolder&, std::vector<SafeFile>& files) {
                  fs::remove(files[2].TemporaryPath());
                },
                2},
        SetCase{"middle_rename_fails",
                [](const ScratchFolder&, std::vector<SafeFile>& files) {
                  fs::remove(files[1].TemporaryPath());
                },
                1}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return info.param.label; });

// The folder part of a path is what stands before its last separator; on Windows the
// backslash separates as well, on POSIX it is part of a name.
TEST(FolderOf, IsThePathUpToItsLastSeparator) {
  struct Case {
    std::string path;
    std::string folder;
  };
  std::vector<Case> cases = {{"a.txt", "."}, {"/a.txt", "/"}, {"d/e/a.txt", "d/e"}};
#ifdef _WIN32
  cases.push_back({"d\\e/a.txt", "d\\e"});
  cases.push_back({"d/e\\a.txt", "d/e"});
#else
  cases.push_back({"d/e\\a.txt", "d"});
#endif
  for (const Case& c : cases) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

// Two paths have one key exactly when a file put in place at one replaces the file at the
// other: one name in one folder, however the folder is reached; the letter case tells names
// apart on POSIX only, as the file systems do.
TEST(FileNameKey, IsOneForEveryPathOfOnePlace) {
  ScratchFolder folder("file-name-key");
  fs::create_directory(folder.File("sub"));
#ifdef _WIN32
  constexpr bool kLetterCaseCounts = false;
#else
  constexpr bool kLetterCaseCounts = true;
#endif
  struct Case {
    std::string path;
    bool same;
  };
  const std::string key = FileNameKey(folder.File("a.txt"));
  const Case cases[] = {
      {folder.File("sub") + "/../a.txt", true},  // the same folder by another way
      {folder.File("A.TXT"), !kLetterCaseCounts},
      {folder.File("b.txt"), false},
      {folder.File("sub") + "/a.txt", false},
      {folder.File("missing") + "/a.txt", false},  // no folder to look at: the path itself
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameKey(c.path) == key, c.same) << c.path;
}

#ifndef _WIN32  // a folder held open on Windows cannot be moved at all
// A folder opened once keeps the files made in it, wherever it is moved meanwhile.
TEST(SafeFileFolder, FilesFollowTheFolderThatWasOpened) {
  ScratchFolder parent("safe-file-folder");
  const std::string path = parent.File("izhod");
  const std::string moved = parent.File("izhod2");
  fs::create_directory(path);
  WriteBytes(path + "/out.txt", "old");
  Folder folder;
  ASSERT_EQ(folder.Open(path), Folder::OpenResult::Opened);
  SafeFile kept;
  SafeFile dropped;
  ASSERT_TRUE(kept.Create(folder, path + "/out.txt"));
  ASSERT_TRUE(dropped.Create(folder, path + "/other.txt"));
  ASSERT_TRUE(kept.Write("new", 3));
  fs::rename(path, moved);
  fs::create_directory(path);  // a new folder under the old name is another folder

  dropped.Discard();
  ASSERT_TRUE(kept.Commit());
  FolderLock lock;
  EXPECT_EQ(lock.Acquire(folder, {}, {}, {}), FolderLock::Result::Locked);

  EXPECT_EQ(ReadBytes(moved + "/out.txt"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(moved), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(path)) << "a file went to the new folder of the old name";
}
#endif

}  // namespace
}  // namespace koravin
