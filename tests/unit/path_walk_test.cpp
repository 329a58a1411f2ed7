#include "lines/path_walk.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lines/end_links.h"
#include "lines/line_input.h"
#include "test_support.h"
#include "text/general_notation.h"

namespace spanrel {
namespace {

constexpr double k_default_length = 100000.0;

struct Walked {
    WalkResult result;
    Polyline line;
    std::vector<EndLink> links;
};

/// Links and walks `segments` as one line file.
Walked walk(const std::vector<Segment>& segments, double split_length = k_default_length,
            bool reversed = false) {
    Walked walked;
    walked.links.assign(2 * segments.size(), EndLink{k_end_free, 0});
    link_ends(segments, walked.links);
    walked.result = walk_paths(segments, walked.links, split_length, reversed, walked.line);
    return walked;
}

void expect_point(const Point3& actual, const Point3& expected, const std::string& context) {
    EXPECT_EQ(actual.x, expected.x) << context;
    EXPECT_EQ(actual.y, expected.y) << context;
    EXPECT_EQ(actual.z, expected.z) << context;
}

/// The points of a polyline as the sweep reads them, the last being the
/// closing point.
void expect_points(const Polyline& line, const std::vector<Point3>& expected,
                   const std::string& context) {
    ASSERT_EQ(line.count + 1, static_cast<int>(expected.size())) << context;
    ASSERT_EQ(line.points.size(), expected.size()) << context;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        expect_point(line.points[k], expected[k], context + ", point " + std::to_string(k));
    }
}

/// The sub-segments `segments` are walked into, seen through both
/// directions of the walk: forward, the starts and then the last end;
/// reversed, the ends backwards and then the first start.
void expect_records(const std::vector<Segment>& segments, double split_length,
                    const std::vector<Segment>& expected, const std::string& context) {
    std::vector<Point3> forward;
    std::vector<Point3> backward;
    for (const Segment& record : expected) {
        forward.push_back(record.start);
    }
    for (auto record = expected.rbegin(); record != expected.rend(); ++record) {
        backward.push_back(record->end);
    }
    if (!expected.empty()) {
        forward.push_back(expected.back().end);
        backward.push_back(expected.front().start);
    }
    expect_points(walk(segments, split_length).line, forward, context + ", forward");
    expect_points(walk(segments, split_length, true).line, backward, context + ", reversed");
}

// 0 ---1--- 10 ---0--> 20 <--2--- 30, segment 1 pointing to 0.
const std::vector<Segment> k_scrambled_chain = {
    {{10, 0, 0}, {20, 0, 0}},
    {{10, 0, 0}, {0, 0, 0}},
    {{30, 0, 0}, {20, 0, 0}},
};

TEST(PathWalk, ScrambledChain) {
    const Walked walked = walk(k_scrambled_chain);
    EXPECT_TRUE(walked.result.fits);
    EXPECT_EQ(walked.result.paths, 1);
    EXPECT_EQ(walked.result.left_out, 0);
    EXPECT_EQ(walked.result.sub_segments, 3);
    // Entered at its end, segment 1 is appended backwards; so is segment 2.
    expect_records(k_scrambled_chain, k_default_length,
                   {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{20, 0, 0}, {30, 0, 0}}},
                   "walked");
    expect_points(walked.line, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, "walked");
    for (const EndLink& link : walked.links) {
        EXPECT_EQ(link.partner_segment, k_end_walked);
    }
}

TEST(PathWalk, ScrambledChainReversed) {
    const Walked walked = walk(k_scrambled_chain, k_default_length, true);
    expect_points(walked.line, {{30, 0, 0}, {20, 0, 0}, {10, 0, 0}, {0, 0, 0}}, "reversed");
}

struct SplitCase {
    double length;
    double split_length;
    int sub_segments;
};

