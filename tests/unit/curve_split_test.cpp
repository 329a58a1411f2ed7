// Curves within chains, duplicate edges, selections joined into one path and
// loops lined up: the steps a whole run of spanrel-curves would hide.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "curves/chains.h"
#include "curves/curve_split.h"
#include "curves/edge_duplicates.h"
#include "curves/end_grid.h"
#include "curves/loop_align.h"
#include "curves/pair_suggest.h"
#include "curves/selection.h"
#include "lines/end_links.h"
#include "tests/unit/test_support.h"

namespace spanrel {
namespace {

std::vector<SourceEdge> edges_of(const std::vector<std::pair<Point3, Point3>>& ends) {
    std::vector<SourceEdge> edges;
    int line = 1;
    for (const auto& [a, b] : ends) {
        edges.push_back(SourceEdge{a, b, 0, line++});
    }
    return edges;
}

/// A regular polygon of `sides` in the xz plane, its edges from angle 0 on.
std::vector<std::pair<Point3, Point3>> polygon(int sides, double radius, double y) {
    std::vector<std::pair<Point3, Point3>> ends;
    for (int k = 0; k < sides; ++k) {
        const double a = 2.0 * std::numbers::pi * k / sides;
        const double b = 2.0 * std::numbers::pi * (k + 1) / sides;
        ends.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                        {radius * std::cos(b), y, radius * std::sin(b)}});
    }
    return ends;
}

std::vector<ChainCurve> curves_of(const std::vector<SourceEdge>& edges, double corner) {
    const std::vector<EdgeChain> chains = find_chains(edges);
    EXPECT_EQ(chains.size(), 1u);
    return split_chain(chains[0], edges, corner);
}

TEST(CurveSplit, CutAtCornersSharperThanTheThreshold) {
    struct Case {
        const char* name;
        std::vector<std::pair<Point3, Point3>> ends;
        double corner;
        std::size_t curves;
    };
    const Case cases[] = {
        {"8-segment circle turns 45 degrees a segment", polygon(8, 10, 0), 60, 1},
        {"the same circle under a 40 degree threshold", polygon(8, 10, 0), 40, 8},
        {"a turn of exactly the threshold stays whole", polygon(8, 10, 0), 45.0000001, 1},
        {"a rectangle's corners cut it",
         {{{0, 0, 0}, {20, 0, 0}},
          {{20, 0, 0}, {20, 0, 10}},
          {{20, 0, 10}, {0, 0, 10}},
          {{0, 0, 10}, {0, 0, 0}}},
         60,
         4},
        {"three ends meeting are a branch point, whatever the angles",
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{10, 0, 0}, {20, 0, 1}}},
         179,
         3},
        {"ends 0.05 apart meet",
         {{{0, 0, 0}, {10, 0, 0}}, {{10.05, 0, 0}, {20, 0, 0}}, {{20, 0, 0}, {20, 0, 10}}},
         60,
         2},
        {"a gentle run whose joints lie 0.05 apart stays whole",
         {{{0, 0, 0}, {10, 0, 0}}, {{10.05, 0, 0}, {20, 0, 1}}, {{20, 0, 1.05}, {30, 0, 3}}},
         60,
         1},
        {"a line shorter than the tolerance is a point where four ends meet",
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10.05, 0, 0}}, {{10.05, 0, 0}, {20, 0, 0}}},
         60,
         3},
        {"a triangle turns 120 degrees at each corner", polygon(3, 10, 0), 130, 1},
        {"the same triangle cut at each corner", polygon(3, 10, 0), 100, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(curves_of(edges_of(c.ends), c.corner).size(), c.curves) << c.name;
    }
}

