// Line file reader: the type-2 (edge) lines of one LDraw file become raw segments.
#pragma once

#include <iosfwd>
#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// Reads line file `file_number` (1 or 2) from `file` to its end.
///
/// Prints "\nRead Line File N...\n" first. Every type-2 line becomes one raw
/// segment, in file order; every other line is passed over. A type-2 line
/// whose fields stop before the sixth coordinate still becomes a segment, its
/// unread coordinates 0, and its message is printed at once.
///
/// Writes: `raw_segments` (emptied first, one record per type-2 line) and
/// `end_links` (two entries per record, start then end, both free).
/// Returns false after printing "Too many lines in file N\n" when a type-2
/// line beyond k_max_edge_lines is met; that line is not stored and nothing
/// after it is read. Returns true otherwise, also for a file without edge lines.
bool read_line_file(int file_number, std::istream& file, std::vector<Segment>& raw_segments,
                    std::vector<EndLink>& end_links, std::ostream& console);

} // namespace spanrel
