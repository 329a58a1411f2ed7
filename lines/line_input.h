// Line input: one line file becomes one ordered polyline.
#pragma once

#include <iosfwd>

#include "driver/working_set.h"

namespace spanrel {

/// Reads line file `file_number` (1 or 2) from `file` and builds its polyline
/// in `line`: reads the type-2 lines into work.raw_segments, links touching
/// ends, and walks the paths with subdivision by options.split_length into
/// the polyline, reversed for file 2 when options.reverse_second is set.
/// Prints the phase's progress lines on `console`.
/// Returns false when the file cannot give a polyline (too many edge lines,
/// a segment too long to measure, too many sub-segments, no edge line at
/// all); its message has been printed and the run must end. Returns false
/// without a message when the file could not be read to its end (`file` is
/// then bad); the caller tells that failure.
bool read_polyline(int file_number, std::istream& file, const RunOptions& options, WorkingSet& work,
                   Polyline& line, std::ostream& console);

} // namespace spanrel