TEST(CurveSplit, CurvesRunFromTheCutBeforeTheirLowestEdge) {
    // A leg and an arch of two lines, drawn in scrambled order and
    // directions; a line apart that is a chain of its own.
    const std::vector<SourceEdge> edges = edges_of({{{0, 0, 0}, {0, 0, 10}},
                                                    {{10, 0, 20}, {5, 0, 17}},
                                                    {{10, 0, 0}, {10, 0, 10}},
                                                    {{0, 0, 10}, {5, 0, 17}}});
    const std::vector<EdgeChain> chains = find_chains(edges);
    ASSERT_EQ(chains.size(), 2u);
    // At 0 0 10 the travel turns 35.5 degrees, at 5 0 17 23.5 degrees.
    EXPECT_EQ(split_chain(chains[0], edges, 40).size(), 1u);
    const std::vector<ChainCurve> sharp = split_chain(chains[0], edges, 30);
    ASSERT_EQ(sharp.size(), 2u);
    // Curve 1 holds edge 0, walked forward; curve 2 edges 1 and 3, in the
    // direction of edge 1, its lowest.
    ASSERT_EQ(sharp[0].steps.size(), 1u);
    EXPECT_EQ(sharp[0].steps[0].edge, 0);
    EXPECT_FALSE(sharp[0].steps[0].reversed);
    ASSERT_EQ(sharp[1].steps.size(), 2u);
    EXPECT_EQ(sharp[1].steps[0].edge, 1);
    EXPECT_FALSE(sharp[1].steps[0].reversed);
    EXPECT_EQ(sharp[1].steps[1].edge, 3);
    EXPECT_TRUE(sharp[1].steps[1].reversed);
    EXPECT_FALSE(sharp[1].closed);
    EXPECT_NEAR(sharp[1].length, std::hypot(5.0, 3.0) + std::hypot(5.0, 7.0), 1e-12);
}

TEST(CurveSplit, OneCurveIsTheChainAsSpanrelWalksIt) {
    // A triangle whose corners turn the travel 26.6, 148.6 and 175.2 degrees.
    const std::vector<SourceEdge> edges =
        edges_of({{{0, 0, 0}, {10, 0, 0}}, {{12, 0, 1}, {10, 0, 0}}, {{12, 0, 1}, {0, 0, 0}}});
    const std::vector<EdgeChain> chains = find_chains(edges);
    ASSERT_EQ(chains.size(), 1u);
    // Cut at one corner only: one closed curve, the chain itself.
    const std::vector<ChainCurve> one = split_chain(chains[0], edges, 160);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(chain_is_one_curve(chains[0], one));
    EXPECT_TRUE(one[0].closed);
    ASSERT_EQ(one[0].steps.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(one[0].steps[k].edge, chains[0].steps[k].edge);
        EXPECT_EQ(one[0].steps[k].reversed, chains[0].steps[k].reversed);
    }
    // Two cuts make two open curves, three cuts three.
    const std::vector<ChainCurve> two = split_chain(chains[0], edges, 100);
    EXPECT_FALSE(chain_is_one_curve(chains[0], two));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FALSE(two[0].closed);
    EXPECT_EQ(two[0].steps.size(), 2u); // edges 0 and 1, through the gentle corner
    EXPECT_EQ(split_chain(chains[0], edges, 20).size(), 3u);
}

