#include "curves/edge_duplicates.h"

#include <cstddef>
#include <utility>

#include "curves/end_grid.h"

namespace spanrel {

int drop_duplicate_edges(std::vector<SourceEdge>& edges) {
    EndGrid starts; // the start point of every kept edge, by its index in `kept`
    std::vector<SourceEdge> kept;
    kept.reserve(edges.size());
    std::vector<int> near;
    for (const SourceEdge& edge : edges) {
        bool duplicate = false;
        for (const Point3* end : {&edge.a, &edge.b}) {
            near.clear();
            starts.near(*end, near);
            const Point3& other_end = end == &edge.a ? edge.b : edge.a;
            for (const int k : near) {
                if (manhattan_distance(kept[static_cast<std::size_t>(k)].b, other_end) <=
                    k_tolerance) {
                    duplicate = true;
                    break;
                }
            }
            if (duplicate) {
                break;
            }
        }
        if (!duplicate) {
            starts.add(edge.a, static_cast<int>(kept.size()));
            kept.push_back(edge);
        }
    }
    const int dropped = static_cast<int>(edges.size() - kept.size());
    edges = std::move(kept);
    return dropped;
}

} // namespace spanrel
