#include "platform/file_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/recording_host.h"

namespace koravin {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Names as a user gives them: Slovenian letters, blanks, letters outside Windows-1250.
const std::vector<std::string> kNames = {"točke Škofja Loka.xyz", "ČŠŽ čšž ĆĐ.CRD",
                                         "a  b.csv", "Łódź Ελλάδα 日本.txt", "plain.asc"};

TEST(FilePath, Utf8TextAndPathBothWays) {
  for (const std::string& name : kNames) {
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(name)), name);
  }
  EXPECT_EQ(Utf8FromPath(fs::path()), "");
#ifdef _WIN32
  // The path holds the letters themselves, not their bytes in a code page.
  EXPECT_EQ(PathFromUtf8("točke Š.xyz").native(), L"to\u010Dke \u0160.xyz");
  EXPECT_EQ(WideFromUtf8("\xff" "a"), L"\uFFFD" L"a");
  EXPECT_EQ(Utf8FromWide(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
#endif
}

// A file made by such a path is found under the same name, by the system's listing too.
TEST(FilePath, FilesAreCreatedAndListedUnderTheirOwnNames) {
  ScratchFolder folder("file-path");
  for (const std::string& name : kNames) {
    const fs::path path = folder.path() / PathFromUtf8(name);
    std::ofstream(path, std::ios::binary) << "x";
    EXPECT_TRUE(fs::is_regular_file(path)) << name;
  }
  std::vector<std::string> listed;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
    listed.push_back(Utf8FromPath(entry.path().filename()));
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected = kNames;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace koravin
