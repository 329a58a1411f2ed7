/*
 * Checks byte for byte what write_surface_file puts into the surface file and onto the console.
 * The small tests fill a WorkingSet by hand, run it through write(), which catches both outputs in
 * strings, and compare them with literal texts. The large test instead draws a random working set
 * and builds the expected text from the same values, then compares the output at several thread
 * counts. File lines end in CR LF, console lines in LF alone.
 */
#include "output/surface_writer.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"
#include "text/general_notation.h"

namespace spanrel {
namespace {

const FileNames k_names{"l1.dat", "l2.dat", "s.dat"};

// Gives the four header lines, the last a bare "0"; the closing "0" of the file is not among them
// and callers add it. Names are copied unchanged, so this serves only names without control
// characters.
std::string header(const FileNames& names) {
    return "0 Surface " + names.surface_file + " created upon " + names.line_file1 + " and " +
           names.line_file2 + "\r\n0 Name: " + names.surface_file +
           "\r\n0 Author: Ebrin's Spanrel\r\n0\r\n";
}

struct Written {
    std::string file;
    std::string console;
};

Written write(const WorkingSet& work, const FileNames& names = k_names) {
    std::ostringstream file;
    std::ostringstream console;
    write_surface_file(work, names, file, console);
    return {file.str(), console.str()};
}

TEST(SurfaceWriter, NoFacetsGivesHeaderAndClosingLine) {
    WorkingSet work;
    // The arrays hold one slot more than there are facets. With no facets that is slot 0, and its
    // kind is triangle so that a loop running one slot too far would write a line and count it.
    work.facets.assign(1, Facet{});
    work.kinds.assign(1, FacetKind::triangle); // the closing copy, never written
    const Written out = write(work);
    EXPECT_EQ(out.file, header(k_names) + "0\r\n");
    EXPECT_EQ(out.console, "\nWriting output file\n"
                           "0 Triangle(s) written\n"
                           "0 Quad(s) written\n"
                           "0 Conditional Line(s) written\n");
}

TEST(SurfaceWriter, NamesStandAsTyped) {
    const FileNames names{"dir/line one.dat", "..\\two.ldr", "out dir/s urface.dat"};
    // Nothing is filled in here, not even the closing slot, so the text is the header followed
    // directly by the closing line.
    WorkingSet work;
    EXPECT_EQ(write(work, names).file, "0 Surface out dir/s urface.dat created upon dir/line "
                                       "one.dat and ..\\two.ldr\r\n"
                                       "0 Name: out dir/s urface.dat\r\n"
                                       "0 Author: Ebrin's Spanrel\r\n0\r\n0\r\n");
}

// A control character in a name would end the header line and start an LDraw
// line of its own; it is written as '?', every other byte (UTF-8 included) as
// typed.
TEST(SurfaceWriter, ControlCharactersInNamesBecomeQuestionMarks) {
    // The third name would add a whole line of type 1 if its line breaks got through. The second
    // puts 0x7f and 0x1f next to the two UTF-8 bytes that must survive.
    const FileNames names{"a\tb.dat", "c\x7f\x1f\xc3\xa9.dat",
                          "s\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 evil.dat\r\n0 x.dat"};
    WorkingSet work;
    const Written out = write(work, names);
    EXPECT_EQ(out.file, "0 Surface s?1 16 0 0 0 1 0 0 0 1 0 0 0 1 evil.dat??0 x.dat created upon "
                        "a?b.dat and c??\xc3\xa9.dat\r\n"
                        "0 Name: s?1 16 0 0 0 1 0 0 0 1 0 0 0 1 evil.dat??0 x.dat\r\n"
                        "0 Author: Ebrin's Spanrel\r\n0\r\n0\r\n");
}

// Slots: 0 quad, 1 absorbed (with a conditional line), 2 triangle,
// 3 suppressed, and slot 4 = N holding the closing copy with a conditional
// line of its own that must not reach the file.
TEST(SurfaceWriter, KindsAndConditionalLinesInSlotOrder) {
    WorkingSet work;
    work.facet_count = 4;
    // The 9s and 7s stand only in slots whose facets must not be written, so a leak is easy to
    // spot. Slot 2 tries the number forms at seven significant digits: 12345678 becomes
    // 1.234568e+007 with a three-digit exponent, 1e-4 stays 0.0001, and negative zero keeps its
    // sign.
    work.facets = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}},
        {{-2.5, 1.23456789, 12345678},
         {0.0000123, 3.5527136788005e-15, -0.0},
         {1e-4, 1e7, 0.5},
         {}},
        {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {}},
    };
    work.kinds = {FacetKind::quad, FacetKind::absorbed, FacetKind::triangle, FacetKind::suppressed,
                  FacetKind::triangle};
    work.cond_lines.reset(5);
    work.cond_lines.record(0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 5}});
    // Slot 1 is absorbed and gives no facet line, yet its conditional line is still written and
    // counted.
    work.cond_lines.record(1, {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {2, 2, 5}});
    work.cond_lines.record(4, {{8, 8, 8}, {8, 8, 8}, {8, 8, 8}, {8, 8, 8}});
    const Written out = write(work);
    // All facet lines come first, then all conditional lines, each group in slot order. A
    // triangle's fourth point is left out.
    EXPECT_EQ(out.file, header(k_names) +
                            "4 16 0 0 0 1 0 0 1 1 0 0 1 0\r\n"
                            "3 16 -2.5 1.234568 1.234568e+007 1.23e-005 3.552714e-015 -0 "
                            "0.0001 1e+007 0.5\r\n"
                            "5 24 1 0 0 0 1 0 0 0 0 1 1 5\r\n"
                            "5 24 2 0 0 0 2 0 0 0 1 2 2 5\r\n"
                            "0\r\n");
    EXPECT_EQ(out.console, "\nWriting output file\n"
                           "1 Triangle(s) written\n"
                           "1 Quad(s) written\n"
                           "2 Conditional Line(s) written\n");
}

