/*
 * Places points by a 3x3 matrix and an offset, and folds two nested placements into one, so that a
 * point needs a single pass.
 */
#include "curves/transform.h"

namespace spanrel {

Point3 apply_placement(const Placement& placement, const Point3& p) {
    const auto& m = placement.m;
    return Point3{m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + placement.offset.x,
                  m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + placement.offset.y,
                  m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + placement.offset.z};
}

Placement compose_placements(const Placement& outer, const Placement& inner) {
    Placement result;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            result.m[row][column] = outer.m[row][0] * inner.m[0][column] +
                                    outer.m[row][1] * inner.m[1][column] +
                                    outer.m[row][2] * inner.m[2][column];
        }
    }
    // The inner offset is a point in outer's coordinates, so it is turned by outer's matrix before
    // outer's offset is added.
    result.offset = apply_placement(outer, inner.offset);
    return result;
}

} // namespace spanrel
