// A grid over points for the "same point" search of the curve rooms: which
// of the points put in lie within k_tolerance (Manhattan) of a given point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// Points in cells of 1 a side: a search looks at the cells within
/// k_tolerance of the point, mostly its own cell alone.
class EndGrid {
public:
    /// Makes room for `count` points, so that adding them allocates no more.
    void reserve(std::size_t count);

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
        int next; ///< the entry put in before it under the same key, or -1
    };
    /// One slot of the open-addressed table of keys: the key and the last
    /// entry put in under it (-1: the slot is free).
    struct Slot {
        std::uint64_t key;
        int last;
    };
    void grow();
    std::size_t slot_of(std::uint64_t key) const;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_; ///< a power of two long, at most half used
    std::size_t used_ = 0;
};

} // namespace spanrel
