// Path walking: linked raw segments become one ordered polyline, long
// segments cut into sub-segments.
#pragma once

#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// What one walk gave.
struct WalkResult {
    bool fits = true;       ///< false: the sub-segments would pass k_max_sub_segments
    bool measurable = true; ///< false: a walked segment's length is not finite
    int sub_segments = 0;   ///< n, the sub-segments written to the polyline
    int paths = 0;          ///< paths begun, one per free end the scan met
    int left_out = 0;       ///< raw segments no path reached (closed loops never opened)
};

/// The sub-segments a segment of `length` is cut into: the whole part of
/// length / split_length + 1.0, or 0 when that is above `room`.
int sub_segment_count(double length, double split_length, int room);

/// Walks the paths of one line file. The scan meets the ends in order
/// (segment by segment, start before end); each free end begins a path that
/// follows the links, appending each segment in the direction of travel. A
/// path ends at a free exit end, or where its next segment was walked
/// already, so no segment is appended twice. Each segment is cut into
/// trunc(length / split_length + 1.0) sub-segments with the reciprocal step.
/// A length that is not finite (a squared difference beyond the double
/// range) makes `measurable` false; the walk is counted and written as for
/// any other length, and the caller reports the segment before any count.
///
/// The polyline is the walk's sub-segments in order, or, when `reversed`,
/// in the opposite order with each sub-segment's start and end exchanged.
/// Its points are the starts of its sub-segments, then the end of the last
/// one: walked forward, start k of a segment's subdivision and then the
/// segment's end; reversed, the ends of the subdivisions backwards, closing
/// at the walk's first point. (The end of one sub-segment and the start of
/// the next may differ in the last bits, so a reversed line is not the
/// forward one read backwards.)
///
/// Reads: `raw_segments`, `end_links` (as linked) and `split_length` (> 0).
/// Writes: the partner segment of every end walked becomes k_end_walked;
/// when the sub-segments fit, `line.points` is sized once to n + 1 and
/// written, and `line.count` is n. When they do not fit, `fits` is false,
/// nothing of `line` has been touched and no memory was taken for it.
WalkResult walk_paths(const std::vector<Segment>& raw_segments, std::vector<EndLink>& end_links,
                      double split_length, bool reversed, Polyline& line);

} // namespace spanrel
