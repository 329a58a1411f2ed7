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
#include <string_view>
#include <vector>

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/working_set.h"
#include "lines/line_input.h"
#include "lines/line_texts.h"
#include "output/surface_writer.h"
#include "refine/refine.h"
#include "sweep/sweep.h"
#include "text/json_text.h"
#include "web/wasm_arguments.h"

namespace {

using spanrel::json_string;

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

/// The console texts the page reads a transcript with, as JSON. The
/// driver's texts come from its own constants and the option table, the
/// phases' headings and counts from each phase's texts, as formats, %d for a
/// count. The end-to-end tables hold
/// every one of these lines, and the page's tests read every transcript of
/// the tables with them.
std::string console_texts() {
    namespace m = spanrel::messages;
    std::string out = "{";
    out += "\"banner\":" + json_string(m::banner);
    out += ",\"usage\":" + json_string(spanrel::usage_text());
    out += ",\"quitPrompt\":" + json_string(m::quit_prompt);
    std::string echoes;
    std::string refusals;
    for (const spanrel::OptionRow& row : spanrel::k_options) {
        if (row.takes_value) {
            echoes += (echoes.empty() ? "" : ",") + json_string(std::string(row.echo) + "%g");
            refusals += "," + json_string(std::string(row.refused_before) + "%g" +
                                          std::string(row.refused_after));
        }
    }
    out += ",\"echoes\":[" + echoes + "]";
    out += ",\"failures\":[";
    const std::string_view file_messages[] = {m::cant_open_file,       m::cant_create_file,
                                              m::cant_read_file,       m::cant_write_file,
                                              m::surface_is_line_file, m::surface_is_console};
    for (const std::string_view message : file_messages) {
        out += json_string(std::string(message) + "%s\n") + ",";
    }
    out += json_string(m::not_enough_memory) + refusals;
    out += "],\"progress\":[";
    // Each phase's texts of a run that goes to plan, a line each.
    std::string progress;
    const auto add_lines = [&progress](std::string_view format) {
        while (!format.empty()) {
            const std::size_t end = std::min(format.find('\n'), format.size());
            if (end > 0) {
                progress += (progress.empty() ? "" : ",") + json_string(format.substr(0, end));
            }
            format.remove_prefix(std::min(end + 1, format.size()));
        }
    };
    for (const std::string_view format : spanrel::line_texts::progress) {
        add_lines(format);
    }
    for (const std::string_view format : spanrel::sweep_texts::progress) {
        add_lines(format);
    }
    for (const std::string_view format : spanrel::refine_texts::progress) {
        add_lines(format);
    }
    for (const std::string_view format : spanrel::output_texts::progress) {
        add_lines(format);
    }
    out += progress;
    return out + "]}";
}

} // namespace

extern "C" {

/// Writes the console texts of the tool as JSON (see console_texts) to the
/// file `json_path`.
EMSCRIPTEN_KEEPALIVE void spanrel_web_messages(const char* json_path) {
    std::ofstream out(json_path, std::ios::out | std::ios::trunc | std::ios::binary);
    out << console_texts();
}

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
