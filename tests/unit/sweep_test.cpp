#include "sweep/sweep.h"

#include <cmath>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/test_support.h"

namespace spanrel {
namespace {

using test::case_name;
using test::make_polyline;
using test::same;
using test::text;

struct Swept {
    WorkingSet work;
    std::string console;
};

Swept sweep(const std::vector<Point3>& line1, const std::vector<Point3>& line2, int sequential = 0,
            double bias = 0.0) {
    Swept out;
    out.work.line1 = make_polyline(line1);
    out.work.line2 = make_polyline(line2);
    RunOptions options;
    options.sequential_sweep = sequential;
    options.bias = bias;
    std::ostringstream console;
    sweep_triangles(options, out.work, console);
    out.console = console.str();
    return out;
}

std::string count_lines(int kept, int suppressed) {
    return "\nCreating Triangles\n" + std::to_string(kept) + " Triangle(s) created\n(" +
           std::to_string(suppressed) + " degenerated suppressed)\n";
}

struct Triangle {
    Point3 a;
    Point3 b;
    Point3 c;
};

struct SweepCase {
    std::string name;
    std::vector<Point3> line1;
    std::vector<Point3> line2;
    int sequential;
    double bias;
    std::vector<Triangle> facets; ///< the kept triangles, in order
    int suppressed;
    bool last_suppressed; ///< the last triangle formed was suppressed
};

std::ostream& operator<<(std::ostream& out, const SweepCase& c) {
    return out << c.name;
}

// Points shared by several cases.
const Point3 k_origin{0, 0, 0};

// Worked example C: line 1 along y = 0 in steps of 10, line 2 along y = 10 in
// steps of 20, both from x = 0 to x = 40.
//
//   B0 ------- B1 ------- B2
//   A0 -- A1 -- A2 -- A3 -- A4
const std::vector<Point3> k_c1 = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
const std::vector<Point3> k_c2 = {{0, 10, 0}, {20, 10, 0}, {40, 10, 0}};

// Line 1, line 1, line 2, line 1, line 2, line 1 (bias 1, sequential).
const std::vector<Triangle> k_c_bias1 = {
    {k_c1[0], k_c2[0], k_c1[1]}, {k_c1[1], k_c2[0], k_c1[2]}, {k_c1[2], k_c2[0], k_c2[1]},
    {k_c1[2], k_c2[1], k_c1[3]}, {k_c1[3], k_c2[1], k_c2[2]}, {k_c1[3], k_c2[2], k_c1[4]},
};
// Line 1, line 2, line 1, line 1, line 2, line 1 (bias 0, or shorter diagonal).
const std::vector<Triangle> k_c_plain = {
    {k_c1[0], k_c2[0], k_c1[1]}, {k_c1[1], k_c2[0], k_c2[1]}, {k_c1[1], k_c2[1], k_c1[2]},
    {k_c1[2], k_c2[1], k_c1[3]}, {k_c1[3], k_c2[1], k_c2[2]}, {k_c1[3], k_c2[2], k_c1[4]},
};

const double k_just_below_tenth = std::nextafter(0.1, 0.0);

std::vector<SweepCase> sweep_cases() {
    std::vector<SweepCase> cases;
    // Worked example A: A0 (0,0,0) A1 (10,0,0) A2 (20,0,0) below B0 (0,10,0)
    // B1 (20,10,0); the diagonals pick line 1, line 2, then line 1 as line 2 is done.
    {
        const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
        const std::vector<Point3> l2 = {{0, 10, 0}, {20, 10, 0}};
        const std::vector<Triangle> facets = {
            {l1[0], l2[0], l1[1]}, {l1[1], l2[0], l2[1]}, {l1[1], l2[1], l1[2]}};
        cases.push_back({"example A", l1, l2, 0, 0.0, facets, 0, false});
        // The ratios and the bias play no part without the sequential sweep.
        cases.push_back({"example A, bias without -s", l1, l2, 0, 100.0, facets, 0, false});
    }
    // Worked example B: as A, but line 2 starts on line 1's first point. The
    // first triangle is suppressed and the forced advance moves line 2.
    {
        const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
        const std::vector<Point3> l2 = {{0, 0, 0}, {20, 10, 0}};
        cases.push_back({"example B, shared start",
                         l1,
                         l2,
                         0,
                         0.0,
                         {{l1[1], l2[0], l2[1]}, {l1[1], l2[1], l1[2]}},
                         1,
                         false});
    }
    cases.push_back({"example C, sequential, bias 1", k_c1, k_c2, 1, 1.0, k_c_bias1, 0, false});
    cases.push_back({"example C, sequential, bias 0", k_c1, k_c2, 1, 0.0, k_c_plain, 0, false});
    cases.push_back({"example C, shorter diagonal", k_c1, k_c2, 0, 0.0, k_c_plain, 0, false});
    cases.push_back(
        {"example C, shorter diagonal, bias 1", k_c1, k_c2, 0, 1.0, k_c_plain, 0, false});
    cases.push_back(
        {"example C, shorter diagonal, bias -50", k_c1, k_c2, 0, -50.0, k_c_plain, 0, false});
    // A square: both diagonals measure 20 and the tie moves line 2; the
    // sequential sweep ties too (both ratios are 1 at the first step).
    {
        const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}};
        const std::vector<Point3> l2 = {{0, 10, 0}, {10, 10, 0}};
        const std::vector<Triangle> facets = {{l1[0], l2[0], l2[1]}, {l1[0], l2[1], l1[1]}};
        cases.push_back({"square tie, shorter diagonal", l1, l2, 0, 0.0, facets, 0, false});
        cases.push_back({"square tie, sequential", l1, l2, 1, 0.0, facets, 0, false});
    }
    // Both lines end at (20, 0, 0): the last triangle formed is suppressed and
    // stays in slot N with kind 0.
    {
        const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
        const std::vector<Point3> l2 = {{0, 10, 0}, {10, 10, 0}, {20, 0, 0}};
        cases.push_back({"shared end",
                         l1,
                         l2,
                         0,
                         0.0,
                         {{l1[0], l2[0], l2[1]}, {l1[0], l2[1], l1[1]}, {l1[1], l2[1], l2[2]}},
                         1,
                         true});
    }
    // Line 1 has a step of 0.05 in z at (10, 0, 0); line 2 is a single short
    // segment. The triangle over that step is suppressed while line 2 has no
    // points left, so the forced advance stays on line 1.
    {
        const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0.05}, {20, 0, 0}};
        const std::vector<Point3> l2 = {{0, 10, 0}, {5, 10, 0}};
        cases.push_back({"forced advance, line 2 exhausted",
                         l1,
                         l2,
                         0,
                         0.0,
                         {{l1[0], l2[0], l2[1]}, {l1[0], l2[1], l1[1]}, {l1[2], l2[1], l1[3]}},
                         1,
                         false});
        // The same two lines the other way round: forced onto line 1, which
        // is done, so line 2 moves again.
        cases.push_back({"forced advance, line 1 exhausted",
                         l2,
                         l1,
                         0,
                         0.0,
                         {{l2[0], l1[0], l2[1]}, {l2[1], l1[0], l1[1]}, {l2[1], l1[2], l1[3]}},
                         1,
                         false});
    }
    // Line 2 starts on line 1's first point and heads far off. After the
    // suppressed first triangle the shorter diagonal would move line 1 again
    // (20 against 30); the forced advance moves line 2.
    {
        const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
        const std::vector<Point3> l2 = {{0, 0, 0}, {30, 10, 0}};
        cases.push_back({"forced advance overrides the diagonals",
                         l1,
                         l2,
                         0,
                         0.0,
                         {{l1[1], l2[0], l2[1]}, {l1[1], l2[1], l1[2]}},
                         1,
                         false});
    }
    // As above with a second point 0.05 along line 1: the forced line-2
    // triangle is suppressed too, and the next advance is forced back onto
    // line 1.
    {
        const std::vector<Point3> l1 = {{0, 0, 0}, {0.05, 0, 0}, {10, 0, 0}, {20, 0, 0}};
        const std::vector<Point3> l2 = {{0, 0, 0}, {30, 10, 0}};
        cases.push_back({"forced advances alternate",
                         l1,
                         l2,
                         0,
                         0.0,
                         {{l1[1], l2[1], l1[2]}, {l1[2], l2[1], l1[3]}},
                         2,
                         false});
    }
    // The first triangle, (A0; B0; A1), has one pair of corners at exactly
    // 0.1 (kept) or at the double just below 0.1 (suppressed): a-b, then b-c,
    // then a-c. Line 2's far point B1 makes line 1 move first.
    for (const double d : {0.1, k_just_below_tenth}) {
        const bool kept = d == 0.1;
        const std::string how = kept ? " exactly 0.1 apart" : " just below 0.1 apart";
        {
            const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}};
            const std::vector<Point3> l2 = {{0, d, 0}, {0, 50, 0}};
            std::vector<Triangle> facets = {{l1[1], l2[0], l2[1]}};
            if (kept) {
                facets.insert(facets.begin(), {l1[0], l2[0], l1[1]});
            }
            cases.push_back({"a and b" + how, l1, l2, 0, 0.0, facets, kept ? 0 : 1, false});
        }
        {
            // b-c is also a-b of the second triangle, (A1; B0; B1).
            const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}};
            const std::vector<Point3> l2 = {{10, d, 0}, {10, 50, 0}};
            std::vector<Triangle> facets;
            if (kept) {
                facets = {{l1[0], l2[0], l1[1]}, {l1[1], l2[0], l2[1]}};
            }
            cases.push_back({"b and c" + how, l1, l2, 0, 0.0, facets, kept ? 0 : 2, !kept});
        }
        {
            const std::vector<Point3> l1 = {{0, 0, 0}, {d, 0, 0}};
            const std::vector<Point3> l2 = {{0, 10, 0}, {0, 50, 0}};
            std::vector<Triangle> facets = {{l1[1], l2[0], l2[1]}};
            if (kept) {
                facets.insert(facets.begin(), {l1[0], l2[0], l1[1]});
            }
            cases.push_back({"a and c" + how, l1, l2, 0, 0.0, facets, kept ? 0 : 1, false});
        }
    }
    // Every point of both lines lies within 0.04 of every other: every one of
    // the n1 + n2 = 5 triangles is suppressed.
    cases.push_back({"all suppressed",
                     {{0, 0, 0}, {0.01, 0, 0}, {0.02, 0, 0}},
                     {{0, 0.01, 0}, {0, 0.02, 0}, {0.01, 0.01, 0}, {0.02, 0.02, 0}},
                     0,
                     0.0,
                     {},
                     5,
                     true});
    return cases;
}

