/*
 * Inspects an executable's resources without running it. Both tests get the path from ProgramPath
 * and stop if it is empty. One copies the version block into a buffer and queries it; the other
 * maps the program as data, walks its icon group and looks up each image by id. The pointers they
 * read through lead into that buffer or mapping, which has to outlast them.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winver.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

// The built kafran.exe as Explorer, Task Manager and the taskbar read it: its version
// texts and its icon. The build gives its path (KAFRAN_PROGRAM) and version
// (KAFRAN_VERSION).

namespace {

std::wstring ProgramPath() {
  const wchar_t* path = _wgetenv(L"KAFRAN_PROGRAM");
  return path == nullptr ? std::wstring() : std::wstring(path);
}

// Cuts each UTF-16 unit to one char, which is right for ASCII only; it is used on the query paths
// in failure messages.
std::string Narrow(const std::wstring& text) {
  return {text.begin(), text.end()};
}

// An empty result stands for failure, whether there is no version block or reading it failed, so
// the caller needs one check.
std::vector<unsigned char> ReadVersionInfo(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<unsigned char> info(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info.data())) {
    info.clear();
  }
  return info;
}

TEST(Program, ItsVersionTextsReadBackAsWindowsShowsThem) {
  const std::wstring path = ProgramPath();
  ASSERT_FALSE(path.empty()) << "KAFRAN_PROGRAM is not set.";
  std::vector<unsigned char> info = ReadVersionInfo(path);
  ASSERT_FALSE(info.empty()) << "No version information in the program.";

  // Explorer looks the texts up through the language and code page listed here.
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4U);
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0415);
  EXPECT_EQ(translation[1], 1200);

  const std::string versionText = KAFRAN_VERSION;
  const std::wstring version(versionText.begin(), versionText.end());
  const struct {
    const wchar_t* name;
    std::wstring expected;
  } texts[] = {
      {L"FileDescription", L"Kafran"},      {L"FileVersion", version},
      {L"InternalName", L"kafran"},         {L"LegalCopyright", L"\u00A9 Autorzy programu Kafran"},
      {L"OriginalFilename", L"kafran.exe"}, {L"ProductName", L"Kafran"},
      {L"ProductVersion", version},
  };
  for (const auto& text : texts) {
    // The key is the pair checked above in hex, four digits each: 0x0415, then 1200, which is
    // 0x04B0.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041504B0\\") + text.name;
    wchar_t* found = nullptr;
    UINT count = 0;
    ASSERT_TRUE(
        VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&found), &count))
        << Narrow(query);
    EXPECT_EQ(std::wstring(found), text.expected) << Narrow(query);
  }

  // The fixed part, which the caption's version comes from, says the same.
  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const std::wstring fixedVersion = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                    std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                    std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                                    std::to_wstring(LOWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(fixedVersion, version);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The icon group's entries, as the resource compiler wrote them.
#pragma pack(push, 2)
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// Packed to 2 bytes, an entry takes 14 bytes, as in the resource; default alignment would round it
// up to 16 and the second entry would already be read from the wrong place.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(Program, ItsIconHasAnImageForEverySizeWindowsShows) {
  const std::wstring path = ProgramPath();
  ASSERT_FALSE(path.empty()) << "KAFRAN_PROGRAM is not set.";
  HMODULE program = LoadLibraryExW(path.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << GetLastError();
  // Type 14 is RT_GROUP_ICON, the directory; the images are separate resources of type 3, RT_ICON.
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
  ASSERT_NE(found, nullptr) << "No icon group 1.";
  const auto* group = static_cast<const unsigned char*>(LockResource(LoadResource(program, found)));
  ASSERT_NE(group, nullptr);
  const auto* header = reinterpret_cast<const IconGroupHeader*>(group);
  ASSERT_EQ(header->type, 1);
  // Checked before the loop relies on count: 8 images take 6 + 8 * 14 = 118 bytes.
  ASSERT_EQ(SizeofResource(program, found),
            sizeof(IconGroupHeader) + header->count * sizeof(IconGroupEntry));
  const auto* entries = reinterpret_cast<const IconGroupEntry*>(group + sizeof(IconGroupHeader));
  std::set<int> sizes;
  for (WORD i = 0; i < header->count; ++i) {
    // 0 stands for 256.
    const int width = entries[i].width == 0 ? 256 : entries[i].width;
    // Compares the raw bytes, so a 256 by 256 image passes as 0 and 0.
    EXPECT_EQ(entries[i].height, entries[i].width);
    EXPECT_EQ(entries[i].bitCount, 32);
    EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(entries[i].id), MAKEINTRESOURCEW(3)), nullptr)
        << "image " << entries[i].id;
    sizes.insert(width);
  }
  // 100 % to 200 %: the window's corner (16 to 32), the taskbar and Alt+Tab (32 to 64),
  // Explorer's large icons (256).
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  // The system itself makes a usable icon of it at the window corner's size.
  HANDLE small = LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0);
  EXPECT_NE(small, nullptr);
  // Loaded without LR_SHARED, the icon belongs to the test, which has to destroy it.
  if (small != nullptr) {
    DestroyIcon(static_cast<HICON>(small));
  }
  FreeLibrary(program);
}

}  // namespace
