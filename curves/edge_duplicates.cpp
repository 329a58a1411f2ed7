#include "curves/edge_duplicates.h"

#include <cstddef>

#include "curves/end_grid.h"

namespace spanrel {

std::vector<char> find_duplicate_edges(const std::vector<SourceEdge>& edges, int& count) {
    EndGrid starts; // the start point of every kept edge, by its index in `edges`
    starts.reserve(edges.size());
    std::vector<char> duplicate(edges.size(), 0);
    count = 0;
    std::vector<int> near;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const SourceEdge& edge = edges[i];
        bool found = false;
        for (const Point3* end : {&edge.a, &edge.b}) {
            near.clear();
            starts.near(*end, near);
            const Point3& other_end = end == &edge.a ? edge.b : edge.a;
            for (const int k : near) {
                if (manhattan_distance(edges[static_cast<std::size_t>(k)].b, other_end) <=
                    k_tolerance) {
                    found = true;
                    break;
                }
            }
            if (found) {
                break;
            }
        }
        if (found) {
            duplicate[i] = 1;
            ++count;
        } else {
            starts.add(edge.a, static_cast<int>(i));
        }
    }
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
    const std::vector<char> duplicate = find_duplicate_edges(edges, count);
    if (count > 0) {
        drop_marked_edges(edges, duplicate);
    }
    return count;
}

} // namespace spanrel
