// The resources of koravin.exe (linked into this program too): the icon, the strings, the
// version and the manifest.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialog/controls.h"
#include "platform/file_path.h"
#include "platform/windows_api.h"

namespace koravin::win {
namespace {

// A null name gives the module of the running executable, so every lookup reads the resources
// linked into this test program.
HMODULE Module() { return ::GetModuleHandleW(nullptr); }

// `type`: RT_GROUP_ICON 14, RT_VERSION 16, RT_MANIFEST 24.
std::string_view Resource(LPCWSTR type, int id) {
  // The view points straight into the loaded module, so nothing is copied or freed. A resource
  // that is not found gives an empty view, which callers must rule out before they index into it.
  HRSRC found = ::FindResourceW(Module(), MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  const void* data = ::LockResource(::LoadResource(Module(), found));
  return {static_cast<const char*>(data), ::SizeofResource(Module(), found)};
}

TEST(Resources, TheIconHoldsEverySizeFrom16To256In32Bits) {
  const std::string_view group = Resource(MAKEINTRESOURCEW(14), dialog::kIdIcon);
  ASSERT_GE(group.size(), 6u);
  // Reads a 16-bit little-endian number. The cast through unsigned char keeps a byte of 0x80 or
  // more from being sign-extended into the upper bits.
  const auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(group[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(group[at + 1])) << 8;
  };
  const unsigned count = word(4);
  // The group is a 6-byte header, with the image count at offset 4, followed by 14 bytes for each
  // image: five images make 6 + 14 * 5 = 76 bytes. Checking this first keeps the loop within the
  // data.
  ASSERT_EQ(group.size(), 6u + 14u * count);
  std::set<int> sizes;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 14 * i;
    const int width = static_cast<unsigned char>(group[entry]);
    // The width is stored in one byte, which cannot hold 256, so the format writes 0 for it.
    sizes.insert(width == 0 ? 256 : width);
    EXPECT_EQ(word(entry + 6), 32u) << "bits per pixel of entry " << i;
  }
  for (const int size : {16, 32, 48, 128, 256}) EXPECT_EQ(sizes.count(size), 1u) << size;
  for (const int size : {16, 32, 256}) {
    EXPECT_NE(::LoadImageW(Module(), MAKEINTRESOURCEW(dialog::kIdIcon), IMAGE_ICON, size, size, 0),
              nullptr)
        << size;
  }
}

TEST(Resources, StringTable) {
  wchar_t text[128] = {};
  // The result is the number of characters copied, 0 for a missing string. The assertion stops the
  // test there.
  ASSERT_GT(::LoadStringW(Module(), dialog::kIdAboutMenuText, text, 128), 0);
  EXPECT_EQ(Utf8FromWide(text), "&O programu KORAVIN ...");
  ASSERT_GT(::LoadStringW(Module(), dialog::kIdSocketsFailed, text, 128), 0);
  EXPECT_EQ(Utf8FromWide(text), "Windows sockets initialization failed.");
}

TEST(Resources, VersionNamesTheProgram) {
  const std::string_view data = Resource(MAKEINTRESOURCEW(16), 1);
  ASSERT_FALSE(data.empty());
  std::string copy(data);  // VerQueryValue wants writable memory of its own
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root block gives the fixed version numbers. The returned pointer leads into `copy`, which
  // must therefore outlive every use of it.
  ASSERT_TRUE(::VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);  // .0.1
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  for (const auto& [key, value] :
       {std::pair{L"InternalName", "KORAVIN"}, std::pair{L"ProductName", "KORAVIN"},
        std::pair{L"FileVersion", "1.0.0.1"}, std::pair{L"OriginalFilename", "koravin.exe"}}) {
    wchar_t* text = nullptr;
    // The eight hex digits are the language and the code page. They must name the block exactly as
    // the resource does, or the query fails.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\042404b0\\") + key;
    ASSERT_TRUE(::VerQueryValueW(copy.data(), path.c_str(), reinterpret_cast<void**>(&text),
                                 &length))
        << value;
    EXPECT_EQ(Utf8FromWide(text), value);
  }
}

TEST(Resources, TheManifestAsksForTheUsersRightsDpiAwarenessAndCommonControls6) {
  // The searches are for literal text, so other quoting, spacing or attribute order in the
  // manifest would fail them too. A missing manifest gives an empty string and fails all three.
  const std::string manifest(Resource(MAKEINTRESOURCEW(24), 1));
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
}

}  // namespace
}  // namespace koravin::win
