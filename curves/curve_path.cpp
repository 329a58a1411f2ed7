/*
 * Works on a curve's edges in walk order: turns the walk round, tells whether it closes, and lists
 * its points.
 */
#include "curves/curve_path.h"

namespace spanrel {

CurvePath reversed_path(const CurvePath& path) {
    CurvePath turned;
    turned.reserve(path.size());
    for (auto edge = path.rbegin(); edge != path.rend(); ++edge) {
        turned.push_back(DirectedEdge{edge->to, edge->from, edge->colour, edge->source_line});
    }
    return turned;
}

bool path_is_closed(const CurvePath& path) {
    return path.size() >= 2 && manhattan_distance(path.front().from, path.back().to) <= k_tolerance;
}

std::vector<Point3> path_points(const CurvePath& path) {
    std::vector<Point3> points;
    points.reserve(path.size() + 1);
    for (const DirectedEdge& edge : path) {
        points.push_back(edge.from);
    }
    // Three edges give four points when open and three when closed; back() needs the empty test
    // first.
    if (!path.empty() && !path_is_closed(path)) {
        points.push_back(path.back().to);
    }
    return points;
}

} // namespace spanrel