// A surface far above the size at which the writer spreads over threads:
// every kind of slot, conditional lines on some slots, coordinates of every
// magnitude. Its text is
// built here line by line, so a chunk border that drops, repeats or reorders
// a line shows whatever the thread count.
struct LargeSurface {
    WorkingSet work;
    std::string file;
    std::string console;
};

// Builds a working set of `slots` facets together with the text the writer must produce for it.
// The fixed seed makes each run draw the same values. Facet lines and conditional lines are
// collected in two passes because the file keeps them in separate blocks.
LargeSurface large_surface(int slots) {
    std::mt19937 random(20261218u);
    const auto coordinate = [&random] {
        const double scales[] = {1.0, 1e-3, 1e-6, 1e4, 1e9};
        // Whole numbers from -1000000 to 1000000, scaled and divided by 997 so that most results
        // need rounding. Nonzero magnitudes run from about 1e-9 to about 1e12.
        const double whole = static_cast<double>(random() % 2000001u) - 1000000.0;
        return whole * scales[random() % 5u] / 997.0;
    };
    // Braces evaluate their items from left to right, so the order of the random draws is fixed;
    // function arguments would not promise that.
    const auto point = [&] { return Point3{coordinate(), coordinate(), coordinate()}; };
    const auto add = [](std::string& text, const Point3& p) {
        // The numbers are formatted by format_general itself, so this text judges which lines
        // appear and in what order; the literal texts above pin the number forms.
        text += " " + format_general(p.x, k_file_digits) + " " +
                format_general(p.y, k_file_digits) + " " + format_general(p.z, k_file_digits);
    };

    LargeSurface out;
    WorkingSet& work = out.work;
    const std::size_t count = static_cast<std::size_t>(slots);
    work.facet_count = slots;
    work.facets.resize(count + 1);
    // The extra slot stays a triangle, so writing one slot too many adds a line.
    work.kinds.assign(count + 1, FacetKind::triangle);
    work.cond_lines.reset(count);
    int triangles = 0;
    int quads = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Triangles get a random fourth point too, which would show if it were written.
        work.facets[i] = Facet{point(), point(), point(), point()};
        const std::uint32_t pick = random() % 8u;
        // The round before may have marked this slot; that must win over the new draw. If slot 10
        // draws 2, it becomes a quad and slot 11 absorbed, whatever slot 11 draws.
        if (work.kinds[i] == FacetKind::absorbed) {
            // the second half of the quad before it
        } else if (pick == 0) {
            work.kinds[i] = FacetKind::suppressed;
        } else if (pick < 3 && i + 1 < count) {
            // The bound on i + 1 keeps the absorbed half out of the closing slot.
            work.kinds[i] = FacetKind::quad;
            work.kinds[i + 1] = FacetKind::absorbed;
        }
        const FacetKind kind = work.kinds[i];
        if (kind == FacetKind::triangle || kind == FacetKind::quad) {
            const Facet& f = work.facets[i];
            std::string line = kind == FacetKind::quad ? "4 16" : "3 16";
            add(line, f.a);
            add(line, f.b);
            add(line, f.c);
            if (kind == FacetKind::quad) {
                add(line, f.d);
                ++quads;
            } else {
                ++triangles;
            }
            out.file += line + "\r\n";
        }
    }
    std::string cond_text;
    int cond_lines = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // About a quarter of the slots go without a conditional line. The facet's kind plays no
        // part, so suppressed and absorbed slots may have one.
        if (random() % 4u == 3) {
            continue;
        }
        const CondLine line{point(), point(), point(), point()};
        work.cond_lines.record(static_cast<int>(i), line);
        std::string text = "5 24";
        add(text, line.p1);
        add(text, line.p2);
        add(text, line.c1);
        add(text, line.c2);
        cond_text += text + "\r\n";
        ++cond_lines;
    }
    out.file = header(k_names) + out.file + cond_text + "0\r\n";
    out.console = "\nWriting output file\n" + std::to_string(triangles) + " Triangle(s) written\n" +
                  std::to_string(quads) + " Quad(s) written\n" + std::to_string(cond_lines) +
                  " Conditional Line(s) written\n";
    return out;
}