// A segment from (0, 0, 0) to (length, 0, 0): c is the whole part of
// length / L, plus 1, so a segment exactly L long is halved.
TEST(PathWalk, SplitCounts) {
    const SplitCase cases[] = {
        {10, 10, 2},
        {10, 5, 3},
        {10, 4, 3},
        {10, 1.5, 7},
        {10, 20, 1},
        {10, k_default_length, 1},
        {k_default_length, k_default_length, 2},
        // length / L + 1.0 rounds to exactly 2.0 in doubles.
        {99999.99999999999, k_default_length, 2},
        {99999.9999999999, k_default_length, 1},
        {0, 1, 1},
    };
    for (const SplitCase& c : cases) {
        const std::string context =
            "length " + std::to_string(c.length) + ", L " + std::to_string(c.split_length);
        const Walked walked = walk({{{0, 0, 0}, {c.length, 0, 0}}}, c.split_length);
        ASSERT_TRUE(walked.result.fits) << context;
        EXPECT_EQ(walked.result.sub_segments, c.sub_segments) << context;
        EXPECT_EQ(walked.line.count, c.sub_segments) << context;
        expect_point(walked.line.points[0], {0, 0, 0}, context);
    }
}

// With L = 10 the step is exactly 5.
TEST(PathWalk, SplitInHalves) {
    expect_records({{{0, 0, 0}, {10, 0, 0}}}, 10, {{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {10, 0, 0}}},
                   "L = 10");
}

// With L = 1.5 the step is 10 times the double nearest 1/7, not 10 / 7, and
// every point is k * step + A: the end of one sub-segment and the start of
// the next may differ in the last bits. Walked forward the points are the
// starts; reversed, the ends.
TEST(PathWalk, SplitBitExact) {
    const std::vector<Segment> segment = {{{0, 0, 0}, {10, 0, 0}}};
    const Walked forward = walk(segment, 1.5);
    const Walked reversed = walk(segment, 1.5, true);
    ASSERT_EQ(forward.line.count, 7);
    ASSERT_EQ(reversed.line.count, 7);
    const std::vector<Point3>& start = forward.line.points;
    const std::vector<Point3>& end = reversed.line.points; // end of sub-segment k is end[6 - k]
    const double step = end[6].x - start[0].x;
    EXPECT_EQ(step, 1.4285714285714284);
    EXPECT_NE(step, 10.0 / 7.0);
    EXPECT_EQ(start[0].x, 0.0);
    EXPECT_EQ(end[1].x, 8.571428571428571);
    EXPECT_EQ(start[6].x, 8.57142857142857);
    EXPECT_EQ(end[0].x, 9.999999999999998);
    EXPECT_EQ(start[7].x, 9.999999999999998);
    EXPECT_EQ(end[7].x, 0.0);
    for (int k = 0; k <= 7; ++k) {
        for (const Point3& p :
             {start[static_cast<std::size_t>(k)], end[static_cast<std::size_t>(k)]}) {
            EXPECT_EQ(p.y, 0.0) << "point " << k;
            EXPECT_EQ(p.z, 0.0) << "point " << k;
        }
    }
}

// Split in a direction with all three coordinates moving, walked backwards:
// the subdivision runs from the entry point.
TEST(PathWalk, SplitFollowsTheDirectionOfTravel) {
    // Segment 0 (length 3.46) stays whole; segment 1 (length 6.93) is
    // entered at its end (2, 2, 2) and halved from there.
    const Walked walked = walk({{{0, 0, 0}, {2, 2, 2}}, {{6, 6, 6}, {2, 2, 2}}}, 5);
    expect_points(walked.line, {{0, 0, 0}, {2, 2, 2}, {4, 4, 4}, {6, 6, 6}}, "backwards");
}

// Lines of linked segments and what the walk makes of them: the paths
// walked, the segments left out in closed loops, and the sub-segments (one
// per segment here), seen walked forward and reversed.
struct WalkCase {
    const char* name;
    std::vector<Segment> segments;
    int paths;
    int left_out;
    std::vector<Segment> walked;
};

