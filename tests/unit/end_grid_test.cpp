// The end grid's answers where ends share a point: the ends of one point
// answered by one search, a cell whose ends all lie at one point, an end's
// one neighbour kept in place, against the comparison of every pair.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "curves/end_grid.h"

namespace spanrel {
namespace {

/// The edges point 2i to point 2i + 1.
std::vector<SourceEdge> edges_between(const std::vector<Point3>& points) {
    std::vector<SourceEdge> edges;
    for (std::size_t k = 0; k + 1 < points.size(); k += 2) {
        edges.push_back(SourceEdge{points[k], points[k + 1], 0, static_cast<int>(k / 2 + 1)});
    }
    return edges;
}

TEST(EndGrid, EndsThatShareAPointAnswerAsEveryComparison) {
    struct Case {
        const char* name;
        std::vector<Point3> points; // point k is end k
        bool in_end_order;          // all ends within one cell: visited in end order
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // A chain's joints, a star of lines, ends on one point and beside it.
    std::vector<Point3> star;
    for (int k = 0; k < 6; ++k) {
        star.push_back(Point3{0, 0, 0});
        star.push_back(Point3{static_cast<double>(k) + 2, 3, 0});
    }
    star.push_back(Point3{0.05, 0, 0});
    star.push_back(Point3{-0.04, 0.02, 0});
    // More points in one cell than a group is compared with, each twice, a
    // few within the tolerance of another.
    std::vector<Point3> lattice;
    for (int k = 0; k < 80; ++k) {
        const int i = k % 40;
        lattice.push_back(
            Point3{0.11 * (i % 5) - 0.2, 0.11 * ((i / 5) % 4) - 0.2, 0.11 * (i / 20)});
        lattice.push_back(k % 9 == 0 ? lattice.back() : Point3{100.0 + k, 0, 0});
    }
    lattice.push_back(Point3{-0.2 + 0.05, -0.2, 0});
    lattice.push_back(Point3{-0.2, -0.2 + 0.03, 0.02});
    // The same near a border: these cells are searched with their neighbours.
    std::vector<Point3> border = lattice;
    for (Point3& p : border) {
        p.x += 0.65;
    }
    const Case cases[] = {
        {"a chain's joints",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         false},
        {"a loop of one line", {{4, 4, 4}, {4, 4, 4}}, true},
        {"two ends at one point, one beside",
         {{5, 5, 5}, {5, 5, 5}, {5.05, 5, 5}, {9, 9, 9}},
         true},
        {"a star of lines", star, true},
        {"minus and plus zero", {{-0.0, 0, -0.0}, {1, 0, 0}, {0, -0.0, 0}, {-1, 0, 0}}, true},
        {"infinite ends at one point", {{inf, 0, 0}, {inf, 0, 0}, {inf, 0, 0}, {0, 0, 0}}, false},
        {"infinite ends among others in a cell",
         {{inf, 0, 0}, {inf, 0, 0}, {inf, 0.3, 0}, {inf, 0.3, 0}},
         false},
        {"ends not a number", {{nan, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {0, 0, 0}}, false},
        {"at one point on a border", {{0.5, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}, {0.45, 0, 0}}, false},
        {"a cell of many points", lattice, true},
        {"many points by a border", border, false},
    };
    for (const Case& c : cases) {
        const std::vector<SourceEdge> edges = edges_between(c.points);
        const EndGrid grid(edges);
        EXPECT_TRUE(grid.kept_lists()) << c.name;
        for (std::size_t q = 0; q < c.points.size(); ++q) {
            std::vector<std::size_t> found;
            grid.near_end(edges, q, [&found](std::size_t end) { found.push_back(end); });
            std::vector<std::size_t> expected;
            for (std::size_t k = 0; k < c.points.size(); ++k) {
                if (k != q && manhattan_distance(c.points[k], c.points[q]) <= k_tolerance) {
                    expected.push_back(k);
                }
            }
            if (!c.in_end_order) {
                std::sort(found.begin(), found.end());
            }
            EXPECT_EQ(found, expected) << c.name << ", end " << q;
        }
    }
}

} // namespace
} // namespace spanrel
