// The surface file of platform/surface_file.cpp: the old content kept until
// the new one is complete, names that cannot be written, links followed.
#include "platform/surface_file.h"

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

using SurfaceFileTest = test::WorkFolderTest;

TEST_F(SurfaceFileTest, OldContentStaysUntilCommitThenIsReplacedWhole) {
    // The old content is longer than the new, so writing over it in place would leave a tail that
    // the comparison after the commit shows.
    write_file("s.dat", "an old surface, longer than the new one\n");
    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("s.dat")), SurfaceOpen::ok);
    surface.stream() << "new\r\n";
    // Flushed so that the bytes have left the stream before the old file is read back; otherwise
    // the check below could pass even if they were bound for s.dat.
    surface.stream().flush();
    // The new bytes go beside the old file, never into it.
    EXPECT_EQ(read_file("s.dat"), "an old surface, longer than the new one\n");
    const std::vector<std::string> during = listing();
    // Fatal, because the next lines index both entries. s.dat comes first in name order, as '.'
    // sorts before 'p'.
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0], "s.dat");
    EXPECT_EQ(during[1].rfind("spanrel-", 0), 0u) << during[1];
    // Eight characters stand between the prefix and the extension, 8 + 8 + 4 = 20 in all; which
    // characters they are is not checked.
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
        // Listed while the object is still alive, so it is discard() that removed the temporary
        // file and not the destructor.
        EXPECT_EQ(listing(), std::vector<std::string>{"s.dat"});
    }
    {
        // Going out of scope without a commit discards as well.
        SurfaceFile surface;
        // There is no new.dat beforehand, so the final listing would show a leftover temporary
        // file as well as a target made without a commit.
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
    // 65535 and 65536 lie on either side of 64 KiB, and small blocks follow large ones so that
    // bytes still buffered must go out before a block that may bypass the buffer.
    for (std::size_t size : {1u, 7u, 1000u, 70000u, 3u, 65535u, 65536u, 200000u, 1u}) {
        std::string block(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // Since 31 % 26 = 5 shares no factor with 26, a long block runs through all the
            // letters before it repeats. The size shifts the start: 7 bytes begin with "hmr", 1000
            // bytes with 'm', so a lost or swapped block changes the text.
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
    // In turn: an existing folder, a file in a folder that does not exist, and a file name ending
    // in a slash.
    const std::string refused[] = {path("sub"), path("missing/s.dat"), path("s.dat") + "/"};
    for (const std::string& name : refused) {
        SurfaceFile surface;
        EXPECT_EQ(surface.open(name), SurfaceOpen::refused) << name;
        // A commit after a refused open must fail as well, and the listing below shows that
        // neither call made a file or the missing folder.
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
    // A relative target counts from the folder that holds the link, and a link may be made before
    // its target exists.
    fs::create_symlink("hop.dat", folder_ / "links/s.dat");
    fs::create_symlink("../data/s.dat", folder_ / "links/hop.dat");

    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("links/s.dat")), SurfaceOpen::ok);
    surface.stream() << "new";
    std::size_t beside_target = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "data")) {
        // A temporary file in the target's own folder lets the rename stay within one folder;
        // beside the first link it would not be counted here.
        beside_target += entry.path().extension() == ".tmp" ? 1 : 0;
    }
    EXPECT_EQ(beside_target, 1u);
    ASSERT_TRUE(surface.commit());

    EXPECT_EQ(read_file("data/s.dat"), "new");
    EXPECT_TRUE(fs::is_symlink(folder_ / "links/s.dat"));
    // Had the links not been followed, the rename would have put a plain file in place of
    // links/s.dat.
    EXPECT_EQ(fs::read_symlink(folder_ / "links/s.dat"), "hop.dat");
    EXPECT_TRUE(fs::is_symlink(folder_ / "links/hop.dat"));
    EXPECT_EQ(fs::read_symlink(folder_ / "links/hop.dat"), "../data/s.dat");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "data"), fs::directory_iterator()), 1);
}

TEST_F(SurfaceFileTest, LoopOfLinksIsRefused) {
    fs::create_symlink("b.dat", folder_ / "a.dat");
    fs::create_symlink("a.dat", folder_ / "b.dat");
    SurfaceFile surface;
    EXPECT_EQ(surface.open(path("a.dat")), SurfaceOpen::refused);
    // The outer parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.dat", "b.dat"}));
}
#endif

TEST_F(SurfaceFileTest, ReopeningDropsTheFirstTemporaryFile) {
    SurfaceFile surface;
    ASSERT_EQ(surface.open(path("a.dat")), SurfaceOpen::ok);
    surface.stream() << "for a";
    // Opened again with neither commit nor discard in between: the commit below then concerns
    // b.dat alone, and a.dat must never appear.
    ASSERT_EQ(surface.open(path("b.dat")), SurfaceOpen::ok);
    surface.stream() << "for b";
    ASSERT_TRUE(surface.commit());
    EXPECT_EQ(listing(), std::vector<std::string>{"b.dat"});
    EXPECT_EQ(read_file("b.dat"), "for b");
}

} // namespace
} // namespace spanrel