TEST(CurveSplit, ChainsWhoseEndsMeetInTwosSplitAsAnyOther) {
    // A chain whose ends meet in twos is told one curve from its walk; the
    // same chain, not marked so, goes through the meetings of its ends. Both
    // ways give the same curves, on chains at the edge of the quick way:
    // a third end at a joint, a joint almost 0.1 apart, a line whose
    // ends meet, loops with one and two sharp corners, a corner at the
    // threshold.
    struct Case {
        const char* name;
        std::vector<std::pair<Point3, Point3>> ends;
        bool in_twos;
    };
    const Case cases[] = {
        {"open, gentle", {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 3}}}, true},
        {"open, sharp", {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 0, 10}}}, true},
        {"joint 0.09 apart", {{{0, 0, 0}, {10, 0, 0}}, {{10.04, 0, 0.05}, {20, 0, 0}}}, true},
        {"drawn backwards", {{{10, 0, 0}, {0, 0, 0}}, {{20, 0, 1}, {10, 0, 0}}}, true},
        {"third end at a joint",
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{10, 0, 0}, {10, 0, 5}}},
         false},
        {"two ends near one",
         {{{0, 0, 0}, {10, 0, 0}}, {{10.06, 0, 0}, {20, 0, 0}}, {{9.95, 0, 0}, {9, 0, 9}}},
         false},
        {"one line's ends meet", {{{0, 0, 0}, {0.05, 0, 0}}}, false},
        {"square, four sharp corners", polygon(4, 10, 0), true},
        {"hexagon at the corner", polygon(6, 10, 0), true},
        {"octagon", polygon(8, 10, 0), true},
        {"square with one corner eased",
         {{{0, 0, 0}, {10, 0, 0}},
          {{10, 0, 0}, {12, 0, 5}},
          {{12, 0, 5}, {10, 0, 10}},
          {{10, 0, 10}, {0, 0, 10}},
          {{0, 0, 10}, {0, 0, 0}}},
         true},
        {"closed triangle, one gentle corner",
         {{{0, 0, 0}, {10, 0, 0}}, {{12, 0, 1}, {10, 0, 0}}, {{12, 0, 1}, {0, 0, 0}}},
         true},
    };
    for (const Case& c : cases) {
        const std::vector<SourceEdge> edges = edges_of(c.ends);
        const std::vector<EdgeChain> chains = find_chains(edges);
        ASSERT_EQ(chains.size(), 1u) << c.name;
        EXPECT_EQ(chains[0].ends_meet_in_twos, c.in_twos) << c.name;
        EdgeChain unmarked = chains[0];
        unmarked.ends_meet_in_twos = false;
        for (const double corner : {0.0, 20.0, 30.0, 45.0, 60.0, 90.0, 100.0, 160.0, 179.5}) {
            const std::vector<ChainCurve> quick = split_chain(chains[0], edges, corner);
            const std::vector<ChainCurve> general = split_chain(unmarked, edges, corner);
            ASSERT_EQ(quick.size(), general.size()) << c.name << " at " << corner;
            for (std::size_t k = 0; k < quick.size(); ++k) {
                EXPECT_EQ(quick[k].closed, general[k].closed) << c.name << " at " << corner;
                EXPECT_EQ(quick[k].length, general[k].length) << c.name << " at " << corner;
                ASSERT_EQ(quick[k].steps.size(), general[k].steps.size())
                    << c.name << " at " << corner;
                for (std::size_t s = 0; s < quick[k].steps.size(); ++s) {
                    EXPECT_EQ(quick[k].steps[s].edge, general[k].steps[s].edge) << c.name;
                    EXPECT_EQ(quick[k].steps[s].reversed, general[k].steps[s].reversed) << c.name;
                }
            }
        }
    }
}

