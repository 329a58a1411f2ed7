/*
 * Pins down the text of generated circle edges: how a coordinate is written, which names are
 * accepted, and where the points lie. Names that must be accepted go through one helper, which
 * asks for the primitive and cuts its text at the CRLFs, so the tests compare whole lines by
 * index. Names that must be refused are passed to the generator directly, because there the
 * untouched output matters as well.
 */
#include "curves/edge_primitives.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace spanrel {
namespace {

TEST(PrimitiveNumber, RoundsToFourDecimalsAndDropsTrailingZeros) {
    struct Case {
        double value;
        const char* text;
    };
    // The tiny values are what cosines and sines leave in place of zero at the quarter turns. A
    // negative one such as -0.00004 must come out as "0", never "-0".
    const Case cases[] = {
        {0.9238795325112867, "0.9239"},
        {0.3826834323650898, "0.3827"},
        {0.7071067811865476, "0.7071"},
        {-0.7071067811865476, "-0.7071"},
        {0.5, "0.5"},
        {1.0, "1"},
        {-1.0, "-1"},
        {6.123233995736766e-17, "0"},
        {-1.8369701987210297e-16, "0"},
        {-0.00004, "0"},
        {0.00006, "0.0001"},
        {0.9914448613738104, "0.9914"},
        {0.13052619222005157, "0.1305"},
        {12.345678, "12.3457"},
        {0.1, "0.1"},
        {0.25, "0.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(primitive_number(c.value), c.text) << c.value;
    }
}

/// The lines of a built-in primitive.
std::vector<std::string> lines_of(const std::string& name) {
    std::string text;
    EXPECT_TRUE(builtin_edge_primitive(name, text)) << name;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Relies on every line, the last one too, ending in CRLF; the 2 added below steps over that
    // pair.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(BuiltinEdgePrimitive, NamesOfTheThreeFamilies) {
    struct Case {
        const char* name;
        std::size_t segments;
    };
    // The count is the fraction times the divisions of the circle: 16 without a prefix, 48 or 8
    // with one. So 7-8 gives 14 and 48/5-24 gives 10; the fraction need not be in lowest terms.
    const Case known[] = {
        {"4-4edge.dat", 16},    {"1-4edge.dat", 4},      {"2-4edge.dat", 8},
        {"3-16edge.dat", 3},    {"1-16edge.dat", 1},     {"1-1edge.dat", 16},
        {"1-2edge.dat", 8},     {"7-8edge.dat", 14},     {"48/1-4edge.dat", 12},
        {"48/1-48edge.dat", 1}, {"48/5-24edge.dat", 10}, {"48/2-3edge.dat", 32},
        {"48/4-4edge.dat", 48}, {"8/3-8edge.dat", 3},    {"8/4-4edge.dat", 8},
    };
    for (const Case& c : known) {
        EXPECT_EQ(lines_of(c.name).size(), c.segments) << c.name;
    }
    // Some fractions fail because they don't end on a division: 1-3 of 16 is 5.33 segments, 48/1-5
    // is 9.6 and 8/1-16 is half of one. 5-4 is more than a circle, 0-4 is empty, and spelling is
    // strict about leading zeros, case and the slash.
    const char* unknown[] = {"5-4edge.dat",
                             "1-3edge.dat",
                             "0-4edge.dat",
                             "01-4edge.dat",
                             "1-04edge.dat",
                             "1-4edge",
                             "1-4ring.dat",
                             "8/1-16edge.dat",
                             "48/1-5edge.dat",
                             "4-4edge.datx",
                             "s/4-4edge.dat",
                             "4-4EDGE.DAT",
                             "48\\1-4edge.dat",
                             "1000-1000edge.dat",
                             "-4edge.dat",
                             "1--4edge.dat",
                             ""};
    for (const char* name : unknown) {
        std::string text = "untouched";
        EXPECT_FALSE(builtin_edge_primitive(name, text)) << name;
        EXPECT_EQ(text, "untouched") << name;
    }
}

TEST(BuiltinEdgePrimitive, PointsOnTheUnitCircleFromXTowardsZ) {
    const std::vector<std::string> circle = lines_of("4-4edge.dat");
    EXPECT_EQ(circle[0], "2 24 1 0 0 0.9239 0 0.3827");
    EXPECT_EQ(circle[3], "2 24 0.3827 0 0.9239 0 0 1");
    EXPECT_EQ(circle[4], "2 24 0 0 1 -0.3827 0 0.9239");
    EXPECT_EQ(circle[8], "2 24 -1 0 0 -0.9239 0 -0.3827");
    EXPECT_EQ(circle[15], "2 24 0.9239 0 -0.3827 1 0 0");
    EXPECT_EQ(lines_of("48/1-4edge.dat")[1], "2 24 0.9914 0 0.1305 0.9659 0 0.2588");
    EXPECT_EQ(lines_of("8/1-4edge.dat")[1], "2 24 0.7071 0 0.7071 0 0 1");
    // A fraction is the start of the whole circle.
    const std::vector<std::string> part = lines_of("3-8edge.dat");
    for (std::size_t k = 0; k < part.size(); ++k) {
        EXPECT_EQ(part[k], circle[k]);
    }
    // Each line starts where the one before it ends, and every point lies on
    // the unit circle as closely as four decimals allow.
    const std::vector<std::string> fine = lines_of("48/4-4edge.dat");
    std::string previous_end = "1 0 0";
    for (const std::string& line : fine) {
        std::istringstream fields(line.substr(5));
        double x1, y1, z1, x2, y2, z2;
        fields >> x1 >> y1 >> z1 >> x2 >> y2 >> z2;
        EXPECT_EQ(y1, 0.0);
        // Rounding moves each coordinate by at most 0.00005, so the radius by about 0.00007 at
        // worst, inside the tolerance.
        EXPECT_NEAR(std::hypot(x2, z2), 1.0, 1e-4) << line;
        // The search starts after "2 24 ", so the third space ends the first point. Comparing text
        // rather than numbers demands that shared points be written identically.
        const std::size_t third_space = line.find(' ', line.find(' ', line.find(' ', 5) + 1) + 1);
        EXPECT_EQ(line.substr(5, third_space - 5), previous_end) << line;
        previous_end = line.substr(third_space + 1);
    }
    // The last end must be the very text the first line started from, which closes the circle.
    EXPECT_EQ(previous_end, "1 0 0");
}

} // namespace
} // namespace spanrel
