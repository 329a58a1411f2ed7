// Duplicate edges: an edge line drawn twice (a circle referenced twice, a
// line typed again, either way round) is one edge of the part.
#pragma once

#include <vector>

#include "curves/end_grid.h"
#include "curves/inliner.h"

namespace spanrel {

/// Drops from `edges` every edge whose two ends lie within k_tolerance
/// (Manhattan) of the two ends of an edge before it, in either direction;
/// the first of each set stays, and the order of the rest is kept. Returns
/// how many were dropped.
int drop_duplicate_edges(std::vector<SourceEdge>& edges);

/// Marks (1) each edge of `edges` that drop_duplicate_edges drops, without
/// moving any; `count` is how many are marked. `grid` holds the ends of `edges`.
std::vector<char> find_duplicate_edges(const std::vector<SourceEdge>& edges, const EndGrid& grid,
                                       int& count);

/// Drops from `edges` those marked in `duplicate`, keeping the order of the rest.
void drop_marked_edges(std::vector<SourceEdge>& edges, const std::vector<char>& duplicate);

} // namespace spanrel