const WalkCase k_walk_cases[] = {
    // Two chains apart: the first chain's sub-segments and then, with a
    // jump, the second's.
    //
    //   0 --0--> 10 <--2-- 20        100 --1--> 110
    {"two_chains",
     {{{0, 0, 0}, {10, 0, 0}}, {{100, 0, 0}, {110, 0, 0}}, {{20, 0, 0}, {10, 0, 0}}},
     2,
     0,
     {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{100, 0, 0}, {110, 0, 0}}}},
    // Segments 0 to 2 form a closed triangle, segment 3 a chain apart from
    // it: the triangle has no free end and is left out.
    {"loop_beside_chain",
     {{{0, 0, 0}, {10, 0, 0}},
      {{10, 0, 0}, {5, 10, 0}},
      {{5, 10, 0}, {0, 0, 0}},
      {{50, 0, 0}, {60, 0, 0}}},
     1,
     3,
     {{{50, 0, 0}, {60, 0, 0}}}},
    // Of two closed loops only the one through segment 0 is opened and walked.
    {"two_loops",
     {{{0, 0, 0}, {10, 0, 0}},
      {{100, 0, 0}, {110, 0, 0}},
      {{10, 0, 0}, {5, 10, 0}},
      {{110, 0, 0}, {105, 10, 0}},
      {{5, 10, 0}, {0, 0, 0}},
      {{105, 10, 0}, {100, 0, 0}}},
     1,
     3,
     {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {5, 10, 0}}, {{5, 10, 0}, {0, 0, 0}}}},
    // A closed square whose last joint is 0.05 off:
    //
    //   (0,10) <--2-- (10,10)
    //     |3            ^ 1, drawn from (10,10) down to (10,0)
    //     v             |
    //   (0.05,0)  (0,0) --0--> (10,0)
    //
    // It is opened at segment 0's start and closes at the end linked to it.
    {"closed_square",
     {{{0, 0, 0}, {10, 0, 0}},
      {{10, 10, 0}, {10, 0, 0}},
      {{10, 10, 0}, {0, 10, 0}},
      {{0, 10, 0}, {0.05, 0, 0}}},
     1,
     0,
     {{{0, 0, 0}, {10, 0, 0}},
      {{10, 0, 0}, {10, 10, 0}},
      {{10, 10, 0}, {0, 10, 0}},
      {{0, 10, 0}, {0.05, 0, 0}}}},
    // The same edge line twice is a loop of two: out along one, back along
    // the other.
    {"duplicate_segment",
     {{{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}},
     1,
     0,
     {{{1, 2, 3}, {4, 5, 6}}, {{4, 5, 6}, {1, 2, 3}}}},
    // Three segments start on one point; segment 2 links to segment 0, which
    // links to segment 1. The first path runs 0 backwards then 1; the second
    // starts at segment 2's free end and stops at the point, since segment 0
    // is walked already.
    {"three_segments_on_one_point",
     {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}, {{0, 0, 0}, {0, 0, 10}}},
     2,
     0,
     {{{10, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}, {{0, 0, 10}, {0, 0, 0}}}},
    // A chain (segment 3) running into a vertex of a closed triangle: its
    // link into the triangle is not returned, so the walk goes round the
    // triangle and arrives at segment 0 again, where it stops.
    //
    //            (5,10)
    //           2/   \1
    //   (-10,0) --3-- (0,0) --0--> (10,0)
    {"chain_into_loop",
     {{{0, 0, 0}, {10, 0, 0}},
      {{10, 0, 0}, {5, 10, 0}},
      {{5, 10, 0}, {0, 0, 0}},
      {{0, 0, 0}, {-10, 0, 0}}},
     1,
     0,
     {{{-10, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {10, 0, 0}},
      {{10, 0, 0}, {5, 10, 0}},
      {{5, 10, 0}, {0, 0, 0}}}},
    {"zero_length_segment", {{{3, 4, 5}, {3, 4, 5}}}, 1, 0, {{{3, 4, 5}, {3, 4, 5}}}},
};

/// A case shows by its name in a failure.
void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

class PathWalkTable : public testing::TestWithParam<WalkCase> {};

TEST_P(PathWalkTable, WalksPathsAndLeavesOutLoops) {
    const WalkCase& c = GetParam();
    const Walked walked = walk(c.segments);
    EXPECT_EQ(walked.result.paths, c.paths);
    EXPECT_EQ(walked.result.left_out, c.left_out);
    expect_records(c.segments, k_default_length, c.walked, c.name);
}

INSTANTIATE_TEST_SUITE_P(PathWalk, PathWalkTable, testing::ValuesIn(k_walk_cases),
                         test::case_name<WalkCase>);

// The ends of a loop that is left out stay linked to one another.
TEST(PathWalk, LoopLeftOutKeepsItsLinks) {
    const Walked walked = walk(k_walk_cases[1].segments);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_GE(walked.links[k].partner_segment, 0) << "loop end " << k;
    }
}