TEST(SurfaceWriter, ComparisonTellsWhereTwoSurfacesDiffer) {
    const std::string expected = "0 a\r\n3 16 1 2 3\r\n0\r\n";
    EXPECT_TRUE(test::same_text(expected, expected));
    const testing::AssertionResult differs =
        test::same_text("0 a\r\n3 16 1 5 3\r\n0\r\n", expected);
    ASSERT_FALSE(differs);
    // Bytes count from 0 and lines from 1: the first line takes bytes 0 to 4, and the differing
    // digit stands 7 bytes into the second, 5 + 7 = 12.
    EXPECT_STREQ(differs.message(), "the texts differ at byte 12 (line 2; 20 bytes against 20)\n"
                                    "  actual:   3 16 1 5 3\\r\n"
                                    "  expected: 3 16 1 2 3\\r");
    // One text is the whole of the other plus a byte, so a comparison that stops at the shorter
    // end would miss it.
    EXPECT_FALSE(test::same_text(expected + "x", expected));
}

TEST(SurfaceWriter, BytesDoNotDependOnTheThreadCount) {
    // 50021 leaves a remainder of 1 over two threads and 6 over seven, so the slots cannot be
    // shared out evenly.
    const LargeSurface surface = large_surface(50021);
    for (const int threads : {1, 2, 7}) {
        std::ostringstream file;
        std::ostringstream console;
        write_surface_file(surface.work, k_names, file, console, threads);
        // Each run is held against the text built beforehand, not against the single-threaded run,
        // so an error common to all thread counts shows too.
        EXPECT_TRUE(test::same_text(file.str(), surface.file)) << threads << " thread(s)";
        EXPECT_EQ(console.str(), surface.console) << threads << " thread(s)";
    }
}

} // namespace
} // namespace spanrel