class SweepTriangles : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepTriangles, KeepsTheExpectedFacets) {
    const SweepCase& c = GetParam();
    const Swept out = sweep(c.line1, c.line2, c.sequential, c.bias);
    const WorkingSet& work = out.work;
    const int n1 = static_cast<int>(c.line1.size()) - 1;
    const int n2 = static_cast<int>(c.line2.size()) - 1;
    const int kept = static_cast<int>(c.facets.size());

    // Every step forms one triangle: kept + suppressed = n1 + n2.
    ASSERT_EQ(kept + c.suppressed, n1 + n2) << "the case itself is inconsistent";
    ASSERT_EQ(work.facet_count, kept);
    ASSERT_EQ(work.facets.size(), static_cast<std::size_t>(n1 + n2 + 1));
    ASSERT_EQ(work.kinds.size(), static_cast<std::size_t>(n1 + n2 + 1));
    for (int i = 0; i < kept; ++i) {
        const Facet& f = work.facets[static_cast<std::size_t>(i)];
        const Triangle& t = c.facets[static_cast<std::size_t>(i)];
        EXPECT_TRUE(same(f.a, t.a) && same(f.b, t.b) && same(f.c, t.c))
            << "facet " << i << " is " << text(f.a) << "; " << text(f.b) << "; " << text(f.c)
            << ", expected " << text(t.a) << "; " << text(t.b) << "; " << text(t.c);
        EXPECT_TRUE(same(f.d, k_origin)) << "facet " << i << " has d " << text(f.d);
        EXPECT_EQ(work.kinds[static_cast<std::size_t>(i)], FacetKind::triangle) << "kind " << i;
    }
    if (c.last_suppressed) {
        EXPECT_EQ(work.kinds[static_cast<std::size_t>(kept)], FacetKind::suppressed);
    }
    EXPECT_EQ(out.console, count_lines(kept, c.suppressed));
}