TEST(PathWalk, NoSegments) {
    const Walked walked = walk({});
    EXPECT_TRUE(walked.result.fits);
    EXPECT_EQ(walked.result.paths, 0);
    EXPECT_EQ(walked.result.sub_segments, 0);
    EXPECT_EQ(walked.line.count, 0);
    EXPECT_EQ(walked.line.points.size(), 1u);
}

// Reversed, a chain of segments each cut into sub-segments whose ends differ
// from the next starts: every point is an end, taken from the last
// sub-segment back to the first, and the line closes at the first start.
TEST(PathWalk, ReversedSubdivisions) {
    for (int n = 1; n <= 4; ++n) {
        std::vector<Segment> segments;
        for (int k = 0; k < n; ++k) {
            segments.push_back({{10.0 * k, 0, 0}, {10.0 * (k + 1), 0, 0}});
        }
        std::vector<Segment> records;
        for (int k = 0; k < n; ++k) {
            // As the subdivision forms them: start j = j * step + a, end = start + step.
            const double a = 10.0 * k;
            const double step = 10.0 * (1.0 / 7.0);
            for (int j = 0; j < 7; ++j) {
                const double start = static_cast<double>(j) * step + a;
                records.push_back({{start, 0, 0}, {start + step, 0, 0}});
            }
        }
        expect_records(segments, 1.5, records, std::to_string(n) + " segments");
    }
}

// A tiny L asks for far more sub-segments than a polyline may hold: the walk
// says so before taking any room.
TEST(PathWalk, TooManySubSegments) {
    const std::vector<Segment> segments = {{{0, 0, 0}, {10, 0, 0}}};
    for (const double split_length : {1e-300, 1e-6, 9.99999e-6}) {
        std::vector<EndLink> links(2, EndLink{k_end_free, 0});
        link_ends(segments, links);
        Polyline line;
        line.count = 7;
        const WalkResult result = walk_paths(segments, links, split_length, false, line);
        EXPECT_FALSE(result.fits) << "L " << split_length;
        EXPECT_EQ(line.count, 7) << "L " << split_length;
        EXPECT_EQ(line.points.capacity(), 0u) << "L " << split_length;
    }
}

struct LimitCase {
    std::vector<double> lengths; ///< a chain of segments along x
    bool fits;
};

// With L = 1 a segment of length m gives m + 1 sub-segments.
TEST(PathWalk, SubSegmentLimit) {
    const LimitCase cases[] = {
        {{999999}, true},          {{1000000}, false},  {{499999, 499999}, true},
        {{499999, 500000}, false}, {{999998, 0}, true}, {{999999, 0}, false},
    };
    for (const LimitCase& c : cases) {
        std::vector<Segment> segments;
        double x = 0;
        for (const double length : c.lengths) {
            segments.push_back({{x, 0, 0}, {x + length, 0, 0}});
            x += length;
        }
        std::string context = "lengths";
        for (const double length : c.lengths) {
            context += " " + std::to_string(length);
        }
        const Walked walked = walk(segments, 1.0);
        EXPECT_EQ(walked.result.fits, c.fits) << context;
        if (c.fits) {
            EXPECT_EQ(walked.line.count, k_max_sub_segments) << context;
            EXPECT_EQ(walked.line.points.size(), static_cast<std::size_t>(k_max_sub_segments) + 1)
                << context;
            EXPECT_NEAR(walked.line.points.back().x, x, 1e-3) << context;
        }
    }
}

