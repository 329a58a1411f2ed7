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
/// The search looks only at the ends in neighbouring cells of a grid, in
/// time linear in the number of segments unless many distinct ends crowd
/// within a few tenths of one another. The links are those of
/// link_ends_exhaustive, bit for bit, for every input, huge, infinite and
/// NaN coordinates included.
///
/// Reads: `raw_segments`. Writes: `end_links`, which holds two entries per
/// segment (start, then end); each becomes a partner index and end, or
/// k_end_free (the partner end of a free entry is left as it was). Prints nothing.
void link_ends(const std::vector<Segment>& raw_segments, std::vector<EndLink>& end_links);

/// The same links by the plain quadratic search: every end compared with
/// every end of every other segment in scan order, a strictly smaller
/// distance replacing the best, the search stopping at a distance of 0. The
/// reference link_ends is checked against.
void link_ends_exhaustive(const std::vector<Segment>& raw_segments,
                          std::vector<EndLink>& end_links);

} // namespace spanrel
