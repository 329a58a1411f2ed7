// Duplicate edges: an edge line drawn twice (a circle referenced twice, a
// line typed again, either way round) is one edge of the part.
#pragma once

#include <cstddef>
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

/// find_duplicate_edges for the edges from `from` on, those before it
/// marked in `duplicate` already (and counted in `count`).
void find_duplicate_edges_from(const std::vector<SourceEdge>& edges, const EndGrid& grid,
                               std::size_t from, std::vector<char>& duplicate, int& count);

/// Whether `end`, an end found within k_tolerance of one end of edge `i`,
/// is the start of a kept edge before `i` whose end point lies within
/// k_tolerance of `other_end`, the other end of edge `i`: then edge `i` is
/// drawn again over it.
inline bool starts_a_copy(const std::vector<SourceEdge>& edges, const std::vector<char>& duplicate,
                          std::size_t i, const Point3& other_end, std::size_t end) {
    const std::size_t k = end / 2;
    return end % 2 == 0 && k < i && duplicate[k] == 0 &&
           manhattan_distance(edges[k].b, other_end) <= k_tolerance;
}

/// Drops from `edges` those marked in `duplicate`, keeping the order of the rest.
void drop_marked_edges(std::vector<SourceEdge>& edges, const std::vector<char>& duplicate);

} // namespace spanrel