/// The ends of a grid on `points`, point k as end k of the edges point 2i
/// to point 2i + 1 (an odd last point closes on itself), must be those the
/// comparison of every pair finds; `kept` tells which way the grid answers.
void expect_grid_finds_every_comparison(std::vector<Point3> points, bool kept = true) {
    if (points.size() % 2 != 0) {
        points.push_back(points.back());
    }
    std::vector<SourceEdge> edges;
    for (std::size_t k = 0; k < points.size(); k += 2) {
        edges.push_back(SourceEdge{points[k], points[k + 1], 0, 1});
    }
    const EndGrid grid(edges);
    EXPECT_EQ(grid.kept_lists(), kept);
    for (std::size_t q = 0; q < points.size(); ++q) {
        std::vector<int> found;
        grid.near_end(edges, q,
                      [&found](std::size_t end) { found.push_back(static_cast<int>(end)); });
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<int> expected;
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (k != q && manhattan_distance(points[k], points[q]) <= k_tolerance) {
                expected.push_back(static_cast<int>(k));
            }
        }
        const Point3& p = points[q];
        EXPECT_EQ(found, expected) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(EndGrid, FindsWhatEveryComparisonFinds) {
    // Points on a fine lattice near the cells' borders, at exactly the
    // tolerance and a hair either side, some huge or not numbers.
    std::mt19937_64 random(19);
    std::vector<Point3> points;
    const double steps[] = {0.0, 0.05, 0.1, 0.1 + 1e-12, 0.2, -0.1, 0.3, 1e-17, 0.0999999999};
    for (int k = 0; k < 600; ++k) {
        const auto pick = [&random, &steps]() {
            return steps[random() % 9] + static_cast<double>(random() % 3) * 0.1;
        };
        points.push_back(Point3{pick(), pick(), pick()});
    }
    points.push_back(Point3{1e12, 0.0, 0.0});
    points.push_back(Point3{1e12 + 0.05, 0.0, 0.0});
    points.push_back(Point3{std::nan(""), 0.0, 0.0});
    points.push_back(Point3{1e300, 0.0, 0.0});
    // So many on so small a lattice crowd the grid; spread over whole cells
    // apart, the same places within the cells keep their lists.
    expect_grid_finds_every_comparison(points, false);
    for (Point3& p : points) {
        p.x += 3.0 * static_cast<double>(random() % 200);
        p.z -= 2.0 * static_cast<double>(random() % 200);
    }
    expect_grid_finds_every_comparison(points, true);
}

TEST(EndGrid, CrowdedEndsFindWhatEveryComparisonFinds) {
    // Hundreds of ends at one point and around it: the lists would grow far
    // beyond the ends' count, so each question searches the cells again.
    std::vector<Point3> points;
    for (int k = 0; k < 400; ++k) {
        points.push_back(Point3{0.01 * (k % 7), 0.5 + 0.01 * (k % 5), 0.0});
        points.push_back(Point3{static_cast<double>(k), 50.0, 0.0});
    }
    points.push_back(Point3{0.5, 0.5, 0.0});
    expect_grid_finds_every_comparison(points, false);
}

TEST(EdgeDuplicates, EdgesOnOtherEdgesCountOnce) {
    std::vector<SourceEdge> edges = edges_of({
        {{0, 0, 0}, {10, 0, 0}},
        {{10, 0, 0}, {0, 0, 0}},         // the other way round
        {{0.04, 0, 0.05}, {10, 0.1, 0}}, // both ends within 0.1
        {{0, 0, 0}, {10, 0.11, 0}},      // one end 0.11 away: another edge
        {{0, 0, 0}, {0, 0, 10}},         // shares one end only
        {{0, 0, 10}, {0, 0, 0}},         // a duplicate of that one
    });
    EXPECT_EQ(drop_duplicate_edges(edges), 3);
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[0].source_line, 1);
    EXPECT_EQ(edges[1].source_line, 4);
    EXPECT_EQ(edges[2].source_line, 5);
}

TEST(EdgeDuplicates, FoundWithTheLinksAsAlone) {
    // The search of each end that links the ends marks the duplicates as
    // find_duplicate_edges does: on a lattice of tenths where many edges lie
    // on others (either way round, copies of copies, ends at the tolerance),
    // sparse and crowded so that the grid searches its cells again, and
    // with no duplicate, where the links are those of link_edge_ends.
    std::mt19937_64 random(29);
    const auto lattice = [&random](int spread) {
        return Point3{0.05 * static_cast<double>(random() % static_cast<unsigned>(spread)),
                      0.05 * static_cast<double>(random() % 2), 0.0};
    };
    struct Case {
        const char* name;
        int edges;
        int spread;
    };
    const Case cases[] = {{"sparse", 300, 60}, {"crowded", 300, 6}, {"one copy", 2, 1}};
    for (const Case& c : cases) {
        std::vector<SourceEdge> edges;
        for (int k = 0; k < c.edges; ++k) {
            edges.push_back(SourceEdge{lattice(c.spread), lattice(c.spread), 0, k + 1});
        }
        const EndGrid grid(edges);
        int count = 0;
        const std::vector<char> expected = find_duplicate_edges(edges, grid, count);
        EXPECT_GT(count, 0) << c.name;
        const LinkedEnds linked = link_ends_of(edges, grid, true);
        EXPECT_EQ(linked.duplicates, count) << c.name;
        EXPECT_EQ(linked.duplicate, expected) << c.name;
    }
    // Without duplicates: the links link_edge_ends writes.
    std::vector<SourceEdge> edges;
    for (int k = 0; k < 200; ++k) {
        edges.push_back(SourceEdge{lattice(400), lattice(400), 0, k + 1});
    }
    int count = 0;
    find_duplicate_edges(edges, EndGrid(edges), count);
    drop_duplicate_edges(edges);
    const EndGrid grid(edges);
    const LinkedEnds linked = link_ends_of(edges, grid, true);
    EXPECT_EQ(linked.duplicates, 0);
    std::vector<EndLink> links;
    link_edge_ends(edges, grid, links);
    ASSERT_EQ(linked.links.size(), links.size());
    for (std::size_t q = 0; q < links.size(); ++q) {
        EXPECT_EQ(linked.links[q].partner_segment, links[q].partner_segment) << q;
        EXPECT_EQ(linked.links[q].partner_end, links[q].partner_end) << q;
    }
    EXPECT_GT(count, 0); // some were dropped before
}

