#include "lines/end_links.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/test_support.h"

namespace spanrel {
namespace {

constexpr EndLink k_free{k_end_free, 0};

/// Links `segments` with every entry first set to a value linking must
/// overwrite.
std::vector<EndLink> link(const std::vector<Segment>& segments) {
    std::vector<EndLink> links(2 * segments.size(), EndLink{k_end_walked, 1});
    link_ends(segments, links);
    return links;
}

/// Compares entry by entry; the partner end of a free entry means nothing.
void expect_links(const std::vector<EndLink>& actual, const std::vector<EndLink>& expected,
                  const std::string& context) {
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (std::size_t k = 0; k < actual.size(); ++k) {
        const std::string where =
            context + ", segment " + std::to_string(k / 2) + (k % 2 == 0 ? " start" : " end");
        EXPECT_EQ(actual[k].partner_segment, expected[k].partner_segment) << where;
        if (expected[k].partner_segment >= 0) {
            EXPECT_EQ(actual[k].partner_end, expected[k].partner_end) << where;
        }
    }
}

struct LinkCase {
    const char* name;
    std::vector<Segment> segments;
    std::vector<EndLink> links; ///< two per segment: start, end
};

TEST(EndLinks, Cases) {
    const LinkCase cases[] = {
        // 0 ------ 1
        //          |
        {"corner",
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}},
         {k_free, {1, 0}, {0, 1}, k_free}},
        {"exactly 0.1 apart is linked",
         {{{-10, 0, 0}, {0, 0, 0}}, {{0.1, 0, 0}, {10, 0, 0}}},
         {k_free, {1, 0}, {0, 1}, k_free}},
        {"0.06 in two coordinates is 0.12 apart",
         {{{-10, 0, 0}, {0, 0, 0}}, {{0.06, 0.06, 0}, {10, 0, 0}}},
         {k_free, k_free, k_free, k_free}},
        // 1.1 - 1.0 is 0.10000000000000009 in doubles.
        {"1.0 against 1.1 is just over 0.1",
         {{{-10, 0, 0}, {1.0, 0, 0}}, {{1.1, 0, 0}, {10, 0, 0}}},
         {k_free, k_free, k_free, k_free}},
        {"differences in all three coordinates add up",
         {{{-10, 0, 0}, {0, 0, 0}}, {{0.03, -0.03, 0.03}, {10, 0, 0}}},
         {k_free, {1, 0}, {0, 1}, k_free}},
        // Segment 0's start sees segment 1's start at 0.05 first, then segment
        // 2's at 0.01: the nearer one wins. Segment 1's start is nearer to
        // segment 2's (0.04) than to segment 0's, and segment 2's start does
        // not link back to it.
        {"nearest wins over first",
         {{{0, 0, 0}, {-10, 0, 0}}, {{0.05, 0, 0}, {0.05, 10, 0}}, {{0.01, 0, 0}, {0.01, -10, 0}}},
         {{2, 0}, k_free, {2, 0}, k_free, {0, 0}, k_free}},
        {"equal distances: lower segment wins",
         {{{0, 0, 0}, {0, 0, -10}}, {{0.05, 0, 0}, {10, 0, 0}}, {{-0.05, 0, 0}, {-10, 0, 0}}},
         {{1, 0}, k_free, {0, 0}, k_free, {0, 0}, k_free}},
        {"equal distances on one segment: its start wins",
         {{{0, 0, 0}, {0, 0, -10}}, {{0.05, 0, 0}, {0, 0.05, 0}}},
         {{1, 0}, k_free, {0, 0}, {0, 0}}},
        {"equal distances: an end on a lower segment beats a later start",
         {{{0, 0, 0}, {0, 0, -10}}, {{10, 0, 0}, {0, 0.05, 0}}, {{0.05, 0, 0}, {10, 10, 0}}},
         {{1, 1}, k_free, k_free, {0, 0}, {0, 0}, k_free}},
        // A zero-length segment: its own other end is no candidate.
        {"lone zero-length segment", {{{1, 2, 3}, {1, 2, 3}}}, {k_free, k_free}},
        {"one segment", {{{0, 0, 0}, {0, 0, 0.05}}}, {k_free, k_free}},
        {"no segments", {}, {}},
        //      2
        //     / \      segment 1 runs 0 -> 2 against the walk direction
        //    0---1
        // All ends linked; the start of segment 0 and its partner, the start
        // of segment 1, are freed.
        {"closed loop opened at segment 0",
         {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {5, 10, 0}}, {{10, 0, 0}, {5, 10, 0}}},
         {k_free, {2, 0}, k_free, {2, 1}, {0, 1}, {1, 1}}},
        {"two closed loops: only the one of segment 0 is opened",
         {{{0, 0, 0}, {10, 0, 0}},
          {{100, 0, 0}, {110, 0, 0}},
          {{10, 0, 0}, {5, 10, 0}},
          {{110, 0, 0}, {105, 10, 0}},
          {{5, 10, 0}, {0, 0, 0}},
          {{105, 10, 0}, {100, 0, 0}}},
         {k_free,
          {2, 0},
          {5, 1},
          {3, 0},
          {0, 1},
          {4, 0},
          {1, 1},
          {5, 0},
          {2, 1},
          k_free,
          {3, 1},
          {1, 0}}},
        // The lone segment 0 has free ends, so the loop stays closed.
        {"chain beside a loop",
         {{{100, 0, 0}, {110, 0, 0}},
          {{0, 0, 0}, {10, 0, 0}},
          {{10, 0, 0}, {5, 10, 0}},
          {{5, 10, 0}, {0, 0, 0}}},
         {k_free, k_free, {3, 1}, {2, 0}, {1, 1}, {3, 0}, {2, 1}, {1, 0}}},
        // Three starts on one point: 0 and 1 link to each other, 2 links to 0
        // without 0 linking back.
        {"three ends on one point",
         {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}, {{0, 0, 0}, {0, 0, 10}}},
         {{1, 0}, k_free, {0, 0}, k_free, {0, 0}, k_free}},
        // Two identical segments form a loop of two: all four ends link, then
        // segment 0's start and segment 1's start are freed.
        {"duplicate segment",
         {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}},
         {k_free, {1, 1}, k_free, {0, 1}}},
    };
    for (const LinkCase& c : cases) {
        expect_links(link(c.segments), c.links, c.name);
    }
}

