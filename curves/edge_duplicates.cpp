/*
 * Finds repeated edges by asking an EndGrid for the ends near each edge's own ends, marks them,
 * and only then closes the gaps. The grid refers to edges by position, so no edge may move while
 * it is being searched.
 */
#include "curves/edge_duplicates.h"

#include <cstddef>

namespace spanrel {

void find_duplicate_edges_from(const std::vector<SourceEdge>& edges, const EndGrid& grid,
                               std::size_t from, std::vector<char>& duplicate, int& count) {
    for (std::size_t i = from; i < edges.size(); ++i) {
        const SourceEdge& edge = edges[i];
        // An edge before it, kept, that starts at one of its ends and ends
        // at the other.
        bool found = false;
        // Near `a` it looks for a copy drawn the same way, near `b` for one drawn in reverse.
        for (int e = 0; e < 2 && !found; ++e) {
            const Point3& other_end = e == 0 ? edge.b : edge.a;
            grid.near_end(edges, 2 * i + static_cast<std::size_t>(e), [&](std::size_t end) {
                found = found || starts_a_copy(edges, duplicate, i, other_end, end);
            });
        }
        if (found) {
            // Marked at once, so that later edges are compared with kept edges only and
            // near-matches do not chain.
            duplicate[i] = 1;
            ++count;
        }
    }
}

std::vector<char> find_duplicate_edges(const std::vector<SourceEdge>& edges, const EndGrid& grid,
                                       int& count) {
    std::vector<char> duplicate(edges.size(), 0);
    count = 0;
    find_duplicate_edges_from(edges, grid, 0, duplicate, count);
    return duplicate;
}

void drop_marked_edges(std::vector<SourceEdge>& edges, const std::vector<char>& duplicate) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (duplicate[i] == 0) {
            edges[kept++] = edges[i];
        }
    }
    edges.resize(kept);
}

int drop_duplicate_edges(std::vector<SourceEdge>& edges) {
    int count = 0;
    // The temporary grid is gone before drop_marked_edges moves anything.
    const std::vector<char> duplicate = find_duplicate_edges(edges, EndGrid(edges), count);
    if (count > 0) {
        drop_marked_edges(edges, duplicate);
    }
    return count;
}

} // namespace spanrel
