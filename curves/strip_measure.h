// How good a strip spanrel makes between two line files: spanrel's own
// phases run in memory on the two texts, and the surface measured as the
// page's explorer measures it.
#pragma once

#include <string>

#include "driver/working_set.h"

namespace spanrel {

/// The measures of one surface.
struct StripMeasures {
    bool ok = false;       ///< spanrel made a surface of the two files
    int facets = 0;        ///< facets as written: triangles and quads
    int quads = 0;         ///< type-4 facets
    int against = 0;       ///< triangles (a quad as two) facing against the rest; none
                           ///< where the normals, added up, keep under a quarter of
                           ///< their lengths' sum (a tube, which faces all round)
    int thin = 0;          ///< triangles with a corner under 5 degrees
    int fans = 0;          ///< corners where four or more facets meet
    double sharpest = 0.0; ///< the sharpest fold between neighbouring facets, degrees
};

/// Runs line input, the sweep and refinement on `line1` and `line2` (the
/// texts of two line files) with `options`, printing nothing, and measures
/// the surface.
StripMeasures measure_strip(const std::string& line1, const std::string& line2,
                            const RunOptions& options);

/// Whether `a` is a better surface than `b`: no fold back over itself
/// (sharpest above 150 degrees), then fewer facets against the rest, fewer
/// fans, fewer thin triangles, a gentler sharpest fold (by tens of degrees),
/// more quads.
bool better_strip(const StripMeasures& a, const StripMeasures& b);

} // namespace spanrel