// The loop is opened through the link of segment 0's start, even where the
// end it names links elsewhere. Three starts lie near the origin: segment 0's
// at 0, segment 1's at 0.02, segment 2's at 0.03. Segment 0's start links to
// segment 1's start, whose own nearest is segment 2's start (0.01 away). The
// other ends meet in pairs (segments 4 and 5 run back and forth between
// z = 10 and z = 20), so every end is linked and the opening frees segment
// 0's start and segment 1's start.
TEST(EndLinks, OpeningFreesThePartnerWhateverItsOwnLink) {
    const std::vector<Segment> segments = {
        {{0, 0, 0}, {10, 0, 0}},  {{0.02, 0, 0}, {0, 10, 0}}, {{0.03, 0, 0}, {0, 0, 10}},
        {{10, 0, 0}, {0, 10, 0}}, {{0, 0, 10}, {0, 0, 20}},   {{0, 0, 20}, {0, 0, 10}},
    };
    // Segment 2's end has two ends at distance 0: 4's start comes first;
    // 5's end links to it without the link coming back.
    const std::vector<EndLink> links = link(segments);
    expect_links(links,
                 {k_free,
                  {3, 0},
                  k_free,
                  {3, 1},
                  {1, 0},
                  {4, 0},
                  {0, 1},
                  {1, 1},
                  {2, 1},
                  {5, 0},
                  {4, 1},
                  {2, 1}},
                 "non-mutual loop");
}

