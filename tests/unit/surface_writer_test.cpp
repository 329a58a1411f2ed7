#include "output/surface_writer.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace spanrel {
namespace {

const FileNames k_names{"l1.dat", "l2.dat", "s.dat"};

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
    WorkingSet work;
    EXPECT_EQ(write(work, names).file, "0 Surface out dir/s urface.dat created upon dir/line "
                                       "one.dat and ..\\two.ldr\r\n"
                                       "0 Name: out dir/s urface.dat\r\n"
                                       "0 Author: Ebrin's Spanrel\r\n0\r\n0\r\n");
}

// Slots: 0 quad, 1 absorbed (with a conditional line), 2 triangle,
// 3 suppressed, and slot 4 = N holding the closing copy with a flag of its own
// that must not reach the file.
TEST(SurfaceWriter, KindsAndConditionalLinesInSlotOrder) {
    WorkingSet work;
    work.facet_count = 4;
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
    work.cond_flags = {1, 1, 0, 0, 1};
    work.cond_lines = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 5}},
        {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {2, 2, 5}},
        {},
        {},
        {{8, 8, 8}, {8, 8, 8}, {8, 8, 8}, {8, 8, 8}},
    };
    const Written out = write(work);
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

} // namespace
} // namespace spanrel