CurvePath path_of(const std::vector<std::pair<Point3, Point3>>& ends) {
    CurvePath path;
    for (const auto& [a, b] : ends) {
        path.push_back(DirectedEdge{a, b, 0, 1});
    }
    return path;
}

TEST(LoopAlign, StartsAtTheGuidesAngleAndRunsTheSameWayRound) {
    const CurvePath guide = path_of(polygon(16, 10, 0));
    // The same circle at another height and radius, started a quarter turn on.
    std::vector<std::pair<Point3, Point3>> turned = polygon(16, 20, -10);
    std::rotate(turned.begin(), turned.begin() + 4, turned.end());
    CurvePath lined = align_loop(path_of(turned), guide);
    EXPECT_NEAR(lined[0].from.x, 20, 1e-12);
    EXPECT_NEAR(lined[0].from.z, 0, 1e-12);
    EXPECT_GT(lined[0].to.z, 0); // the guide runs towards +z
    // Mirrored: the same points the other way round start there and turn back.
    lined = align_loop(reversed_path(path_of(turned)), guide);
    EXPECT_NEAR(lined[0].from.x, 20, 1e-12);
    EXPECT_GT(lined[0].to.z, 0);
    EXPECT_NEAR(lined.back().to.x, 20, 1e-12);
    // An open path is left as it is.
    const CurvePath open = path_of({{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {5, 0, 5}}});
    lined = align_loop(open, guide);
    EXPECT_TRUE(test::same(lined[0].from, open[0].from));
}

TEST(LoopAlign, CentredSoThatAShearedLoopStartsAtTheSameAngle) {
    // The guide's circle in the plane y = 0; the loop is the same circle
    // moved 30 along x and 25 up. The loop's point nearest the guide's start
    // (10, 0, 0) without centring would be its point at 180 degrees.
    const CurvePath guide = path_of(polygon(16, 10, 0));
    std::vector<std::pair<Point3, Point3>> moved;
    for (auto [a, b] : polygon(16, 10, 25)) {
        a.x += 30;
        b.x += 30;
        moved.push_back({a, b});
    }
    std::rotate(moved.begin(), moved.begin() + 8, moved.end());
    const CurvePath lined = align_loop(path_of(moved), guide);
    EXPECT_NEAR(lined[0].from.x, 40, 1e-12);
    EXPECT_NEAR(lined[0].from.z, 0, 1e-12);
}

TEST(Selection, PiecesReadAsWritten) {
    struct Case {
        const char* word;
        bool ok;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"3", true, 1},           {"3.1", true, 1},  {"@12", true, 1},  {"3.1+@2+4", true, 3},
        {"", false, 0},           {"0", false, 0},   {"03", false, 0},  {"3.", false, 0},
        {".1", false, 0},         {"3.0", false, 0}, {"@", false, 0},   {"@0", false, 0},
        {"3+", false, 0},         {"+3", false, 0},  {"1.x", false, 0}, {"1.2.3", false, 0},
        {"1234567890", false, 0},
    };
    for (const Case& c : cases) {
        std::vector<SelectionPiece> pieces;
        EXPECT_EQ(parse_selection(c.word, pieces), c.ok) << c.word;
        if (c.ok) {
            EXPECT_EQ(pieces.size(), c.pieces) << c.word;
        }
    }
    std::vector<SelectionPiece> pieces;
    ASSERT_TRUE(parse_selection("12.3+@40", pieces));
    EXPECT_EQ(pieces[0].kind, SelectionPiece::Kind::curve);
    EXPECT_EQ(pieces[0].chain, 12);
    EXPECT_EQ(pieces[0].curve, 3);
    EXPECT_EQ(pieces[1].kind, SelectionPiece::Kind::line);
    EXPECT_EQ(pieces[1].line, 40);
    EXPECT_EQ(pieces_text(pieces), "curve 12.3 and line 40");
}