// At the size limit every end is compared with every other; the chain's
// joints all link mutually and only its two outer ends stay free.
TEST(EndLinks, FullTableChain) {
    std::vector<Segment> segments;
    for (int k = 0; k < k_max_edge_lines; ++k) {
        // Scrambled: even segments run forwards, odd ones backwards.
        const double a = k;
        const double b = k + 1;
        segments.push_back(k % 2 == 0 ? Segment{{a, 0, 0}, {b, 0, 0}}
                                      : Segment{{b, 0, 0}, {a, 0, 0}});
    }
    const std::vector<EndLink> links = link(segments);
    for (int k = 0; k < k_max_edge_lines; ++k) {
        const std::size_t at = 2 * static_cast<std::size_t>(k);
        // The end at x = k + 1 links to segment k + 1, the one at x = k to k - 1.
        const std::size_t next = at + (k % 2 == 0 ? 1 : 0);
        const std::size_t previous = at + (k % 2 == 0 ? 0 : 1);
        if (k + 1 < k_max_edge_lines) {
            ASSERT_EQ(links[next].partner_segment, k + 1) << "segment " << k;
            ASSERT_EQ(links[next].partner_end, (k + 1) % 2 == 0 ? 0 : 1) << "segment " << k;
        } else {
            ASSERT_EQ(links[next].partner_segment, k_end_free) << "segment " << k;
        }
        if (k > 0) {
            ASSERT_EQ(links[previous].partner_segment, k - 1) << "segment " << k;
        } else {
            ASSERT_EQ(links[previous].partner_segment, k_end_free);
        }
    }
}

// --- The grid search against the exhaustive one -----------------------------

/// A small deterministic generator: the same inputs on every platform.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    /// 0 to n - 1.
    int below(int n) {
        return static_cast<int>(next() % static_cast<std::uint64_t>(n));
    }
    /// Uniform in [lo, hi).
    double between(double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
    }
};

/// A coordinate of an anchor: where a cluster of ends lies.
double anchor_coordinate(Random& random) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    switch (random.below(16)) {
    case 0:
        return 0.0;
    case 1:
        // On a cell boundary of the grid, or just beside one.
        return random.below(16) * 0.125 - 1.0;
    case 2:
        return std::nextafter(random.below(16) * 0.125 - 1.0, random.below(2) == 0 ? -inf : inf);
    case 3:
    case 4: {
        // Where doubles lie 1/32 to 4 apart, on a power of two or beside one.
        const double power = std::ldexp(random.below(2) == 0 ? -1.0 : 1.0, 48 + random.below(7));
        return random.below(2) == 0 ? power
                                    : std::nextafter(power, random.below(2) == 0 ? 0.0 : inf);
    }
    case 5:
        return (random.below(2) == 0 ? -1.0 : 1.0) * random.between(1e299, 1e300);
    case 6:
        return random.below(2) == 0 ? 1.7976931348623157e308 : -1.7976931348623157e308;
    case 7:
        return random.below(4) == 0 ? nan : (random.below(2) == 0 ? inf : -inf);
    case 8:
        return 4.9406564584124654e-324 * random.below(3);
    case 9:
        return random.between(-1e9, 1e9);
    default:
        return random.between(-2.0, 2.0);
    }
}

/// How far an end lies from its anchor in one coordinate.
double offset(Random& random) {
    switch (random.below(12)) {
    case 0:
    case 1:
    case 2:
        return 0.0;
    case 3:
        // Exactly 0.1 in one coordinate, where that is the difference formed.
        return random.below(2) == 0 ? 0.1 : -0.1;
    case 4:
        return random.below(2) == 0 ? 0.05 : -0.05;
    case 5:
        return (random.below(5) - 2) * 0.03125;
    case 6:
        return random.below(2) == 0 ? 0.125 : -0.125;
    case 7:
        return random.between(-0.02, 0.02);
    case 8:
        return random.between(-0.15, 0.15);
    default:
        return random.between(-0.06, 0.06);
    }
}

