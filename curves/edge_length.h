// The length of an edge line, for the lengths spanrel-curves lists: the
// Euclidean distance of its ends, without overflow or underflow on the way.
#pragma once

#include "driver/working_set.h"

namespace spanrel {

/// The distance from `a` to `b`. Where the squares of the differences stay
/// in the double range the result is, bit for bit, the plain
/// sqrt(dx * dx + dy * dy + dz * dz) of euclidean_distance; beyond that the
/// differences are scaled by a power of two first, which is exact, so that
/// an edge 1e200 long measures 1e200 rather than infinity and one 1e-200
/// long is not 0. Infinite only when the distance itself lies beyond the
/// double range.
double edge_length(const Point3& a, const Point3& b);

} // namespace spanrel
