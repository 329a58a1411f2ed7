/*
 * Checks the platform helpers in three groups: conversion of names between UTF-16 and UTF-8, a
 * surface file that replaces its target only on commit, and a line file that tells a read failure
 * from a normal end. The name tests compare strings in memory. The file tests share one fixture,
 * which gives the running test an empty folder. A surface goes through open, writes to its stream,
 * then commit or discard, and the checks between those steps look at the folder listing and the
 * raw bytes on disk.
 */
#include "platform/failure_cause.h"
#include "platform/line_file.h"
#include "platform/surface_file.h"
#include "platform/utf16_names.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace spanrel {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// UTF-16 and UTF-8 names

struct NameCase {
    const char* label;
    std::u16string utf16;
    std::string utf8;
};

// Every name that Windows can hold must come back unchanged, so a lone
// surrogate keeps its own three-byte form rather than becoming U+FFFD.
const NameCase k_name_cases[] = {
    {"ascii", u"l1.dat", "l1.dat"},
    {"two byte", u"\u00e9t\u00e9.dat", "\xc3\xa9t\xc3\xa9.dat"},
    {"three byte", u"\u66f2\u7ebf.dat", "\xe6\x9b\xb2\xe7\xba\xbf.dat"},
    {"surrogate pair", u"\U0001F9F1.dat", "\xf0\x9f\xa7\xb1.dat"},
    {"last code point", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
    {"lone high surrogate", std::u16string(1, char16_t(0xD83E)) + u"x", "\xed\xa0\xbex"},
    {"lone low surrogate", u"x" + std::u16string(1, char16_t(0xDDF1)), "x\xed\xb7\xb1"},
    {"low before high", {char16_t(0xDC00), char16_t(0xD800)}, "\xed\xb0\x80\xed\xa0\x80"},
    {"empty", u"", ""},
};

// Both directions run on the same row, so two conversions with matching mistakes cannot cancel out
// as they could in a pure round trip.
TEST(FileNames, Utf8FromUtf16AndBack) {
    for (const NameCase& c : k_name_cases) {
        EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.label;
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.label;
    }
}

TEST(FileNames, EveryUnitAndPairSurvivesTheRoundTrip) {
    std::u16string units;
    // The counter is wider than the unit: a char16_t would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
        units += static_cast<char16_t>(unit);
    }
    // In rising order 0xDBFF stands directly before 0xDC00, so those two form a valid pair, while
    // the other surrogates in the string are lone.
    ASSERT_EQ(utf16_from_utf8(utf8_from_utf16(units)), units);
    // Pairs of every high surrogate with a spread of low ones, then reversed.
    std::u16string pairs;
    for (char16_t high = 0xD800; high <= 0xDBFF; ++high) {
        pairs += high;
        // 7 shares no factor with 0x400, so the 1024 highs meet 1024 different lows: 0xD800 goes
        // with 0xDC00, 0xD801 with 0xDC07, and 0xDBFF with 0xDFF9.
        pairs += static_cast<char16_t>(0xDC00 + (high * 7) % 0x400);
    }
    EXPECT_EQ(utf16_from_utf8(utf8_from_utf16(pairs)), pairs);
    // Reversing does not leave only lone units. The string now starts with the lone low 0xDFF9 and
    // ends with the lone high 0xD800; in between, each high stands before the low of the pair that
    // used to precede it, which makes new valid pairs.
    const std::u16string reversed(pairs.rbegin(), pairs.rend());
    EXPECT_EQ(utf16_from_utf8(utf8_from_utf16(reversed)), reversed);
}

TEST(FileNames, MalformedUtf8GivesReplacementCharacters) {
    struct Malformed {
        const char* label;
        std::string utf8;
        std::u16string utf16;
    };
    // The expected strings hold one U+FFFD per rejected byte, not one per broken sequence: the cut
    // "\xe6\x9b" gives two. Decoding goes on at the next byte, so the z after a bad lead survives.
    const Malformed cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"overlong three byte", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        {"cut at the end", "a\xe6\x9b", u"a\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead without continuation", "\xe6z", u"\uFFFDz"},
    };
    for (const Malformed& c : cases) {
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.label;
    }
}

TEST(FileNames, WideArgumentsBecomeUtf8) {
    const wchar_t* const arguments[] = {L"spanrel.exe", L"\u66f2\u7ebf.dat", L"-r"};
    const std::vector<std::string> expected = {"spanrel.exe", "\xe6\x9b\xb2\xe7\xba\xbf.dat", "-r"};
    // The count is passed by hand because the array has no closing null pointer.
    EXPECT_EQ(arguments_from_utf16(3, arguments), expected);
}