/// Segments whose ends lie in clusters: many at one point, many within the
/// tolerance of one another, some at the edge of it, some in no cluster.
std::vector<Segment> clustered_segments(Random& random, int segment_count) {
    std::vector<Point3> anchors(static_cast<std::size_t>(1 + random.below(12)));
    const bool finite_only = random.below(3) == 0;
    for (Point3& anchor : anchors) {
        anchor = {anchor_coordinate(random), anchor_coordinate(random), anchor_coordinate(random)};
        if (finite_only &&
            !(std::isfinite(anchor.x) && std::isfinite(anchor.y) && std::isfinite(anchor.z))) {
            anchor = {random.between(-1, 1), 0.0, 0.0};
        }
    }
    auto end = [&]() -> Point3 {
        const Point3& a =
            anchors[static_cast<std::size_t>(random.below(static_cast<int>(anchors.size())))];
        switch (random.below(4)) {
        case 0:
            return a; // a duplicate end
        case 1:
            return {a.x + offset(random), a.y, a.z};
        default:
            return {a.x + offset(random), a.y + offset(random), a.z + offset(random)};
        }
    };
    std::vector<Segment> segments(static_cast<std::size_t>(segment_count));
    for (Segment& segment : segments) {
        segment.start = end();
        segment.end = random.below(8) == 0 ? segment.start : end();
    }
    return segments;
}

/// Both searches on the same segments, from the same table contents; every
/// field of every entry must agree, the partner end of free ones included.
void expect_same_links(const std::vector<Segment>& segments, const std::string& context) {
    std::vector<EndLink> fast(2 * segments.size(), EndLink{k_end_walked, 1});
    std::vector<EndLink> reference = fast;
    link_ends(segments, fast);
    link_ends_exhaustive(segments, reference);
    for (std::size_t k = 0; k < fast.size(); ++k) {
        if (fast[k].partner_segment != reference[k].partner_segment ||
            fast[k].partner_end != reference[k].partner_end) {
            const Segment& s = segments[k / 2];
            ADD_FAILURE() << context << ": segment " << k / 2 << (k % 2 == 0 ? " start " : " end ")
                          << test::text(end_point(s, static_cast<int>(k % 2))) << " links to ("
                          << fast[k].partner_segment << ", " << fast[k].partner_end
                          << "), the exhaustive search to (" << reference[k].partner_segment << ", "
                          << reference[k].partner_end << ")";
            return;
        }
    }
}

TEST(EndLinks, GridGivesTheExhaustiveLinks) {
    Random random{0x2545F4914F6CDD1Du};
    for (int input = 0; input < 4000; ++input) {
        const int segment_count = input % 100 == 99 ? 400 : 1 + random.below(40);
        expect_same_links(clustered_segments(random, segment_count),
                          "input " + std::to_string(input));
        if (HasFailure()) {
            return;
        }
    }
}

// The worked files of the other tests, and chains along each axis whose
// joints lie on the grid's cell boundaries.
TEST(EndLinks, GridGivesTheExhaustiveLinksOnChains) {
    for (const double step : {0.125, 0.25, 1.0, 0.1, 1e-3}) {
        for (int axis = 0; axis < 3; ++axis) {
            std::vector<Segment> chain;
            for (int k = -50; k < 50; ++k) {
                Point3 a{0, 0, 0};
                Point3 b{0, 0, 0};
                double* ca = axis == 0 ? &a.x : axis == 1 ? &a.y : &a.z;
                double* cb = axis == 0 ? &b.x : axis == 1 ? &b.y : &b.z;
                *ca = k * step;
                *cb = (k + 1) * step;
                chain.push_back(k % 3 == 0 ? Segment{b, a} : Segment{a, b});
            }
            expect_same_links(chain,
                              "step " + std::to_string(step) + " on axis " + std::to_string(axis));
        }
    }
}

} // namespace
} // namespace spanrel
