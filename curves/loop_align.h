// Loops lined up: a closed loop started at the point that matches the start
// of another curve, and run the same way round, so that spanrel sweeps the
// two from matching points (references rotated or mirrored against each
// other draw the same circle from other starts and in either direction).
#pragma once

#include "curves/curve_path.h"

namespace spanrel {

/// `loop` lined up with `guide`. When `loop` is closed: its centre (the mean
/// of the points it visits) is moved onto the guide's, and the loop starts
/// at its point nearest (straight-line distance) to the guide's first point
/// so moved, the first of equally near points in the loop's own order; it
/// is then reversed, keeping that start, when its direction of travel there
/// points against the guide's at its first point (a negative dot product).
/// So a loop at another height or radius, or a sheared one, starts at the
/// guide's angle. An open loop, an empty path or an empty guide is returned
/// as it is.
CurvePath align_loop(const CurvePath& loop, const CurvePath& guide);

} // namespace spanrel
