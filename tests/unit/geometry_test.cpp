#include "refine/geometry.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/test_support.h"

namespace spanrel {
namespace {

using test::case_name;
using test::text;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// fold_measure

struct FoldCase {
    const char* name;
    Point3 t1[3];
    Point3 t2[3];
    double expected;  ///< not-a-number when the result must be not-a-number
    double tolerance; ///< 0 for a bit-exact result
};

std::ostream& operator<<(std::ostream& out, const FoldCase& c) {
    return out << c.name;
}

// Triangle 2 of the angle cases is (0,0,0), (1,0,0), (0, cos a, sin a): its
// normal is (0, -sin a, cos a), at angle a from triangle 1's (0, 0, 1).
FoldCase tilted(const char* name, double degrees) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    return {name,
            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
            {{0, 0, 0}, {1, 0, 0}, {0, std::cos(a), std::sin(a)}},
            std::sin(a),
            1e-12};
}

const FoldCase k_fold_cases[] = {
    {"one plane, same winding",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
     0.0,
     0.0},
    {"one plane, opposite windings",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
     0.0,
     0.0},
    {"perpendicular planes",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
     1.0,
     0.0},
    // Normals of length 49: 49 * (1 / 49) is one step below 1, and the
    // product of two such components is 1 - 2^-52. Dividing each component by
    // the length instead would give exactly 1.
    {"perpendicular, reciprocal length multiplied in",
     {{0, 0, 0}, {7, 0, 0}, {0, 7, 0}},
     {{0, 0, 0}, {0, 0, 7}, {7, 0, 0}},
     1.0 - 0x1p-52,
     0.0},
    tilted("normals 1 degree apart", 1.0),
    tilted("normals 0.5 degree apart", 0.5),
    tilted("normals 179.5 degrees apart", 179.5),
    {"collinear first triangle",
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     k_nan,
     0.0},
    {"collinear second triangle",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
     k_nan,
     0.0},
    {"two equal corners",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     {{5, 5, 5}, {5, 5, 5}, {0, 1, 0}},
     k_nan,
     0.0},
};

long double reference_fold(const Point3 t1[3], const Point3 t2[3]) {
    using L = long double;
    auto normal = [](const Point3 t[3], L n[3]) {
        const L u[3] = {L(t[1].x) - t[0].x, L(t[1].y) - t[0].y, L(t[1].z) - t[0].z};
        const L v[3] = {L(t[2].x) - t[0].x, L(t[2].y) - t[0].y, L(t[2].z) - t[0].z};
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
    };
    L g[3];
    L h[3];
    normal(t1, g);
    normal(t2, h);
    const L s[3] = {g[1] * h[2] - g[2] * h[1], g[2] * h[0] - g[0] * h[2],
                    g[0] * h[1] - g[1] * h[0]};
    const L len_s = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const L len_g = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    const L len_h = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    return len_s / (len_g * len_h);
}

class GeometryFold : public testing::TestWithParam<FoldCase> {};

TEST_P(GeometryFold, MeasuresSineOfNormalAngle) {
    const FoldCase& c = GetParam();
    const double f = fold_measure(c.t1[0], c.t1[1], c.t1[2], c.t2[0], c.t2[1], c.t2[2]);
    const double expected = c.expected;
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(f)) << f;
        // Not-a-number must never pass for a fold.
        EXPECT_FALSE(f > k_fold_threshold);
    } else if (c.tolerance == 0.0) {
        EXPECT_EQ(f, expected);
    } else {
        EXPECT_NEAR(f, expected, c.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Geometry, GeometryFold, testing::ValuesIn(k_fold_cases),
                         case_name<FoldCase>);

// Triangles in general position, where every component of every cross
// product takes part, against the same sine computed independently in long
// double as |g x h| / (|g| |h|).
TEST(GeometryFoldReference, MatchesSineInGeneralPosition) {
    const struct {
        Point3 t1[3];
        Point3 t2[3];
    } cases[] = {
        {{{0.5, -1, 2}, {3, 0.25, 1}, {-2, 4, 0}}, {{3, 0.25, 1}, {-2, 4, 0}, {1, 1, 7}}},
        {{{1, 2, 3}, {-4, 5, 0.5}, {2, -3, 1}}, {{-1, 0, 2}, {3, 3, -3}, {0.25, 7, 1}}},
        {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}, {{10, 0, 0}, {0, 10, 0}, {10, 10, 5}}},
    };
    for (const auto& c : cases) {
        const double expected = static_cast<double>(reference_fold(c.t1, c.t2));
        const double f = fold_measure(c.t1[0], c.t1[1], c.t1[2], c.t2[0], c.t2[1], c.t2[2]);
        EXPECT_NEAR(f, expected, 1e-12)
            << text(c.t1[0]) << " " << text(c.t1[1]) << " " << text(c.t1[2]) << " / "
            << text(c.t2[0]) << " " << text(c.t2[1]) << " " << text(c.t2[2]);
    }
}

