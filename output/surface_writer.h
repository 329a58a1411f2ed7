// Surface file writer: the LDraw text of the finished surface.
#pragma once

#include <array>
#include <iosfwd>
#include <string_view>

#include "driver/working_set.h"

namespace spanrel {

/// The surface writer's console texts, as formats (%d a count).
namespace output_texts {
inline constexpr std::string_view heading = "\nWriting output file\n";
inline constexpr std::string_view triangles = "%d Triangle(s) written\n";
inline constexpr std::string_view quads = "%d Quad(s) written\n";
inline constexpr std::string_view cond_lines = "%d Conditional Line(s) written\n";
inline constexpr std::array progress{heading, triangles, quads, cond_lines};
} // namespace output_texts

/// Writes the surface file's text to `file`: the header naming the three
/// files (a control character of a name written as '?'), a type-3 or type-4
/// line per triangle or quad of slots 0 .. work.facet_count-1, a type-5 line
/// per recorded conditional line, and the closing line. Reads facets, kinds
/// and cond_lines of slots 0 .. work.facet_count-1 only. Every line ends in
/// CR LF, whatever the platform, so `file` must be a binary stream. Prints
/// the phase's heading and the three counts on `console` before the closing
/// line is written. Does not check `file`'s state; the caller does. Uses
/// machine_thread_count() threads.
void write_surface_file(const WorkingSet& work, const FileNames& names, std::ostream& file,
                        std::ostream& console);

/// The same, formatting on up to `thread_count` threads beside the calling
/// one, which alone writes to `file` and `console`. The bytes are the same
/// for every thread count; a surface of a few thousand facets is formatted
/// on the calling thread alone, and so is every surface when `thread_count`
/// is 1 or less.
void write_surface_file(const WorkingSet& work, const FileNames& names, std::ostream& file,
                        std::ostream& console, int thread_count);

} // namespace spanrel
