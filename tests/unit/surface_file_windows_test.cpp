// The Windows half of the surface file (platform/surface_file_windows.cpp):
// the replacement tried again while another program holds the old file, the
// old file kept when it is held throughout, a read-only old file refused,
// and names outside the code page. Built for Windows only, and run under
// wine on Linux.
#include "platform/surface_file.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/utf16_names.h"
#include "work_folder.h"

namespace spanrel {
namespace {

namespace fs = std::filesystem;

using SurfaceFileWindowsTest = test::WorkFolderTest;

/// Whether a temporary file of the tool is left in `folder`. (wine's
/// ReplaceFileW leaves temporary files of its own, rf*.tmp, when another
/// program holds the old file; Windows' does not.)
bool temporary_left(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.rfind(L"spanrel-", 0) == 0) {
            return true;
        }
    }
    return false;
}

/// Opens `path` as another program would that reads it and lets no one
/// remove or replace it meanwhile.
HANDLE hold(const fs::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A second run or a virus scanner may hold the old file for a moment: the
// replacement is tried again until the holder lets go.
TEST_F(SurfaceFileWindowsTest, ReplacementWaitsForAProgramThatHoldsTheOldFile) {
    write_file("s.dat", "old");
    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("s.dat")), SurfaceOpen::ok);
    surface.stream() << "new";
    const HANDLE holder = hold(folder_ / "s.dat");
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // Let go well within the second the retries wait in all.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        CloseHandle(holder);
    });
    const bool committed = surface.commit();
    release.join();
    ASSERT_TRUE(committed) << "error " << surface.error();
    EXPECT_EQ(read_file("s.dat"), "new");
    EXPECT_FALSE(temporary_left(folder_));
}

TEST_F(SurfaceFileWindowsTest, OldFileHeldThroughoutIsKeptAndTheRunFails) {
    write_file("s.dat", "old");
    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("s.dat")), SurfaceOpen::ok);
    surface.stream() << "new";
    const HANDLE holder = hold(folder_ / "s.dat");
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(surface.commit());
    EXPECT_NE(surface.error(), 0);
    CloseHandle(holder);
    EXPECT_EQ(read_file("s.dat"), "old");
    EXPECT_FALSE(temporary_left(folder_));
}

TEST_F(SurfaceFileWindowsTest, ReadOnlyOldFileIsRefusedBeforeAnyWork) {
    write_file("s.dat", "old");
    const fs::path old = folder_ / "s.dat";
    ASSERT_TRUE(SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY));
    SurfaceFile surface;
    EXPECT_EQ(surface.open(path("s.dat")), SurfaceOpen::refused);
    EXPECT_EQ(surface.error(), static_cast<int>(ERROR_ACCESS_DENIED));
    SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read_file("s.dat"), "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"s.dat"});
}

TEST_F(SurfaceFileWindowsTest, NamesOutsideTheCodePageAreWrittenAsGiven) {
    const std::string name = "\xe6\x9b\xb2\xe9\x9d\xa2 \xf0\x9f\xa7\xb1.dat";
    const std::u16string wide = utf16_from_utf8(name);
    const fs::path surface_path = folder_ / fs::path(std::wstring(wide.begin(), wide.end()));
    SurfaceFile surface;
    // The name as the tool has it: UTF-8, from the wide command line.
    ASSERT_EQ(surface.open(folder_.string() + "/" + name), SurfaceOpen::ok);
    surface.stream() << "new";
    ASSERT_TRUE(surface.commit());
    ASSERT_TRUE(fs::exists(surface_path));
    std::ifstream file(surface_path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
              "new");
    EXPECT_FALSE(temporary_left(folder_));
}

} // namespace
} // namespace spanrel