// Which side of the fold threshold the angle cases fall on, and that the
// measure does not depend on which triangle comes first.
TEST(GeometryFoldThreshold, AboutOneDegreeSeparatesFlatFromFolded) {
    const struct {
        double degrees;
        bool folded;
    } cases[] = {{0.0, false}, {0.5, false},  {0.9, false},  {1.0, true},
                 {90.0, true}, {179.0, true}, {179.5, false}};
    for (const auto& c : cases) {
        const FoldCase t = tilted("", c.degrees);
        const double forward = fold_measure(t.t1[0], t.t1[1], t.t1[2], t.t2[0], t.t2[1], t.t2[2]);
        const double backward = fold_measure(t.t2[0], t.t2[1], t.t2[2], t.t1[0], t.t1[1], t.t1[2]);
        EXPECT_EQ(forward > k_fold_threshold, c.folded) << c.degrees << " degrees: " << forward;
        EXPECT_EQ(forward, backward) << c.degrees << " degrees";
    }
}

// ---------------------------------------------------------------------------
// is_convex_quad

struct QuadCase {
    const char* name;
    Point3 q[4];
    int expected;
};

std::ostream& operator<<(std::ostream& out, const QuadCase& c) {
    return out << c.name << ": " << text(c.q[0]) << " " << text(c.q[1]) << " " << text(c.q[2])
               << " " << text(c.q[3]);
}

constexpr double k_below_one = 0.99999999999999989; // the double just below 1
constexpr double k_big = 1e77; // edges whose cross products square past the double range

const QuadCase k_quad_cases[] = {
    {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1},
    {"unit square, reverse order", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, 1},
    {"unit square, starting elsewhere", {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, 1},
    {"trapezoid in a tilted plane", {{0, 0, 0}, {4, 0, 4}, {3, 2, 3}, {1, 2, 1}}, 1},
    //   3 . 2        crossed order: edges 0-1 and 2-3 cross (a bow tie)
    //   0 . 1
    {"crossed bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
    //   (0,2)
    //     |  (1,1)     concave dart: the corner at (1, 1) is reflex
    //     |      (2,1)
    //   (0,0)
    {"concave dart", {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}}, 0},
    {"straight corner", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, 0},
    {"repeated corner", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
    {"skew quadrilateral, corners disagree", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, 0},
    // Corner normals scale with the square of the size and their squared
    // lengths with the fourth power: side 0.03 gives 8.1e-7, side 0.04
    // 2.56e-6 against the bound 1e-6.
    {"square of side 0.03", {{0, 0, 0}, {0.03, 0, 0}, {0.03, 0.03, 0}, {0, 0.03, 0}}, 0},
    {"square of side 0.04", {{0, 0, 0}, {0.04, 0, 0}, {0.04, 0.04, 0}, {0, 0.04, 0}}, 1},
    // A 0.001 by 1 rectangle: every corner normal is (0, 0, +-0.001), whose
    // squared length is the double 1e-6 itself, which passes; a hair
    // narrower falls below it.
    {"corner normal squared exactly at the bound",
     {{0, 0, 0}, {0.001, 0, 0}, {0.001, 1, 0}, {0, 1, 0}},
     1},
    {"corner normal squared just below the bound",
     {{0, 0, 0}, {0.001, 0, 0}, {0.001, k_below_one, 0}, {0, k_below_one, 0}},
     0},
    {"not-a-number in q1", {{k_nan, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0},
    {"not-a-number in q2", {{0, 0, 0}, {1, k_nan, 0}, {1, 1, 0}, {0, 1, 0}}, 0},
    {"not-a-number in q3", {{0, 0, 0}, {1, 0, 0}, {1, 1, k_nan}, {0, 1, 0}}, 0},
    {"not-a-number in q4", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {k_nan, k_nan, k_nan}}, 0},
    // Corner normals of about 1e154: their squared lengths overflow to
    // infinity (which passes the bound), and neighbouring dot products sum
    // infinities of both signs. Here three are +inf and one is not-a-number,
    // which counts -1 like a zero: not unanimous.
    {"one overflowing dot product",
     {{0, 0, 0}, {0, k_big, -k_big}, {k_big, -k_big, -k_big}, {-k_big, -k_big, -k_big}},
     0},
    // Here all four dot products are not-a-number: four -1s are unanimous.
    {"every dot product overflowing",
     {{0, 0, 0}, {k_big, -k_big, k_big}, {k_big, 0, -k_big}, {-k_big, -k_big, -k_big}},
     1},
};

class GeometryConvexQuad : public testing::TestWithParam<QuadCase> {};

TEST_P(GeometryConvexQuad, AcceptsOnlyUnanimousCorners) {
    const QuadCase& c = GetParam();
    EXPECT_EQ(is_convex_quad(c.q[0], c.q[1], c.q[2], c.q[3]), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Geometry, GeometryConvexQuad, testing::ValuesIn(k_quad_cases),
                         case_name<QuadCase>);

} // namespace
} // namespace spanrel
