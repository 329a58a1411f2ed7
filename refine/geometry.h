// Geometric tests on triangles and quadrilaterals, used by the refinement pass
// to decide where a conditional line goes and which triangle pairs become quads.
#pragma once

#include "driver/working_set.h"

namespace spanrel {

// Vector operations on points taken as vectors, written out component by
// component in the one order every platform follows, so that results agree
// bit for bit.

/// u - v.
inline Point3 difference(const Point3& u, const Point3& v) {
    return {u.x - v.x, u.y - v.y, u.z - v.z};
}

/// The right-handed cross product u x v.
inline Point3 cross(const Point3& u, const Point3& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

/// u . v, summed x, y, z.
inline double dot(const Point3& u, const Point3& v) {
    return u.x * v.x + u.y * v.y + u.z * v.z;
}

/// Sine of the angle between the triangles' normals: 0 flat, 1 perpendicular, NaN if degenerate.
double fold_measure(const Point3& a1, const Point3& b1, const Point3& c1, const Point3& a2,
                    const Point3& b2, const Point3& c2);

/// 1 when q1..q4 in cyclic order have no short corner and all corners turn alike, else 0.
int is_convex_quad(const Point3& q1, const Point3& q2, const Point3& q3, const Point3& q4);

} // namespace spanrel
