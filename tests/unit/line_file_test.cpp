// The line file of platform/line_file.cpp: read to its end, a file cut short
// while read, and names that cannot be opened.
#include "platform/line_file.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/failure_cause.h"
#include "work_folder.h"

namespace spanrel {
namespace {

namespace fs = std::filesystem;

using LineFileTest = test::WorkFolderTest;

std::string read_all(LineFile& file) {
    std::string text;
    std::string line;
    while (std::getline(file.stream(), line)) {
        text += line + "\n";
    }
    return text;
}

TEST_F(LineFileTest, ReadsToTheEndWithoutFailure) {
    write_file("l.dat", "2 24 0 0 0 1 0 0\n0 comment\n");
    LineFile file;
    ASSERT_TRUE(file.open(path("l.dat")));
    EXPECT_EQ(read_all(file), "2 24 0 0 0 1 0 0\n0 comment\n");
    EXPECT_FALSE(file.stream().bad());
    EXPECT_FALSE(file.failed());
}

// A file cut short after it was opened (another program truncated it while
// it was read) is a failure, not a shorter file.
TEST_F(LineFileTest, FileCutShortAfterOpeningIsAFailure) {
    write_file("l.dat", std::string(200000, 'x'));
    LineFile file;
    ASSERT_TRUE(file.open(path("l.dat")));
    fs::resize_file(folder_ / "l.dat", 1000);
    read_all(file);
    EXPECT_TRUE(file.stream().bad());
    EXPECT_TRUE(file.failed());
    EXPECT_EQ(file.error(), k_cause_shortened);
}

// Reads of any size, small ones through the buffer and large ones straight
// from the file, in any order, give the file's bytes in order; a large read
// of a file cut short is a failure too.
TEST_F(LineFileTest, ReadsOfAnySizeGiveTheBytesInOrder) {
    std::string bytes(300000, ' ');
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] = static_cast<char>('a' + (k * 7 + k / 251) % 26);
    }
    write_file("l.dat", bytes);
    const std::vector<std::vector<std::streamsize>> orders = {
        {300001}, {10, 200000, 5, 99986}, {70000, 70000, 3, 160000}, {65536, 1, 65535, 300000}};
    for (const std::vector<std::streamsize>& sizes : orders) {
        LineFile file;
        ASSERT_TRUE(file.open(path("l.dat")));
        std::string text;
        for (const std::streamsize size : sizes) {
            std::string part(static_cast<std::size_t>(size), '\0');
            file.stream().read(part.data(), size);
            text += part.substr(0, static_cast<std::size_t>(file.stream().gcount()));
        }
        EXPECT_EQ(text, bytes) << sizes.size();
        EXPECT_FALSE(file.stream().bad());
        EXPECT_FALSE(file.failed());
    }
    LineFile file;
    ASSERT_TRUE(file.open(path("l.dat")));
    fs::resize_file(folder_ / "l.dat", 100000);
    std::string part(bytes.size(), '\0');
    file.stream().read(part.data(), static_cast<std::streamsize>(part.size()));
    EXPECT_TRUE(file.stream().bad());
    EXPECT_EQ(file.error(), k_cause_shortened);
}

TEST_F(LineFileTest, FolderAndMissingFileAreRefusedWithTheirCause) {
    LineFile file;
    EXPECT_FALSE(file.open(folder_.string()));
    EXPECT_NE(file.error(), 0);
    EXPECT_FALSE(file.open(path("missing.dat")));
    EXPECT_NE(file.error(), 0);
    EXPECT_NE(failure_cause(file.error()), "");
}

} // namespace
} // namespace spanrel
