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
/// Reads: `raw_segments`, `end_links` (as linked) and `split_length` (> 0).
/// Writes: the partner segment of every end walked becomes k_end_walked;
/// when the sub-segments fit, `line.records` is sized once to n + 1 and
/// records 0 to n-1 are written, `line.count` is n. The closing point is not
/// set (set_closing_point). When they do not fit, `fits` is false, nothing
/// of `line` has been touched and no memory was taken for it.
WalkResult walk_paths(const std::vector<Segment>& raw_segments, std::vector<EndLink>& end_links,
                      double split_length, Polyline& line);

/// Reverses records 0 to line.count-1 in place: record k becomes the former
/// record count-1-k with its start and end exchanged.
void reverse_polyline(Polyline& line);

/// Stores the closing point, the end of the last sub-segment, as the start
/// of record line.count. Does nothing for an empty polyline.
void set_closing_point(Polyline& line);

} // namespace spanrel
