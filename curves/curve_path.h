// A curve as it is written into a line file: its edges in walk order, each
// from the point the walk reaches it at to the point it leaves it by.
#pragma once

#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// One edge of a written curve, in the direction of travel.
struct DirectedEdge {
    Point3 from;
    Point3 to;
    int colour = 0;      ///< index into InlinedEdges::colours
    int source_line = 0; ///< line of the top file that draws it, from 1
};

/// A curve's edges in walk order.
using CurvePath = std::vector<DirectedEdge>;

/// The same edges walked the other way: last edge first, each one turned.
CurvePath reversed_path(const CurvePath& path);

/// Whether the path's last point lies within k_tolerance (Manhattan) of its
/// first, with at least two edges.
bool path_is_closed(const CurvePath& path);

/// The points a path visits: each edge's start, and for an open path the
/// last edge's end too (a closed path comes back to its first point).
std::vector<Point3> path_points(const CurvePath& path);

} // namespace spanrel
