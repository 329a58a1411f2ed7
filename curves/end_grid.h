// A grid over points for the "same point" search of the curve rooms: which
// of the points put in lie within k_tolerance (Manhattan) of a given point.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// Points in cells of 1 a side: a search looks at the cells within
/// k_tolerance of the point, mostly its own cell alone.
class EndGrid {
public:
    /// Puts in point `p` under the number `id`.
    void add(const Point3& p, int id);

    /// Appends to `found` the numbers of the points put in that lie at most
    /// k_tolerance from `p` (a point with a coordinate that is not a number
    /// matches none), in the order they were put in.
    void near(const Point3& p, std::vector<int>& found) const;

private:
    struct Entry {
        Point3 point;
        int id;
    };
    std::unordered_map<std::uint64_t, std::vector<Entry>> cells_;
};

} // namespace spanrel