// ---------------------------------------------------------------------------
// The surface file

/// A fresh folder per test under the folder CMake hands in.
class SurfaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the test's own name goes into the path, not its suite, so two file tests in
        // different suites must not share a name.
        folder_ = fs::path(SPANREL_UNIT_WORK_DIR) /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clearing happens before the test rather than after it, so leftovers of an aborted run
        // cannot reach the listings, and the files of a failed test stay for inspection. A folder
        // that does not exist yet is no error here.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    std::string path(const char* name) const {
        return (folder_ / name).string();
    }

    void write_file(const char* name, const std::string& content) const {
        // The temporary stream closes at the end of this statement, so the content is on disk when
        // the helper returns.
        std::ofstream(folder_ / name, std::ios::binary) << content;
    }

    std::string read_file(const char* name) const {
        // Binary mode keeps "\r\n" as two bytes on Windows too. A file that cannot be opened reads
        // as an empty string.
        std::ifstream file(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    /// The names in the folder, sorted.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives no fixed order, and the tests compare whole lists and use
        // indices.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(SurfaceFileTest, OldContentStaysUntilCommitThenIsReplacedWhole) {
    // The old content is longer than the new, so writing over it without truncation would leave a
    // visible tail.
    write_file("s.dat", "an old surface, longer than the new one\n");
    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("s.dat")), SurfaceOpen::ok);
    surface.stream() << "new\r\n";
    // Without the flush the bytes could still sit in the buffer, and an unchanged old file would
    // prove nothing.
    surface.stream().flush();
    // The new bytes go beside the old file, never into it.
    EXPECT_EQ(read_file("s.dat"), "an old surface, longer than the new one\n");
    const std::vector<std::string> during = listing();
    // This has to stop the test on failure, since the next checks index both names. "s.dat" sorts
    // first because '.' comes before 'p'.
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0], "s.dat");
    EXPECT_EQ(during[1].rfind("spanrel-", 0), 0u) << during[1];
    EXPECT_EQ(during[1].size(), std::string("spanrel-12345678.tmp").size()) << during[1];

    ASSERT_TRUE(surface.commit());
    EXPECT_EQ(read_file("s.dat"), "new\r\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"s.dat"});
}

TEST_F(SurfaceFileTest, DiscardKeepsTheOldFileAndLeavesNothingNew) {
    write_file("s.dat", "old");
    {
        SurfaceFile surface;
        ASSERT_EQ(surface.open(path("s.dat")), SurfaceOpen::ok);
        surface.stream() << "never to be seen";
        surface.discard();
        // The surface is still in scope, so it is discard() and not the destructor that has
        // removed the temporary file.
        EXPECT_EQ(listing(), std::vector<std::string>{"s.dat"});
    }
    {
        // Going out of scope without a commit discards as well.
        SurfaceFile surface;
        // This target does not exist beforehand, so an abandoned write must not create it either.
        ASSERT_EQ(surface.open(path("new.dat")), SurfaceOpen::ok);
        surface.stream() << "never to be seen";
    }
    EXPECT_EQ(read_file("s.dat"), "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"s.dat"});
}

TEST_F(SurfaceFileTest, WritesOfEverySizeArriveInOrder) {
    // Single characters, blocks below the buffer size and blocks far above
    // it, interleaved so that every path of the buffer is taken.
    std::string expected;
    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("s.dat")), SurfaceOpen::ok);
    for (std::size_t size : {1u, 7u, 1000u, 70000u, 3u, 65535u, 65536u, 200000u, 1u}) {
        std::string block(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // 31 is 5 modulo 26, so neighbouring letters differ and the start depends on the size:
            // a block of 7 begins "hm", as 7 gives h and 38 % 26 = 12 gives m. Lost or swapped
            // characters therefore show up in the comparison.
            block[i] = static_cast<char>('a' + (i * 31 + size) % 26);
        }
        if (size == 1) {
            surface.stream().put(block[0]);
        } else {
            surface.stream().write(block.data(), static_cast<std::streamsize>(size));
        }
        expected += block;
    }
    ASSERT_TRUE(surface.commit());
    EXPECT_EQ(read_file("s.dat"), expected);
}

TEST_F(SurfaceFileTest, NamesThatCannotBeWrittenAreRefusedWithNothingMade) {
    fs::create_directory(folder_ / "sub");
    // Three ways to fail: the name is a folder, its parent folder is missing, or it ends in a
    // slash.
    const std::string refused[] = {path("sub"), path("missing/s.dat"), path("s.dat") + "/"};
    for (const std::string& name : refused) {
        SurfaceFile surface;
        EXPECT_EQ(surface.open(name), SurfaceOpen::refused) << name;
        // A commit after a refused open must report failure, not success with nothing written.
        EXPECT_FALSE(surface.commit()) << name;
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(folder_ / "sub"));
}

