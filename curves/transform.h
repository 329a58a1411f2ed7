// The placement of a sub-file: the matrix and offset of a type-1 line.
#pragma once

#include "driver/working_set.h"

namespace spanrel {

/// x' = a*x + b*y + c*z + x0, and so on: the twelve numbers of a type-1 line
/// after its colour, in the order they are written (x y z a b c d e f g h i).
struct Placement {
    Point3 offset{0.0, 0.0, 0.0};
    double m[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
};

/// `p` placed by `placement`, each coordinate summed in the order written.
Point3 apply_placement(const Placement& placement, const Point3& p);

/// The placement of `inner` within `outer`: applying the result to a point
/// is applying `inner`, then `outer`.
Placement compose_placements(const Placement& outer, const Placement& inner);

} // namespace spanrel
