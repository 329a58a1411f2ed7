// The root of a set in a union-find forest stored as parent indices.
#pragma once

#include <cstddef>
#include <vector>

namespace spanrel {

/// The root of `k`'s set in `parent` (an element is a root when it is its
/// own parent), halving the path on the way up.
inline int find_root(std::vector<int>& parent, int k) {
    while (parent[static_cast<std::size_t>(k)] != k) {
        const int up = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(k)])];
        parent[static_cast<std::size_t>(k)] = up;
        k = up;
    }
    return k;
}

} // namespace spanrel