TEST(Selection, PiecesJoinEndToEndOrSayHowFarApart) {
    // Lines 1 and 2 meet at 10 0 0; line 3 lies 5 beyond line 2's far end.
    InlinedEdges part;
    part.colours = {"24"};
    part.edges =
        edges_of({{{10, 0, 0}, {0, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{25, 0, 0}, {30, 0, 0}}});
    part.lines.assign("a\nb\nc\n");
    const CurveIndex index = index_curves(part, k_default_corner);
    std::vector<SelectionPiece> pieces;
    ASSERT_TRUE(parse_selection("@1+@2", pieces));
    SelectedPath joined = select_path(index, pieces, "p.dat");
    ASSERT_TRUE(joined.ok);
    ASSERT_EQ(joined.path.size(), 2u);
    // The first piece is turned to run into the second.
    EXPECT_TRUE(test::same(joined.path[0].from, Point3{0, 0, 0}));
    EXPECT_TRUE(test::same(joined.path[1].to, Point3{20, 0, 0}));
    pieces.clear();
    ASSERT_TRUE(parse_selection("@2+@3", pieces));
    joined = select_path(index, pieces, "p.dat");
    EXPECT_FALSE(joined.ok);
    ASSERT_EQ(joined.problems.size(), 1u);
    EXPECT_EQ(joined.problems[0], "p.dat: @2 and @3 do not meet: their nearest ends, 20 0 0 and "
                                  "25 0 0, are 5 apart (|dx|+|dy|+|dz|; ends meet within 0.1)");
}

} // namespace
} // namespace spanrel

namespace spanrel {
namespace {

TEST(PairSuggest, LoopsThatFaceEachOtherFirst) {
    // Loop 1 and, beside it in its plane, loop 2; loop 3 above loop 1, a
    // quarter turn on and running the other way; an open arc of 4 edges.
    std::vector<std::pair<Point3, Point3>> ends = polygon(16, 10, 0);
    for (auto [a, b] : polygon(16, 10, 0)) {
        a.x += 40;
        b.x += 40;
        ends.push_back({a, b});
    }
    std::vector<std::pair<Point3, Point3>> above = polygon(16, 10, -10);
    std::rotate(above.begin(), above.begin() + 4, above.end());
    for (const auto& [a, b] : above) {
        ends.push_back({b, a});
    }
    for (const auto& edge : polygon(16, 5, -30)) {
        if (ends.size() < 52) {
            ends.push_back(edge);
        }
    }
    InlinedEdges part;
    part.colours = {"24"};
    part.edges = edges_of(ends);
    const CurveIndex index = index_curves(part, k_default_corner);
    ASSERT_EQ(index.chains.size(), 4u);
    const std::vector<PairSuggestion> pairs = suggest_pairs(index, "p.dat");
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs[0].line1, "1");
    EXPECT_EQ(pairs[0].line2, "3");
    EXPECT_EQ(pairs[0].curves_options, (std::vector<std::string>{"--align-to", "1"}));
    EXPECT_EQ(pairs[0].facets, 16);
    for (const PairSuggestion& pair : pairs) {
        EXPECT_NE(pair.line2, "4") << "a loop paired with an open arc";
    }
}

TEST(PairSuggest, LeavesOutCurvesSplitIntoTooManySubSegments) {
    // Two 16-edge loops one above the other. spanrel splits an edge every
    // 100000 units: at radius 1e6 each edge (~390000 long) becomes 4
    // sub-segments and the pair is measured; at radius 5e8 each becomes
    // about 1950, over 5000 a loop, and the pair would cost a sweep of
    // some 60000 points for every option set.
    struct Case {
        double radius;
        bool suggested;
    };
    for (const Case c : {Case{1e6, true}, Case{5e8, false}}) {
        std::vector<std::pair<Point3, Point3>> ends = polygon(16, c.radius, 0);
        for (const auto& edge : polygon(16, c.radius, -c.radius / 10)) {
            ends.push_back(edge);
        }
        InlinedEdges part;
        part.colours = {"24"};
        part.edges = edges_of(ends);
        const CurveIndex index = index_curves(part, k_default_corner);
        ASSERT_EQ(index.chains.size(), 2u);
        EXPECT_EQ(suggest_pairs(index, "p.dat").empty(), !c.suggested) << c.radius;
    }
}

} // namespace
} // namespace spanrel

