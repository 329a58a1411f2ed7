#include "curves/edge_length.h"

#include <algorithm>
#include <cmath>

namespace spanrel {

namespace {

/// Differences up to this size square and add up in the double range.
constexpr double k_plain_largest = 1e150;
/// Differences from this size on square to normal numbers.
constexpr double k_plain_smallest = 1e-150;

double plain_length(double dx, double dy, double dz) {
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/// The length of (dx, dy, dz), whose largest part is `largest`, measured as
/// the length of the vector scaled by a power of two into the plain range.
double scaled_length(double dx, double dy, double dz, double largest) {
    const int shift = largest > k_plain_largest ? -600 : 600;
    const double scaled =
        plain_length(std::ldexp(dx, shift), std::ldexp(dy, shift), std::ldexp(dz, shift));
    return std::ldexp(scaled, -shift);
}

} // namespace

double careful_edge_length(const Point3& a, const Point3& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    const double largest = std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)});
    if (largest == 0.0 || (largest <= k_plain_largest && largest >= k_plain_smallest)) {
        return plain_length(dx, dy, dz);
    }
    if (std::isinf(largest)) {
        // The ends lie so far apart that a difference overflows: halve both
        // ends, which is exact, and double the length of that.
        const double hx = b.x * 0.5 - a.x * 0.5;
        const double hy = b.y * 0.5 - a.y * 0.5;
        const double hz = b.z * 0.5 - a.z * 0.5;
        return 2.0 *
               scaled_length(hx, hy, hz, std::max({std::fabs(hx), std::fabs(hy), std::fabs(hz)}));
    }
    // Not a number (an end not finite) goes the plain way too.
    if (!(largest == largest)) {
        return plain_length(dx, dy, dz);
    }
    return scaled_length(dx, dy, dz, largest);
}

} // namespace spanrel
