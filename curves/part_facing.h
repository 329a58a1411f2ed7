// Which way each strip of a part faces: the way that agrees with the part's
// own facets along the edges they share (consistent winding: two facets
// side by side run along their common edge in opposite directions), and
// across the curves that strips share with one another.
#pragma once

#include <vector>

#include "curves/part_facets.h"
#include "curves/strip_contacts.h"
#include "curves/surface_tidy.h"

namespace spanrel {

/// Why a strip faces the way it does.
enum class FacingReason : int {
    neighbours, ///< the part's facets with a known winding decided
    strips,     ///< only other strips, already decided, touch it
    untouched,  ///< nothing with a known winding shares its edges
    tied,       ///< as many shared edges ask for one way as for the other
};

/// The facing chosen for one strip.
struct StripFacing {
    bool reversed = false; ///< written with each facet's corners in reverse order
    FacingReason reason = FacingReason::untouched;
    int agree = 0;    ///< shared edges that agree with the facing chosen
    int disagree = 0; ///< shared edges that do not
};

/// The facing of every strip, before --flip.
std::vector<StripFacing> choose_facing(const std::vector<Strip>& strips,
                                       const std::vector<PartFacet>& facets,
                                       const std::vector<EdgeContact>& contacts);

} // namespace spanrel