INSTANTIATE_TEST_SUITE_P(Sweep, SweepTriangles, testing::ValuesIn(sweep_cases()),
                         case_name<SweepCase>);

// The suppressed last triangle stays in slot N: refinement overwrites it with
// its closing copy, but nothing else may be lost from the kept slots.
TEST(SweepSharedEnd, LeavesTheSuppressedTriangleInSlotN) {
    const std::vector<Point3> l1 = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    const std::vector<Point3> l2 = {{0, 10, 0}, {10, 10, 0}, {20, 0, 0}};
    const Swept out = sweep(l1, l2);
    ASSERT_EQ(out.work.facet_count, 3);
    const Facet& slot = out.work.facets[3];
    EXPECT_TRUE(same(slot.a, l1[1]) && same(slot.b, l2[2]) && same(slot.c, l1[2]))
        << text(slot.a) << "; " << text(slot.b) << "; " << text(slot.c);
    EXPECT_EQ(out.work.kinds[3], FacetKind::suppressed);
}

// The sequential sweep's choices over two straight lines that never give a
// degenerate triangle, written as the line moved at each step. The ratios are
// single precision and the bias transform works on them in double, so the
// decisions below depend on those exact roundings.
TEST(SweepSequentialRatios, ChooseByFloatRatiosExactly) {
    const struct {
        int n1;
        int n2;
        double bias;
        const char* moves;
        const char* why;
    } cases[] = {
        {5, 5, 0.0, "2121212121", "equal counts at bias 0: ties move line 2, then alternate"},
        {4, 2, 1.0, "112121", "example C"},
        {4, 2, 0.0, "121121", "example C at bias 0"},
        {2, 3, 1.0, "21221",
         "first step: r1 = 0.5 becomes 1/3, rounded to the float r2 also is: a tie"},
        {9, 3, -2.0, "121121111121",
         "first step: float(1/3) bent by t = 3 lands one float above float(1/9); in double "
         "throughout the two would tie"},
        {18, 3, -2.0, "112111112111111111121",
         "the transform in single precision (powf) would decide step 8 the other way"},
        {36, 8, 0.5, "11111121111112111121111211111211121111211121",
         "bending the double quotient instead of the float ratio would decide step 29 the "
         "other way"},
        {27, 6, -1.0, "121111211121111112111112111111121",
         "keeping the bent ratio in double would decide step 2 the other way"},
        {3, 3, 100.0, "112221", "bias 100 holds line 1's ratio near 0 until it reaches 1"},
        {3, 3, -100.0, "221121", "bias -100 does the same for line 2"},
    };
    for (const auto& c : cases) {
        std::vector<Point3> l1;
        std::vector<Point3> l2;
        for (int k = 0; k <= c.n1; ++k) {
            l1.push_back({10.0 * k, 0, 0});
        }
        for (int k = 0; k <= c.n2; ++k) {
            l2.push_back({10.0 * k, 10, 0});
        }
        const Swept out = sweep(l1, l2, 1, c.bias);
        std::string moves;
        for (int i = 0; i < out.work.facet_count; ++i) {
            // Corner c lies on the line that moved: y = 0 on line 1, 10 on line 2.
            moves += out.work.facets[static_cast<std::size_t>(i)].c.y == 0.0 ? '1' : '2';
        }
        EXPECT_EQ(moves, c.moves) << c.n1 << " and " << c.n2 << " segments, bias " << c.bias << ": "
                                  << c.why;
    }
}

