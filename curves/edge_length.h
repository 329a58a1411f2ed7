// The length of an edge line, for the lengths spanrel-curves lists: the
// Euclidean distance of its ends, without overflow or underflow on the way.
#pragma once

#include <cmath>

#include "driver/working_set.h"

namespace spanrel {

/// edge_length taken the careful way: the differences scaled by a power of
/// two where their squares would leave the double range.
double careful_edge_length(const Point3& a, const Point3& b);

/// The distance from `a` to `b`. Where the squares of the differences stay
/// in the double range the result is, bit for bit, the plain
/// sqrt(dx * dx + dy * dy + dz * dz) of euclidean_distance; beyond that the
/// differences are scaled by a power of two first, which is exact, so that
/// an edge 1e200 long measures 1e200 rather than infinity and one 1e-200
/// long is not 0. Infinite only when the distance itself lies beyond the
/// double range.
inline double edge_length(const Point3& a, const Point3& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    const double plain = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A plain length in this range has a largest difference within 1e-150
    // to 1e150 (below, the three squares add up to less than 3e-300; above,
    // one of them alone passes 1e300), where the careful way takes this
    // same plain sum.
    if (plain >= 1e-140 && plain <= 1e140) {
        return plain;
    }
    return careful_edge_length(a, b);
}

} // namespace spanrel
