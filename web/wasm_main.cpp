// The tool's entry points for the page: the same run as the command line, on
// files in the in-memory file system of the WebAssembly module.
//
// The page's worker writes the line files into a fresh working folder, makes
// it the current folder and calls spanrel_web_run with the argument list. The
// console transcript goes to a file outside that folder, so that the run's
// folder holds exactly what the tool leaves there.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/working_set.h"
#include "lines/line_input.h"

namespace {

/// Splits `size` bytes at `blob` into the texts between NUL bytes; the blob
/// ends with a NUL after its last text.
std::vector<std::string> split_arguments(const char* blob, int size) {
    std::vector<std::string> words;
    std::string word;
    for (int i = 0; i < size; ++i) {
        if (blob[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(blob[i]);
        }
    }
    return words;
}

/// Points of a polyline drawn at most: a longer one is thinned evenly, its
/// first and closing points always kept, which keeps its direction and start.
constexpr int k_max_drawn_points = 20000;

/// Writes the points of `line` as one text line each, "x y z" with every
/// digit a double needs; the first line counts the points.
void write_points(const spanrel::Polyline& line, std::ostream& out) {
    const int points = line.count + 1;
    const int step = (points + k_max_drawn_points - 1) / k_max_drawn_points;
    out.precision(17);
    out << (points - 1 + step - 1) / step + 1 << "\n";
    for (int k = 0; k <= line.count; k = k == line.count ? k + 1 : std::min(k + step, line.count)) {
        const spanrel::Point3& p = line.points[static_cast<std::size_t>(k)];
        out << p.x << " " << p.y << " " << p.z << "\n";
    }
}

} // namespace

extern "C" {

/// Runs the tool with the NUL-separated argument list at `blob` (the tool's
/// name first), standard input at its end, as a script would. Writes the
/// console transcript to the file `console_path` and returns the exit code.
EMSCRIPTEN_KEEPALIVE int spanrel_web_run(const char* blob, int size, const char* console_path) {
    const std::vector<std::string> args = split_arguments(blob, size);
    std::istringstream input;
    std::ostringstream console;
    const int exit_code = spanrel::run(args, input, console);
    std::ofstream out(console_path, std::ios::out | std::ios::trunc | std::ios::binary);
    out << console.str();
    return exit_code;
}

/// The two polylines of a run as the tool orders them, for drawing the input
/// curves with their direction and start point: line file 1, then line file 2
/// (reversed when `reverse_second` is 1), split by `split_length`. Writes the
/// points of both to `points_path`; returns 0, or 1 when a file gives no
/// polyline.
EMSCRIPTEN_KEEPALIVE int spanrel_web_polylines(const char* line_file1, const char* line_file2,
                                               int reverse_second, double split_length,
                                               const char* points_path) {
    spanrel::RunOptions options;
    options.reverse_second = reverse_second;
    options.split_length = split_length;
    spanrel::WorkingSet work;
    std::ostringstream console;
    std::ifstream file1(line_file1, std::ios::in | std::ios::binary);
    std::ifstream file2(line_file2, std::ios::in | std::ios::binary);
    if (!file1 || !file2 || !spanrel::read_polyline(1, file1, options, work, work.line1, console) ||
        !spanrel::read_polyline(2, file2, options, work, work.line2, console)) {
        return 1;
    }
    std::ofstream out(points_path, std::ios::out | std::ios::trunc | std::ios::binary);
    write_points(work.line1, out);
    write_points(work.line2, out);
    return 0;
}

} // extern "C"
