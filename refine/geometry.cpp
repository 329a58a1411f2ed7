#include "refine/geometry.h"

#include <cmath>

namespace spanrel {
namespace {

// Unit vector of n. The reciprocal of the length is taken once and multiplied
// into each component; a zero vector gives an infinite reciprocal and so
// not-a-number components, which the callers rely on instead of a test.
Point3 unit(const Point3& n) {
    const double k = 1.0 / std::sqrt(dot(n, n));
    return {n.x * k, n.y * k, n.z * k};
}

} // namespace

double fold_measure(const Point3& a1, const Point3& b1, const Point3& c1, const Point3& a2,
                    const Point3& b2, const Point3& c2) {
    // Each normal follows its triangle's stored corner order; the sign does not
    // matter, since only the length of the cross product of the units is kept.
    const Point3 g = cross(difference(b1, a1), difference(c1, a1));
    const Point3 h = cross(difference(b2, a2), difference(c2, a2));
    const Point3 s = cross(unit(g), unit(h));
    return std::sqrt(dot(s, s));
}

int is_convex_quad(const Point3& q1, const Point3& q2, const Point3& q3, const Point3& q4) {
    // Edges around the quadrilateral; corner normals are the incoming edge
    // crossed with the outgoing one.
    const Point3 e1 = difference(q2, q1);
    const Point3 e2 = difference(q3, q2);
    const Point3 e3 = difference(q4, q3);
    const Point3 e4 = difference(q1, q4);
    const Point3 corners[4] = {cross(e4, e1), cross(e1, e2), cross(e2, e3), cross(e3, e4)};

    // A short or straight corner rejects the quadrilateral. The test is written
    // as "not at least the bound" so that a not-a-number length rejects too.
    for (const Point3& n : corners) {
        if (!(dot(n, n) >= k_min_corner_norm2)) {
            return 0;
        }
    }

    // Neighbouring corners that turn alike count +1, any other pair -1 (a zero
    // or not-a-number dot product included); only a unanimous count accepts.
    int turns = 0;
    for (int k = 0; k < 4; ++k) {
        turns += dot(corners[k], corners[(k + 1) % 4]) > 0.0 ? 1 : -1;
    }
    return turns == 4 || turns == -4 ? 1 : 0;
}

} // namespace spanrel
