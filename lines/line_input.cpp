#include "lines/line_input.h"

#include <istream>
#include <ostream>

#include "lines/end_links.h"
#include "lines/line_reader.h"
#include "lines/path_walk.h"

namespace spanrel {

bool read_polyline(int file_number, std::istream& file, const RunOptions& options, WorkingSet& work,
                   Polyline& line, std::ostream& console) {
    // The raw segments and their links serve each file in turn; those of
    // file 1 are done with once its polyline exists.
    if (!read_line_file(file_number, file, work.raw_segments, work.end_links, console)) {
        return false;
    }
    link_ends(work.raw_segments, work.end_links);

    // Line 2 reversed is walked backwards: it closes at the walk's first point.
    const bool reversed = file_number == 2 && options.reverse_second != 0;
    const WalkResult walk =
        walk_paths(work.raw_segments, work.end_links, options.split_length, reversed, line);
    // No split length can help a length that is not finite.
    if (!walk.measurable) {
        console << "A segment of Line file " << file_number << " is too long to measure\n";
        return false;
    }
    if (!walk.fits) {
        console << "Too many segments in Line file " << file_number << " (more than "
                << k_max_sub_segments << "); use a larger -l\n";
        return false;
    }
    // Several paths are joined end to start with a jump between them; the
    // sweep still runs, but the surface may cross itself.
    if (walk.paths > 1) {
        console << walk.paths << " distinct paths found in Line file " << file_number
                << ". Unexpected results may happen!\n";
    }
    if (walk.left_out > 0) {
        console << walk.left_out << " Line(s) in closed loops of Line file " << file_number
                << " left out. Unexpected results may happen!\n";
    }

    console << line.count << " Lines in Line file " << file_number << "\n";
    if (work.raw_segments.empty()) {
        console << "No edge lines in Line file " << file_number << "\n";
        return false;
    }
    return true;
}

} // namespace spanrel