// Lengths and split lengths at the ends of the double range.
TEST(PathWalk, InfiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    // 2e308 overflows: the length is infinite.
    const std::vector<Segment> huge = {{{-1e308, 0, 0}, {1e308, 0, 0}}};
    EXPECT_FALSE(walk(huge, 1e308).result.fits);
    const Walked both = walk(huge, inf);
    ASSERT_TRUE(both.result.fits);
    EXPECT_EQ(both.result.sub_segments, 1);
    const Walked finite = walk({{{0, 0, 0}, {1e300, 0, 0}}}, inf);
    ASSERT_TRUE(finite.result.fits);
    expect_points(finite.line, {{0, 0, 0}, {1e300, 0, 0}}, "infinite L");
}

// The whole phase through the entry the driver calls.
struct Phase {
    bool ok;
    std::string console;
};

Phase run_phase(int file_number, const std::string& file_text, const RunOptions& options,
                WorkingSet& work, Polyline& line) {
    std::istringstream file(file_text);
    std::ostringstream console;
    const bool ok = read_polyline(file_number, file, options, work, line, console);
    return {ok, console.str()};
}

const std::string k_scrambled_file = "0 Scrambled chain\r\n"
                                     "2 24 10 0 0 20 0 0\r\n"
                                     "2 24 10 0 0 0 0 0\r\n"
                                     "2 24 30 0 0 20 0 0\r\n";

TEST(PathWalkTranscript, BothFiles) {
    RunOptions options;
    options.reverse_second = 1;
    WorkingSet work;
    const Phase first = run_phase(1, k_scrambled_file, options, work, work.line1);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.console, "\nRead Line File 1...\n3 Lines in Line file 1\n");
    const Phase second = run_phase(2, k_scrambled_file, options, work, work.line2);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(second.console, "\nRead Line File 2...\n3 Lines in Line file 2\n");
    // Line 1 is never reversed; line 2 is, and keeps line 1 as it was.
    expect_points(work.line1, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, "line 1");
    expect_points(work.line2, {{30, 0, 0}, {20, 0, 0}, {10, 0, 0}, {0, 0, 0}}, "line 2");
}

// Two chains, a loop apart from them and an incomplete line, which reads as a
// segment from (200, 0, 0) to (210, 0, 0): a third chain. With L = 4 each
// chain's segment gives 3 sub-segments.
TEST(PathWalkTranscript, Warnings) {
    const std::string file = "2 16 0 0 0 10 0 0\n"
                             "2 16 100 0 0 110 0 0\n"
                             "0 // a closed triangle\n"
                             "2 16 50 50 0 60 50 0\n"
                             "2 16 60 50 0 55 60 0\n"
                             "2 16 55 60 0 50 50 0\n"
                             "2 16 200 0 0 210\n";
    RunOptions options;
    options.split_length = 4;
    WorkingSet work;
    const Phase phase = run_phase(2, file, options, work, work.line2);
    EXPECT_TRUE(phase.ok);
    EXPECT_EQ(phase.console, "\nRead Line File 2...\n"
                             "Line 7 of Line file 2 is incomplete; missing coordinates set to 0\n"
                             "3 distinct paths found in Line file 2. Unexpected results may "
                             "happen!\n"
                             "3 Line(s) in closed loops of Line file 2 left out. Unexpected "
                             "results may happen!\n"
                             "9 Lines in Line file 2\n");
}

TEST(PathWalkTranscript, ReverseAppliesToFileTwoOnly) {
    RunOptions options;
    options.reverse_second = 1;
    WorkingSet work;
    ASSERT_TRUE(run_phase(1, k_scrambled_file, options, work, work.line1).ok);
    expect_points(work.line1, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, "line 1");
    options.reverse_second = 0;
    ASSERT_TRUE(run_phase(2, k_scrambled_file, options, work, work.line2).ok);
    expect_points(work.line2, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, "line 2");
}

TEST(PathWalkTranscript, NoEdgeLines) {
    for (const char* text : {"", "0 only a comment\n3 16 0 0 0 1 0 0 0 1 0\n"}) {
        WorkingSet work;
        const Phase phase = run_phase(1, text, RunOptions{}, work, work.line1);
        EXPECT_FALSE(phase.ok) << "file \"" << text << "\"";
        EXPECT_EQ(phase.console, "\nRead Line File 1...\n"
                                 "0 Lines in Line file 1\n"
                                 "No edge lines in Line file 1\n")
            << "file \"" << text << "\"";
    }
}