#ifndef _WIN32
TEST_F(SurfaceFileTest, ChainOfLinksIsFollowedToTheFileItFinallyNames) {
    // links/s.dat -> hop.dat -> ../data/s.dat: the temporary file goes into
    // data/, the rename replaces data/s.dat, and both links stay.
    fs::create_directories(folder_ / "links");
    fs::create_directories(folder_ / "data");
    write_file("data/s.dat", "old");
    // Link texts are relative to the folder that holds the link, so "hop.dat" means links/hop.dat,
    // whatever the working directory is.
    fs::create_symlink("hop.dat", folder_ / "links/s.dat");
    fs::create_symlink("../data/s.dat", folder_ / "links/hop.dat");

    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("links/s.dat")), SurfaceOpen::ok);
    surface.stream() << "new";
    std::size_t beside_target = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "data")) {
        beside_target += entry.path().extension() == ".tmp" ? 1 : 0;
    }
    EXPECT_EQ(beside_target, 1u);
    ASSERT_TRUE(surface.commit());

    EXPECT_EQ(read_file("data/s.dat"), "new");
    EXPECT_TRUE(fs::is_symlink(folder_ / "links/s.dat"));
    EXPECT_EQ(fs::read_symlink(folder_ / "links/s.dat"), "hop.dat");
    EXPECT_TRUE(fs::is_symlink(folder_ / "links/hop.dat"));
    EXPECT_EQ(fs::read_symlink(folder_ / "links/hop.dat"), "../data/s.dat");
    // One entry left means that the temporary file counted above is gone after the commit.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "data"), fs::directory_iterator()), 1);
}

TEST_F(SurfaceFileTest, LoopOfLinksIsRefused) {
    fs::create_symlink("b.dat", folder_ / "a.dat");
    fs::create_symlink("a.dat", folder_ / "b.dat");
    SurfaceFile surface;
    EXPECT_EQ(surface.open(path("a.dat")), SurfaceOpen::refused);
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.dat", "b.dat"}));
}
#endif

TEST_F(SurfaceFileTest, ReopeningDropsTheFirstTemporaryFile) {
    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("a.dat")), SurfaceOpen::ok);
    surface.stream() << "for a";
    // Opened again with neither commit nor discard: the text for a.dat must vanish, and the commit
    // below applies to b.dat alone.
    ASSERT_EQ(surface.open(path("b.dat")), SurfaceOpen::ok);
    surface.stream() << "for b";
    ASSERT_TRUE(surface.commit());
    EXPECT_EQ(listing(), std::vector<std::string>{"b.dat"});
    EXPECT_EQ(read_file("b.dat"), "for b");
}

// ---------------------------------------------------------------------------
// Line files

using LineFileTest = SurfaceFileTest;

// Puts "\n" after each line, even a last one that had none in the file. The loop ends on a read
// error just as it does at the end of the file, so callers must check the stream's state
// themselves.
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
    // Checks bad() and not fail(), because the getline that meets the end of the file sets failbit
    // even in a clean read.
    EXPECT_FALSE(file.stream().bad());
    EXPECT_FALSE(file.failed());
}

// A file cut short after it was opened (another program truncated it while
// it was read) is a failure, not a shorter file.
TEST_F(LineFileTest, FileCutShortAfterOpeningIsAFailure) {
    // One line without a newline, so getline has to read on past the cut at 1000 to look for its
    // end.
    write_file("l.dat", std::string(200000, 'x'));
    LineFile file;
    ASSERT_TRUE(file.open(path("l.dat")));
    fs::resize_file(folder_ / "l.dat", 1000);
    read_all(file);
    EXPECT_TRUE(file.stream().bad());
    EXPECT_TRUE(file.failed());
    EXPECT_EQ(file.error(), k_cause_shortened);
}

TEST_F(LineFileTest, FolderAndMissingFileAreRefusedWithTheirCause) {
    LineFile file;
    // On Linux a folder can be opened for reading and fails only at the first read, so open()
    // itself has to detect it.
    EXPECT_FALSE(file.open(folder_.string()));
    // The code differs between platforms, so it is only required to be nonzero.
    EXPECT_NE(file.error(), 0);
    EXPECT_FALSE(file.open(path("missing.dat")));
    EXPECT_NE(file.error(), 0);
    EXPECT_NE(failure_cause(file.error()), "");
}

} // namespace
} // namespace spanrel
