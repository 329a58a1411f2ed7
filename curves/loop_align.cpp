/*
 * Reorders the edges of a closed loop, and reverses them if needed, so that it can be swept
 * against a guide curve from matching points. Each curve is reduced to the mean of its points, the
 * guide's first point is shifted by the difference of the two centres, and the loop edge starting
 * nearest to it comes first. No point of the loop is moved or added.
 */
#include "curves/loop_align.h"

#include <cstddef>

namespace spanrel {

namespace {

Point3 centre_of(const CurvePath& path) {
    const std::vector<Point3> points = path_points(path);
    Point3 sum{0.0, 0.0, 0.0};
    for (const Point3& p : points) {
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    const double n = static_cast<double>(points.size());
    return Point3{sum.x / n, sum.y / n, sum.z / n};
}

double dot_of_travel(const DirectedEdge& a, const DirectedEdge& b) {
    return (a.to.x - a.from.x) * (b.to.x - b.from.x) + (a.to.y - a.from.y) * (b.to.y - b.from.y) +
           (a.to.z - a.from.z) * (b.to.z - b.from.z);
}

} // namespace

CurvePath align_loop(const CurvePath& loop, const CurvePath& guide) {
    // The guide must hold an edge from here on: front() and the division in centre_of both rely on
    // it.
    if (!path_is_closed(loop) || guide.empty()) {
        return loop;
    }
    const Point3 own = centre_of(loop);
    const Point3 other = centre_of(guide);
    // The guide's first point, moved with the guide's centre onto the loop's.
    const Point3 target{guide.front().from.x - other.x + own.x,
                        guide.front().from.y - other.y + own.y,
                        guide.front().from.z - other.z + own.z};
    std::size_t start = 0;
    double best = euclidean_distance(loop[0].from, target);
    for (std::size_t k = 1; k < loop.size(); ++k) {
        const double d = euclidean_distance(loop[k].from, target);
        if (d < best) {
            best = d;
            start = k;
        }
    }
    CurvePath lined;
    lined.reserve(loop.size());
    for (std::size_t k = 0; k < loop.size(); ++k) {
        // With four edges and start 2 the order becomes 2, 3, 0, 1.
        lined.push_back(loop[(start + k) % loop.size()]);
    }
    if (dot_of_travel(lined.front(), guide.front()) < 0.0) {
        // The same start, the other way round: the edge that ends there first.
        CurvePath turned = reversed_path(lined);
        return turned;
    }
    return lined;
}

} // namespace spanrel