TEST(PathWalkTranscript, TooManySegments) {
    RunOptions options;
    options.split_length = 1e-300;
    WorkingSet work;
    const Phase phase =
        run_phase(2, "2 16 0 0 0 1 0 0\n2 16 1 0 0\n2 16 0 0 0 0 5 0\n", options, work, work.line2);
    EXPECT_FALSE(phase.ok);
    EXPECT_EQ(phase.console, "\nRead Line File 2...\n"
                             "Line 2 of Line file 2 is incomplete; missing coordinates set to 0\n"
                             "Too many segments in Line file 2 (more than 1000000); use a larger "
                             "-l\n");
    EXPECT_EQ(work.line2.points.capacity(), 0u);
}

// A length that is not finite cannot be split by any -l: its own message, at
// the place of the sub-segment count, and before any count. The length is
// the square root of the sum of the squares, so a segment 1.5e154 long along
// one axis, whose square overflows, is too long to measure although its
// length is a double.
TEST(PathWalkTranscript, SegmentTooLongToMeasure) {
    const double inf = std::numeric_limits<double>::infinity();
    struct LongCase {
        const char* file;
        double split_length;
        bool ok;
        const char* message; ///< after the heading
    };
    const char* const k_too_long = "A segment of Line file 2 is too long to measure\n";
    const LongCase cases[] = {
        {"2 16 -1e200 0 0 1e200 0 0\n", k_default_length, false, k_too_long},
        {"2 16 -1e200 0 0 1e200 0 0\n", 1e-300, false, k_too_long},
        {"2 16 -1e200 0 0 1e200 0 0\n", 1e300, false, k_too_long},
        {"2 16 -1e200 0 0 1e200 0 0\n", inf, false, k_too_long},
        {"2 16 1e308 0 0 -1e308 0 0\n", inf, false, k_too_long},
        {"2 16 -7.5e153 0 0 7.5e153 0 0\n", 1e300, false, k_too_long},
        {"2 16 0 0 0 1e154 1e154 1e154\n", 1e300, false, k_too_long},
        // Its square still a double: the length is measured and split.
        {"2 16 -5e153 0 0 5e153 0 0\n", 1e300, true, "1 Lines in Line file 2\n"},
        {"2 16 -5e153 0 0 5e153 0 0\n", k_default_length, false,
         "Too many segments in Line file 2 (more than 1000000); use a larger -l\n"},
        // The segments before it would already pass the count.
        {"2 16 0 0 0 1 0 0\n2 16 1 0 0 2 0 0\n2 16 2 0 0 1e200 0 0\n", 1e-300, false, k_too_long},
        // A closed loop left out of the polyline is not measured.
        {"2 16 0 0 0 1 0 0\n"
         "2 16 1e200 0 0 -1e200 0 0\n2 16 -1e200 0 0 0 1e200 0\n2 16 0 1e200 0 1e200 0 0\n",
         k_default_length, true,
         "3 Line(s) in closed loops of Line file 2 left out. Unexpected results may happen!\n"
         "1 Lines in Line file 2\n"},
    };
    for (const LongCase& c : cases) {
        const std::string context =
            std::string("file \"") + c.file + "\", L " + format_general(c.split_length, 12);
        RunOptions options;
        options.split_length = c.split_length;
        WorkingSet work;
        const Phase phase = run_phase(2, c.file, options, work, work.line2);
        EXPECT_EQ(phase.ok, c.ok) << context;
        EXPECT_EQ(phase.console, std::string("\nRead Line File 2...\n") + c.message) << context;
    }
}

TEST(PathWalkTranscript, TooManyLines) {
    std::string file;
    for (int k = 0; k <= k_max_edge_lines; ++k) {
        file += "2 16 " + std::to_string(k) + " 0 0 " + std::to_string(k + 1) + " 0 0\n";
    }
    WorkingSet work;
    const Phase phase = run_phase(1, file, RunOptions{}, work, work.line1);
    EXPECT_FALSE(phase.ok);
    EXPECT_EQ(phase.console, "\nRead Line File 1...\nToo many lines in file 1\n");
}

} // namespace
} // namespace spanrel