// With -s, a bias of 0 gives the same strip as no -b at all, and without -s no
// bias changes anything, on a strip where the sequential and diagonal choices
// differ.
TEST(SweepBias, ChangesOnlyTheSequentialSweep) {
    const std::vector<Point3> l1 = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {40, 0, 0}};
    const std::vector<Point3> l2 = {{0, 10, 0}, {30, 10, 0}, {35, 10, 0}, {40, 10, 0}};
    auto corners = [](const Swept& s) {
        std::string all;
        for (int i = 0; i < s.work.facet_count; ++i) {
            const Facet& f = s.work.facets[static_cast<std::size_t>(i)];
            all += text(f.a) + text(f.b) + text(f.c) + "\n";
        }
        return all;
    };
    const std::string diagonal = corners(sweep(l1, l2));
    const std::string sequential = corners(sweep(l1, l2, 1));
    ASSERT_NE(diagonal, sequential) << "the strip must tell the two choices apart";
    for (const double bias : {-100.0, -2.5, 0.0, 0.75, 100.0}) {
        EXPECT_EQ(corners(sweep(l1, l2, 0, bias)), diagonal) << "bias " << bias;
    }
    EXPECT_EQ(corners(sweep(l1, l2, 1, 0.0)), sequential);
    EXPECT_NE(corners(sweep(l1, l2, 1, 100.0)), sequential);
}

// The phase's whole console text, also when every triangle is suppressed.
TEST(SweepConsole, PrintsHeadingAndBothCounts) {
    EXPECT_EQ(sweep({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {{0, 10, 0}, {20, 10, 0}}).console,
              "\nCreating Triangles\n3 Triangle(s) created\n(0 degenerated suppressed)\n");
    EXPECT_EQ(sweep({{0, 0, 0}, {0.01, 0, 0}}, {{0, 0, 0}, {0, 0.01, 0}}).console,
              "\nCreating Triangles\n0 Triangle(s) created\n(2 degenerated suppressed)\n");
}

} // namespace
} // namespace spanrel
