#include "refine/refine.h"

#include <cmath>
#include <cstddef>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sweep/sweep.h"
#include "tests/unit/test_support.h"

namespace spanrel {
namespace {

using test::case_name;
using test::cond_line_at;
using test::is_recorded;
using test::make_polyline;
using test::recorded_flags;
using test::same;
using test::text;

std::string text(const CondLine& l) {
    return text(l.p1) + " " + text(l.p2) + " " + text(l.c1) + " " + text(l.c2);
}

bool same(const CondLine& l, const CondLine& m) {
    return same(l.p1, m.p1) && same(l.p2, m.p2) && same(l.c1, m.c1) && same(l.c2, m.c2);
}

std::string text(const Facet& f) {
    return text(f.a) + " " + text(f.b) + " " + text(f.c) + " " + text(f.d);
}

struct Triangle {
    Point3 a;
    Point3 b;
    Point3 c;
};

/// A working set as the sweep leaves it: the triangles in slots 0 .. N-1 of
/// kind 3, and a slot N holding something else, which refinement must
/// overwrite with its closing copy.
WorkingSet strip(const std::vector<Triangle>& triangles) {
    WorkingSet work;
    work.facet_count = static_cast<int>(triangles.size());
    work.facets.assign(triangles.size() + 1, Facet{{99, 99, 99}, {99, 99, 99}, {99, 99, 99}, {}});
    work.kinds.assign(triangles.size() + 1, FacetKind::suppressed);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        work.facets[i] = Facet{triangles[i].a, triangles[i].b, triangles[i].c, {}};
        work.kinds[i] = FacetKind::triangle;
    }
    return work;
}

std::string refine(WorkingSet& work) {
    std::ostringstream console;
    refine_surface(work, console);
    return console.str();
}

std::string count_lines(int cond_lines, int quads) {
    return "\nCreating Conditional Lines\n...and condensing coplanar Triangles into Quads\n" +
           std::to_string(cond_lines) + " Conditional Line(s) created\n" +
           std::to_string(2 * quads) + " Triangle(s) condensed into " + std::to_string(quads) +
           " Quad(s)\n";
}

/// Normal of (a, b, c) in that order, for winding checks.
Point3 normal(const Point3& a, const Point3& b, const Point3& c) {
    const Point3 u{b.x - a.x, b.y - a.y, b.z - a.z};
    const Point3 v{c.x - a.x, c.y - a.y, c.z - a.z};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

double dot(const Point3& u, const Point3& v) {
    return u.x * v.x + u.y * v.y + u.z * v.z;
}

// ---------------------------------------------------------------------------
// Strips given facet by facet, with every outcome spelled out.

struct RefineCase {
    std::string name;
    std::vector<Triangle> facets;
    std::vector<FacetKind> kinds;       ///< expected kinds of slots 0 .. N-1
    std::map<int, CondLine> cond_lines; ///< expected flagged pair slots
    std::map<int, Facet> quads;         ///< expected corners of the quads
};

std::ostream& operator<<(std::ostream& out, const RefineCase& c) {
    return out << c.name;
}

constexpr FacetKind k3 = FacetKind::triangle;
constexpr FacetKind k4 = FacetKind::quad;
constexpr FacetKind k6 = FacetKind::absorbed;

// The unit-ish square O X W Y in z = 0, used by several cases.
//
//   Y (0,10) --- W (10,10)
//   |               |
//   O (0,0) ---- X (10,0)
const Point3 k_o{0, 0, 0};
const Point3 k_x{10, 0, 0};
const Point3 k_y{0, 10, 0};
const Point3 k_w{10, 10, 0};

// The rectangle from (0, 0, 0) to (20, 10, 0):
//
//   B0 -- B1 -- B2      y = 10
//   |  \  |  \  |
//   A0 -- A1 -- A2      y = 0
const Point3 k_a0{0, 0, 0};
const Point3 k_a1{10, 0, 0};
const Point3 k_a2{20, 0, 0};
const Point3 k_b0{0, 10, 0};
const Point3 k_b1{10, 10, 0};
const Point3 k_b2{20, 10, 0};

std::vector<RefineCase> refine_cases() {
    std::vector<RefineCase> cases;

    // A single facet meets only its own copy: every corner is shared, so the
    // pair is done without a line or a quad.
    cases.push_back({"one facet", {{k_o, k_x, k_y}}, {k3}, {}, {}});

    // Folded along the edge (10,0,0)-(0,10,0); the second pair, facet 1 with
    // the copy of facet 0, finds the same edge from the other side.
    {
        const Point3 lifted{10, 10, 5};
        cases.push_back({"two facets, folded",
                         {{k_o, k_x, k_y}, {k_x, lifted, k_y}},
                         {k3, k3},
                         {{0, {k_x, k_y, k_o, lifted}}, {1, {k_x, k_y, lifted, k_o}}},
                         {}});
    }
    // Flat and convex: facet 0 becomes a quad in its own winding; pair 1 is
    // blocked (absorbed facet, and the closing copy).
    cases.push_back({"two facets, flat",
                     {{k_o, k_x, k_y}, {k_x, k_w, k_y}},
                     {k4, k6},
                     {},
                     {{0, {k_y, k_o, k_x, k_w}}}});

    // Four flat triangles over the rectangle, as the sweep makes them: two
    // quads, pair 1 blocked by the absorbed facet, pair 3 meeting facet 0's
    // copy without a common edge.
    cases.push_back(
        {"rectangle of four",
         {{k_a0, k_b0, k_a1}, {k_a1, k_b0, k_b1}, {k_a1, k_b1, k_a2}, {k_a2, k_b1, k_b2}},
         {k4, k6, k4, k6},
         {},
         {{0, {k_a1, k_a0, k_b0, k_b1}}, {2, {k_a2, k_a1, k_b1, k_b2}}}});
    cases.push_back({"rectangle of three",
                     {{k_a0, k_b0, k_a1}, {k_a1, k_b0, k_b1}, {k_a1, k_b1, k_a2}},
                     {k4, k6, k3},
                     {},
                     {{0, {k_a1, k_a0, k_b0, k_b1}}}});

    // The rectangle with A0 lifted: pair 0 folds, pair 1 merges, pair 2 is
    // blocked by the absorbed facet.
    {
        const Point3 a0_up{0, 0, 5};
        cases.push_back(
            {"fold, then a quad",
             {{a0_up, k_b0, k_a1}, {k_a1, k_b0, k_b1}, {k_a1, k_b1, k_a2}, {k_a2, k_b1, k_b2}},
             {k3, k4, k6, k3},
             {{0, {k_b0, k_a1, a0_up, k_b1}}},
             {{1, {k_a1, k_b0, k_b1, k_a2}}}});
    }
    // The rectangle with A2 lifted: the absorbed facet 1 still starts pair 1,
    // which folds and gets a line on facet 1's own points.
    {
        const Point3 a2_up{20, 0, 5};
        cases.push_back({"quad, then a fold on the absorbed facet",
                         {{k_a0, k_b0, k_a1}, {k_a1, k_b0, k_b1}, {k_a1, k_b1, a2_up}},
                         {k4, k6, k3},
                         {{1, {k_a1, k_b1, k_b0, a2_up}}},
                         {{0, {k_a1, k_a0, k_b0, k_b1}}}});
    }

    // Corners count as shared when strictly closer than 0.1:
    //   P = (0,0,0) (0,10,0) (10,0,0),  Q = (0,10,0) (d,0,0) (-10,5,5).
    // At d = 0.1 only (0,10,0) is shared and nothing is recorded; at 0.0625
    // the pair folds along the edge, and each line takes the ends from the
    // first facet of its pair.
    {
        const Point3 p1{0, 0, 0};
        const Point3 p2{0, 10, 0};
        const Point3 p3{10, 0, 0};
        const Point3 q3{-10, 5, 5};
        cases.push_back({"corner 0.1 away is not shared",
                         {{p1, p2, p3}, {p2, {0.1, 0, 0}, q3}},
                         {k3, k3},
                         {},
                         {}});
        const Point3 near{0.0625, 0, 0};
        cases.push_back({"corner 0.0625 away is shared",
                         {{p1, p2, p3}, {p2, near, q3}},
                         {k3, k3},
                         {{0, {p1, p2, p3, q3}}, {1, {p2, near, q3, p3}}},
                         {}});
    }
    // A fold along a common edge of Manhattan length s, perpendicular planes:
    //   P = (0,0,0) (s,0,0) (0,0,5),  Q = (s,0,0) (0,0,0) (0,5,0).
    // An edge 0.1 long is too short for a line; 0.125 gets one on each pair.
    for (const double s : {0.1, 0.125}) {
        const Point3 e{s, 0, 0};
        const Point3 up{0, 0, 5};
        const Point3 side{0, 5, 0};
        std::map<int, CondLine> lines;
        if (s > 0.1) {
            lines = {{0, {k_o, e, up, side}}, {1, {e, k_o, side, up}}};
        }
        cases.push_back({"common edge " + std::to_string(s) + " long",
                         {{k_o, e, up}, {e, k_o, side}},
                         {k3, k3},
                         lines,
                         {}});
    }

    // Both shared corners of P lie near Q's first corner M = (0.075, 0, 0),
    // 0.15 apart from each other: Q has two unshared corners, and the later
    // one, (5, 0, 10), is the second control point. Q stands in y = 0,
    // upright on P.
    {
        const Point3 m{0.075, 0, 0};
        const Point3 a_far{0.15, 0, 0};
        const Point3 q2{0, 0, 10};
        const Point3 q3{5, 0, 10};
        cases.push_back({"two unshared corners in the second facet",
                         {{k_o, a_far, k_y}, {m, q2, q3}},
                         {k3, k3},
                         {{0, {k_o, a_far, k_y, q3}}},
                         {}});
    }

    // Pairs where one side has no corner off the common edge are done. A'
    // lies within 0.1 of O, so a triangle holding both has every corner
    // shared with (O, X, Y).
    {
        const Point3 a_up{0, 0, 0.05};    // off the plane: a fold of 90 degrees
        const Point3 a_in{0.05, 0.05, 0}; // in the plane: flat
        cases.push_back(
            {"same three points twice", {{k_o, k_x, k_y}, {k_o, k_y, k_x}}, {k3, k3}, {}, {}});
        cases.push_back({"second facet all shared, folded",
                         {{k_o, k_x, k_y}, {k_o, a_up, k_x}},
                         {k3, k3},
                         {},
                         {}});
        cases.push_back({"second facet all shared, flat",
                         {{k_o, k_x, k_y}, {k_o, a_in, k_x}},
                         {k3, k3},
                         {},
                         {}});
        cases.push_back({"first facet all shared, folded",
                         {{k_o, a_up, k_x}, {k_o, k_x, k_y}},
                         {k3, k3},
                         {},
                         {}});
    }

    // The last facet lies flat against facet 0's copy and would make the
    // convex square X W Y O with it; the seam is never merged. The middle
    // facet rises to Z, so pairs 0 and 1 fold.
    {
        const Point3 z{5, 5, 10};
        cases.push_back({"seam never merges",
                         {{k_o, k_x, k_y}, {k_x, k_y, z}, {k_x, k_w, k_y}},
                         {k3, k3, k3},
                         {{0, {k_x, k_y, k_o, z}}, {1, {k_x, k_y, z, k_w}}},
                         {}});
    }
    // A collinear facet has no normal: the fold measure is not a number,
    // which is taken as flat (no line), and its straight corner stops the
    // merge.
    cases.push_back({"collinear facet",
                     {{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {{10, 0, 0}, {20, 0, 0}, {15, 0, 10}}},
                     {k3, k3},
                     {},
                     {}});

    // The quad keeps the first facet's winding whichever corner is unshared:
    // it starts at the corner before O in P's cyclic order, then O, then the
    // corner after O, then W. Every rotation of P, in both windings.
    {
        const std::vector<Triangle> ccw = {{k_o, k_x, k_y}, {k_x, k_y, k_o}, {k_y, k_o, k_x}};
        const std::vector<Triangle> cw = {{k_o, k_y, k_x}, {k_y, k_x, k_o}, {k_x, k_o, k_y}};
        for (std::size_t r = 0; r < 3; ++r) {
            cases.push_back({"winding kept, O X Y rotated " + std::to_string(r),
                             {ccw[r], {k_x, k_w, k_y}},
                             {k4, k6},
                             {},
                             {{0, {k_y, k_o, k_x, k_w}}}});
            cases.push_back({"winding kept, O Y X rotated " + std::to_string(r),
                             {cw[r], {k_x, k_w, k_y}},
                             {k4, k6},
                             {},
                             {{0, {k_x, k_o, k_y, k_w}}}});
        }
    }
    return cases;
}

class RefineStrip : public testing::TestWithParam<RefineCase> {};

TEST_P(RefineStrip, RecordsLinesAndQuads) {
    const RefineCase& c = GetParam();
    WorkingSet work = strip(c.facets);
    const std::string console = refine(work);
    const int count = static_cast<int>(c.facets.size());
    ASSERT_EQ(work.facet_count, count);
    ASSERT_EQ(work.cond_lines.size(), c.facets.size());

    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        EXPECT_EQ(work.kinds[at], c.kinds[at]) << "kind " << i;
        const Facet& f = work.facets[at];
        const auto quad = c.quads.find(i);
        if (quad != c.quads.end()) {
            EXPECT_TRUE(same(f.a, quad->second.a) && same(f.b, quad->second.b) &&
                        same(f.c, quad->second.c) && same(f.d, quad->second.d))
                << "quad " << i << " is " << text(f) << ", expected " << text(quad->second);
        } else {
            // Triangles and absorbed facets keep their points.
            const Triangle& t = c.facets[at];
            EXPECT_TRUE(same(f.a, t.a) && same(f.b, t.b) && same(f.c, t.c))
                << "facet " << i << " changed to " << text(f);
        }
        const auto line = c.cond_lines.find(i);
        if (line != c.cond_lines.end()) {
            EXPECT_TRUE(is_recorded(work.cond_lines, at)) << "line " << i;
            EXPECT_TRUE(same(cond_line_at(work.cond_lines, at), line->second))
                << "line " << i << " is " << text(cond_line_at(work.cond_lines, at))
                << ", expected " << text(line->second);
        } else {
            EXPECT_FALSE(is_recorded(work.cond_lines, at)) << "line " << i;
        }
    }

    // Slot N holds facet 0's triangle as it came in, even when facet 0 is now
    // a quad.
    const Facet& closing = work.facets[c.facets.size()];
    EXPECT_TRUE(same(closing.a, c.facets[0].a) && same(closing.b, c.facets[0].b) &&
                same(closing.c, c.facets[0].c))
        << "closing copy " << text(closing);
    EXPECT_EQ(work.kinds[c.facets.size()], FacetKind::triangle);

    EXPECT_EQ(console,
              count_lines(static_cast<int>(c.cond_lines.size()), static_cast<int>(c.quads.size())));
}

INSTANTIATE_TEST_SUITE_P(Refine, RefineStrip, testing::ValuesIn(refine_cases()),
                         case_name<RefineCase>);

// With no facets nothing is paired: the closing copy is slot 0 onto itself,
// the pair stores are empty and both counts are 0.
TEST(RefineEmpty, NoFacetsNoPairs) {
    WorkingSet work = strip({});
    EXPECT_EQ(refine(work), count_lines(0, 0));
    EXPECT_EQ(work.kinds[0], FacetKind::triangle);
    EXPECT_EQ(work.cond_lines.recorded_count(), 0u);
    EXPECT_TRUE(work.cond_lines.empty());
}

// Only triangles pair up, and an absorbed facet only as the first of a pair:
// the folded two-facet strip with its kinds set beforehand.
TEST(RefineKindGate, SkipsPairsWithOtherKinds) {
    const Point3 lifted{10, 10, 5};
    const struct {
        FacetKind kind0;
        FacetKind kind1;
        std::vector<int> flags;
    } cases[] = {
        {k3, k3, {1, 1}},
        {k6, k3, {1, 1}},
        {k4, k3, {0, 1}},
        {FacetKind::suppressed, k3, {0, 1}},
        {k3, k6, {0, 1}},
        {k3, k4, {0, 0}},
        {k3, FacetKind::suppressed, {0, 0}},
    };
    for (const auto& c : cases) {
        WorkingSet work = strip({{k_o, k_x, k_y}, {k_x, lifted, k_y}});
        work.kinds[0] = c.kind0;
        work.kinds[1] = c.kind1;
        refine(work);
        EXPECT_EQ(recorded_flags(work.cond_lines), c.flags)
            << "kinds " << static_cast<int>(c.kind0) << ", " << static_cast<int>(c.kind1);
    }
}

// ---------------------------------------------------------------------------
// The hexagon strip, swept and refined.

/// A closed hexagon of radius r at height h, starting at angle 0 and turning
/// counter-clockwise. Corner k is (r cos(k pi/3), r sin(k pi/3), h) with the
/// angle k * pi / 3 formed in double and std::cos / std::sin of it; the
/// closing point is corner 0 itself, so the loop closes exactly.
std::vector<Point3> hexagon(double r, double h) {
    std::vector<Point3> points;
    for (int k = 0; k < 6; ++k) {
        const double angle = k * std::numbers::pi / 3.0;
        points.push_back({r * std::cos(angle), r * std::sin(angle), h});
    }
    points.push_back(points[0]);
    return points;
}

bool is_one_of(const Point3& p, std::initializer_list<Point3> candidates) {
    for (const Point3& q : candidates) {
        if (same(p, q)) {
            return true;
        }
    }
    return false;
}

// Radius 20 below, radius 10 above at height `h`: the default sweep makes two
// triangles between each pair of matching sides (a planar trapezoid, since
// the sides are parallel), twelve in all.
void check_hexagon_strip(double h, bool folded) {
    const std::vector<Point3> outer = hexagon(20, 0);
    const std::vector<Point3> inner = hexagon(10, h);
    WorkingSet work;
    work.line1 = make_polyline(outer);
    work.line2 = make_polyline(inner);
    std::ostringstream sweep_console;
    sweep_triangles(RunOptions{}, work, sweep_console);
    ASSERT_EQ(work.facet_count, 12);
    const WorkingSet swept = work;

    const std::string console = refine(work);
    EXPECT_EQ(console, count_lines(folded ? 6 : 0, 6));

    for (int k = 0; k < 6; ++k) {
        const std::size_t quad_slot = static_cast<std::size_t>(2 * k);
        const std::size_t line_slot = quad_slot + 1;
        const Point3& a0 = outer[static_cast<std::size_t>(k)];
        const Point3& a1 = outer[static_cast<std::size_t>(k + 1)];
        const Point3& b0 = inner[static_cast<std::size_t>(k)];
        const Point3& b1 = inner[static_cast<std::size_t>(k + 1)];
        const Point3& a2 = outer[static_cast<std::size_t>((k + 2) % 6)];
        const Point3& b2 = inner[static_cast<std::size_t>((k + 2) % 6)];

        // Pair 2k: the two triangles of side k become one quad over exactly
        // that side's four corners, wound like the sweep's triangle.
        EXPECT_EQ(work.kinds[quad_slot], FacetKind::quad) << "side " << k;
        EXPECT_EQ(work.kinds[line_slot], FacetKind::absorbed) << "side " << k;
        EXPECT_FALSE(is_recorded(work.cond_lines, quad_slot)) << "side " << k;
        const Facet& q = work.facets[quad_slot];
        for (const Point3& corner : {q.a, q.b, q.c, q.d}) {
            EXPECT_TRUE(is_one_of(corner, {a0, a1, b0, b1}))
                << "side " << k << ": quad corner " << text(corner);
        }
        for (const Point3& corner : {a0, a1, b0, b1}) {
            EXPECT_TRUE(is_one_of(corner, {q.a, q.b, q.c, q.d}))
                << "side " << k << ": corner " << text(corner) << " missing from " << text(q);
        }
        const Facet& before = swept.facets[quad_slot];
        EXPECT_GT(dot(normal(q.a, q.b, q.c), normal(before.a, before.b, before.c)), 0.0)
            << "side " << k << ": quad " << text(q) << " turned over";

        // Pair 2k + 1: the fold between side k and side k + 1, on their common
        // edge a1-b1, with one control point on each side. Pair 11 is the seam
        // against the copy of facet 0.
        EXPECT_EQ(is_recorded(work.cond_lines, line_slot), folded) << "side " << k;
        if (folded) {
            const CondLine l = cond_line_at(work.cond_lines, line_slot);
            EXPECT_TRUE((same(l.p1, a1) && same(l.p2, b1)) || (same(l.p1, b1) && same(l.p2, a1)))
                << "side " << k << ": line " << text(l);
            EXPECT_TRUE(is_one_of(l.c1, {a0, b0})) << "side " << k << ": line " << text(l);
            EXPECT_TRUE(is_one_of(l.c2, {a2, b2})) << "side " << k << ": line " << text(l);
        }
    }
}

struct HexagonCase {
    const char* name;
    double height; ///< of the inner hexagon
    bool folded;   ///< whether the sides fold against one another
};

void PrintTo(const HexagonCase& c, std::ostream* out) {
    *out << c.name;
}

const HexagonCase k_hexagon_cases[] = {
    {"raised_inner_hexagon_six_quads_six_lines", 10, true},
    {"flat_annulus_six_quads_no_line", 0, false},
};

class RefineHexagonStrip : public testing::TestWithParam<HexagonCase> {};

TEST_P(RefineHexagonStrip, QuadsOnEverySideLinesWhereItFolds) {
    check_hexagon_strip(GetParam().height, GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(Refine, RefineHexagonStrip, testing::ValuesIn(k_hexagon_cases),
                         test::case_name<HexagonCase>);

// ---------------------------------------------------------------------------
// A long strip, large enough that the pairs are measured on several threads:
// stretches flat enough to merge, bumps that fold, and repeated points. Every
// thread count must give what one thread gives; a stretch border that skips
// or repeats a pair changes a kind, a quad or a conditional line.
TEST(RefineThreads, SameSurfaceForEveryThreadCount) {
    std::vector<Point3> line1;
    std::vector<Point3> line2;
    unsigned state = 12345u;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % 8u;
    };
    for (int k = 0; k <= 30000; ++k) {
        const bool bumpy = (k / 500) % 2 == 1;
        const double z1 = bumpy ? 0.5 * next() : 0.0;
        line1.push_back({static_cast<double>(k), 0, z1});
        // Now and then line 2 stays on a point, so that pairs repeat corners.
        const int j = next() == 0 && k > 0 ? k - 1 : k;
        line2.push_back({1.3 * j, 10, bumpy ? 0.25 * next() : 0.0});
    }
    WorkingSet swept;
    swept.line1 = make_polyline(line1);
    swept.line2 = make_polyline(line2);
    std::ostringstream sweep_console;
    sweep_triangles(RunOptions{}, swept, sweep_console);
    ASSERT_GT(swept.facet_count, 40000);

    WorkingSet one = swept;
    const std::string console = refine(one);
    int quads = 0;
    for (int i = 0; i < one.facet_count; ++i) {
        quads += one.kinds[static_cast<std::size_t>(i)] == FacetKind::quad ? 1 : 0;
    }
    ASSERT_GT(quads, 1000) << "the strip must merge";
    ASSERT_GT(one.cond_lines.recorded_count(), 1000u) << "the strip must fold";

    for (const int threads : {2, 7}) {
        WorkingSet work = swept;
        std::ostringstream refine_console;
        refine_surface(work, refine_console, threads);
        EXPECT_EQ(refine_console.str(), console) << threads << " threads";
        ASSERT_EQ(work.cond_lines.recorded_count(), one.cond_lines.recorded_count());
        for (std::size_t i = 0; i < static_cast<std::size_t>(one.facet_count); ++i) {
            ASSERT_EQ(work.kinds[i], one.kinds[i]) << threads << " threads, kind " << i;
            ASSERT_EQ(is_recorded(work.cond_lines, i), is_recorded(one.cond_lines, i))
                << threads << " threads, line " << i;
            const Facet& f = work.facets[i];
            const Facet& g = one.facets[i];
            ASSERT_TRUE(same(f.a, g.a) && same(f.b, g.b) && same(f.c, g.c) && same(f.d, g.d))
                << threads << " threads, facet " << i << ": " << text(f) << " against " << text(g);
            ASSERT_TRUE(same(cond_line_at(work.cond_lines, i), cond_line_at(one.cond_lines, i)))
                << threads << " threads, line " << i;
        }
    }
}

} // namespace
} // namespace spanrel
