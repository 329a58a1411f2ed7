// Endpoint linking: which end of another segment continues each segment end.
#pragma once

#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// Links every end of `raw_segments` to the nearest end of another segment
/// by Manhattan distance, when that end lies at most k_tolerance away; ties
/// go to the lower segment index and, on one segment, to its start point.
/// Links are one-directional: each end's search writes that end's entry only.
/// When every end is linked (closed loops only), the loop is opened at the
/// start of segment 0: that start and the end it linked to become free.
///
/// Reads: `raw_segments`. Writes: `end_links`, which holds two entries per
/// segment (start, then end); each becomes a partner index and end, or
/// k_end_free. Prints nothing.
void link_ends(const std::vector<Segment>& raw_segments, std::vector<EndLink>& end_links);

} // namespace spanrel
