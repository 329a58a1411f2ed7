// Surface file writer: the LDraw text of the finished surface.
#pragma once

#include <iosfwd>
#include <string>

#include "driver/working_set.h"

namespace spanrel {

/// The three file names of a run, as typed on the command line.
struct FileNames {
    std::string line_file1;
    std::string line_file2;
    std::string surface_file;
};

/// Writes the surface file's text to `file`: the header naming the three
/// files, a type-3 or type-4 line per triangle or quad of slots
/// 0 .. work.facet_count-1, a type-5 line per recorded conditional line, and
/// the closing line. Reads facets, kinds, cond_flags and cond_lines of slots
/// 0 .. work.facet_count-1 only. Every line ends in CR LF, whatever the platform, so
/// `file` must be a binary stream. Prints the phase's heading and the three
/// counts on `console` before the closing line is written. Does not check
/// `file`'s state; the caller does.
void write_surface_file(const WorkingSet& work, const FileNames& names, std::ostream& file,
                        std::ostream& console);

} // namespace spanrel
