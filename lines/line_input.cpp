#include "lines/line_input.h"

#include <istream>
#include <ostream>

#include "lines/end_links.h"
#include "lines/line_reader.h"
#include "lines/line_texts.h"
#include "lines/path_walk.h"
#include "text/console_text.h"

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
        write_console_text(console, line_texts::too_long_to_measure, {file_number});
        return false;
    }
    if (!walk.fits) {
        write_console_text(console, line_texts::too_many_segments,
                           {file_number, k_max_sub_segments});
        return false;
    }
    // Several paths are joined end to start with a jump between them; the
    // sweep still runs, but the surface may cross itself.
    if (walk.paths > 1) {
        write_console_text(console, line_texts::several_paths, {walk.paths, file_number});
    }
    if (walk.left_out > 0) {
        write_console_text(console, line_texts::loops_left_out, {walk.left_out, file_number});
    }

    write_console_text(console, line_texts::lines_read, {line.count, file_number});
    if (work.raw_segments.empty()) {
        write_console_text(console, line_texts::no_edge_lines, {file_number});
        return false;
    }
    return true;
}

} // namespace spanrel