namespace spanrel {
namespace {

TEST(EndGrid, FindsEveryPointWithinTheToleranceAcrossCellBorders) {
    struct Case {
        const char* name;
        Point3 stored;
        Point3 asked;
        bool found;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"the same point", {3, 4, 5}, {3, 4, 5}, true},
        {"across a cell border", {0.46, 0, 0}, {0.54, 0, 0}, true},
        {"across a border below", {-0.54, 2, 2}, {-0.46, 2, 2}, true},
        {"across borders in all three", {0.47, 1.48, -0.53}, {0.5, 1.5, -0.5}, true},
        {"0.09 summed over the axes", {0.47, 0.47, 0.48}, {0.5, 0.5, 0.51}, true},
        {"just over 0.1 summed", {0.45, 0.45, 0.45}, {0.5, 0.5, 0.51}, false},
        {"far coordinates", {1e13, 0, 0}, {1e13 + 0.0625, 0, 0}, true},
        {"far coordinates apart", {1e13, 0, 0}, {1e13 + 0.25, 0, 0}, false},
        {"beyond the outer cells", {1e300, 0, 0}, {1e300, 0, 0}, true},
        {"not a number", {nan, 0, 0}, {nan, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const std::vector<SourceEdge> edges = {SourceEdge{Point3{100, 100, 100}, c.stored, 0, 1},
                                               SourceEdge{c.asked, Point3{-100, 0, 0}, 0, 2}};
        const EndGrid grid(edges);
        std::vector<std::size_t> found;
        grid.near_end(edges, 2, [&found](std::size_t end) { found.push_back(end); });
        EXPECT_EQ(found, c.found ? std::vector<std::size_t>{1} : std::vector<std::size_t>{})
            << c.name;
    }
}

} // namespace
} // namespace spanrel

namespace spanrel {
namespace {

TEST(EndGrid, LinksAsLinkEndsLinksTheSameSegments) {
    // Ends on a coarse lattice of tenths, so that many tie or lie exactly at
    // the tolerance; a crowded set makes the grid search its cells again; a
    // set of closed loops alone is opened at edge 0.
    std::mt19937_64 random(23);
    const auto lattice = [&random](int spread) {
        return Point3{0.05 * static_cast<double>(random() % static_cast<unsigned>(spread)),
                      0.05 * static_cast<double>(random() % 3), 0.0};
    };
    struct Case {
        const char* name;
        int edges;
        int spread;
    };
    const Case cases[] = {{"sparse", 300, 400}, {"crowded", 300, 6}};
    for (const Case& c : cases) {
        std::vector<SourceEdge> edges;
        std::vector<Segment> segments;
        for (int k = 0; k < c.edges; ++k) {
            edges.push_back(SourceEdge{lattice(c.spread), lattice(c.spread), 0, k + 1});
            segments.push_back(Segment{edges.back().a, edges.back().b});
        }
        std::vector<EndLink> expected(2 * edges.size(), EndLink{k_end_free, 0});
        link_ends(segments, expected);
        std::vector<EndLink> links(2 * edges.size(), EndLink{k_end_free, 0});
        link_edge_ends(edges, EndGrid(edges), links);
        for (std::size_t q = 0; q < links.size(); ++q) {
            EXPECT_EQ(links[q].partner_segment, expected[q].partner_segment) << c.name << " " << q;
            if (expected[q].partner_segment >= 0) {
                EXPECT_EQ(links[q].partner_end, expected[q].partner_end) << c.name << " " << q;
            }
        }
    }
    const std::vector<SourceEdge> loop = {SourceEdge{{0, 0, 0}, {1, 0, 0}, 0, 1},
                                          SourceEdge{{1, 0, 0}, {0, 1, 0}, 0, 2},
                                          SourceEdge{{0, 1, 0}, {0, 0, 0}, 0, 3}};
    std::vector<EndLink> links(6, EndLink{k_end_free, 0});
    link_edge_ends(loop, EndGrid(loop), links);
    EXPECT_EQ(links[0].partner_segment, k_end_free);
    EXPECT_EQ(links[5].partner_segment, k_end_free);
    EXPECT_EQ(links[1].partner_segment, 1);
}

} // namespace
} // namespace spanrel
