// Where a strip continues smoothly into the part's facets or into another
// strip: such a join is drawn as a conditional line (shown only where the
// surface turns away from the viewer), a sharper one keeps its edge line.
#pragma once

#include <vector>

#include "curves/part_facets.h"
#include "curves/strip_contacts.h"
#include "curves/surface_tidy.h"
#include "driver/working_set.h"

namespace spanrel {

/// The largest angle, in degrees, between the two facets' normals (both
/// facing the same side of the surface) at which a join counts as smooth:
/// the folds of the 16-, 48- and 8-segment circle primitives (22.5, 7.5 and
/// 45 degrees) are smooth, a right angle is an edge.
inline constexpr double k_smooth_join_degrees = 50.0;

/// A conditional line on a smooth join.
struct JoinLine {
    Point3 a;
    Point3 b;
    Point3 control1; ///< the far corner of the strip's facet
    Point3 control2; ///< the far corner of the facet it joins
};

/// The joins of the strips' boundaries.
struct StripJoins {
    std::vector<JoinLine> smooth; ///< one per smooth segment
    std::vector<Segment> hard;    ///< segments that fold more: their edge lines stay
};

/// The angle between the normals of the facets on the two sides of
/// `contact`, measured with both facing the same side of the surface: 0
/// where they lie in one plane, 180 where one folds back onto the other.
double join_angle(const EdgeContact& contact, const std::vector<Strip>& strips,
                  const std::vector<PartFacet>& facets);

/// Every boundary segment that a facet of the part or of a later strip
/// shares, smooth or hard (a segment with several neighbours is smooth only
/// when every one joins smoothly).
StripJoins find_joins(const std::vector<Strip>& strips, const std::vector<PartFacet>& facets,
                      const std::vector<EdgeContact>& contacts);

} // namespace spanrel
