// Line file reader: the type-2 (edge) lines of one LDraw file become raw segments.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// Bytes of a text line that are parsed, not counting its line end; the rest
/// of a longer line is skipped without being stored.
inline constexpr std::size_t k_line_prefix = std::size_t{1} << 20;

/// Reads line file `file_number` (1 or 2) from `file` to its end.
///
/// Prints "\nRead Line File N...\n" first, and flushes the console. Every type-2 line becomes one
/// raw segment, in file order; every other line is passed over. A line is parsed from its first
/// k_line_prefix bytes, so memory stays bounded however long a line is. A type-2 line whose fields
/// stop before the sixth coordinate still becomes a segment, its unread coordinates 0, and its
/// message is printed at once.
///
/// Writes: `raw_segments` (emptied first, one record per type-2 line) and
/// `end_links` (two entries per record, start then end, both free).
/// Returns false after printing "Too many lines in file N\n" when a type-2
/// line beyond k_max_edge_lines is met; that line is not stored and nothing
/// after it is read. Returns false after printing "Not enough memory to read
/// Line file N\n" when the room for a long line's prefix cannot be had.
/// Returns false without a message when reading fails (the stream turns
/// bad: a read error, or a file cut short while being read); the caller
/// tells that failure. Returns true otherwise, also for a file without edge
/// lines.
bool read_line_file(int file_number, std::istream& file, std::vector<Segment>& raw_segments,
                    std::vector<EndLink>& end_links, std::ostream& console);

} // namespace spanrel
