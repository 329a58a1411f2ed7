#include "driver/run.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

#include "driver/messages.h"
#include "driver/number_text.h"
#include "driver/platform_files.h"
#include "driver/working_set.h"
#include "lines/line_input.h"
#include "output/surface_writer.h"
#include "refine/refine.h"
#include "sweep/sweep.h"

namespace spanrel {

namespace {

/// Shows the prompt and waits for one character; at the end of input it
/// returns at once.
void quit_prompt(std::istream& input, std::ostream& console) {
    console << messages::quit_prompt << std::flush;
    input.get();
}

/// The way out of every run: the quit prompt, then the exit code.
int finish(int exit_code, std::istream& input, std::ostream& console) {
    quit_prompt(input, console);
    return exit_code;
}

void print_usage(std::ostream& console) {
    console << messages::usage;
}

/// Opens a line file as bytes; the reader handles the line ends. A folder is
/// refused here as on every platform, rather than read as an empty file.
bool open_line_file(const std::string& name, std::ifstream& file) {
    const std::filesystem::path path = path_from_name(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return false;
    }
    file.open(path, std::ios::in | std::ios::binary);
    return file.is_open();
}

/// Whether the surface file is one of the line files on disk, by any name. A
/// surface file that does not exist yet is none of them.
bool is_a_line_file(const FileNames& names) {
    const std::filesystem::path surface = path_from_name(names.surface_file);
    std::error_code error;
    for (const std::string* line_file : {&names.line_file1, &names.line_file2}) {
        if (std::filesystem::equivalent(surface, path_from_name(*line_file), error)) {
            return true;
        }
    }
    return false;
}

/// The phases of a run on its open files, each phase's console lines shown
/// when it ends. Returns the exit code; the surface file is complete and in
/// place only when it is 0, and otherwise left as it was.
int run_phases(const RunOptions& options, const FileNames& names, std::ifstream& line_file1,
               std::ifstream& line_file2, SurfaceFile& surface_file, std::ostream& console) {
    WorkingSet work;
    if (!read_polyline(1, line_file1, options, work, work.line1, console)) {
        return k_exit_invalid_input;
    }
    console.flush();
    if (!read_polyline(2, line_file2, options, work, work.line2, console)) {
        return k_exit_invalid_input;
    }
    console.flush();
    sweep_triangles(options, work, console);
    console.flush();
    refine_surface(work, console);
    console.flush();
    write_surface_file(work, names, surface_file.stream(), console);
    console.flush();

    line_file1.close();
    line_file2.close();
    if (!surface_file.commit()) {
        console << messages::cant_write_file << names.surface_file << "\n";
        return k_exit_file;
    }
    return k_exit_success;
}

} // namespace

/// The value of a -b or -l option: a decimal number at the start of `text`
/// after any white space, whatever follows it; `previous` when the text does
/// not begin with a number. Out of range reads as an infinity or a zero.
double read_option_value(const std::string& text, double previous) {
    std::size_t pos = 0;
    while (pos < text.size() && is_c_space(text[pos])) {
        ++pos;
    }
    const DecimalScan scan = scan_decimal(std::string_view(text).substr(pos));
    return scan.status == DecimalStatus::none ? previous : scan.value;
}

/// Reads the option slots into `options`, echoing each accepted -b and -l
/// value. Returns -1 to go on, or the exit code after the message is printed.
int read_options(const std::vector<std::string>& args, RunOptions& options, std::ostream& console) {
    const std::size_t first_file = args.size() - 3;
    std::size_t k = 1;
    while (k < first_file) {
        const std::string& arg = args[k];
        // Only the second character selects; the rest of the argument is ignored.
        const char selector = arg.size() >= 2 && arg[0] == '-' ? arg[1] : '\0';
        switch (selector) {
        case 'r':
            options.reverse_second = 1;
            k += 1;
            break;
        case 's':
            options.sequential_sweep = 1;
            k += 1;
            break;
        case 'l':
            // The value is always the next argument, even a file name.
            options.split_length = read_option_value(args[k + 1], options.split_length);
            k += 2;
            if (!(options.split_length > 0)) {
                console << messages::length_refused_before
                        << format_general(options.split_length, k_console_digits)
                        << messages::length_refused_after;
                return k_exit_invalid_input;
            }
            console << messages::length_echo
                    << format_general(options.split_length, k_console_digits) << "\n";
            break;
        case 'b':
            options.bias = read_option_value(args[k + 1], options.bias);
            k += 2;
            if (!(options.bias >= k_bias_min && options.bias <= k_bias_max)) {
                console << messages::bias_refused_before
                        << format_general(options.bias, k_console_digits)
                        << messages::bias_refused_after;
                return k_exit_invalid_input;
            }
            console << messages::bias_echo << format_general(options.bias, k_console_digits)
                    << "\n";
            break;
        default:
            print_usage(console);
            return k_exit_syntax;
        }
    }
    return -1;
}

int run(const std::vector<std::string>& args, std::istream& input, std::ostream& console) {
    RunOptions options;

    console << messages::banner;

    if (args.size() < 4) {
        print_usage(console);
        return finish(k_exit_syntax, input, console);
    }
    if (const int exit_code = read_options(args, options, console); exit_code >= 0) {
        return finish(exit_code, input, console);
    }

    // Shown before a file is opened, which may wait on a pipe.
    console.flush();

    const std::size_t count = args.size();
    const FileNames names{args[count - 3], args[count - 2], args[count - 1]};

    std::ifstream line_file1;
    if (!open_line_file(names.line_file1, line_file1)) {
        console << messages::cant_open_file << names.line_file1 << "\n";
        return finish(k_exit_file, input, console);
    }
    std::ifstream line_file2;
    if (!open_line_file(names.line_file2, line_file2)) {
        console << messages::cant_open_file << names.line_file2 << "\n";
        return finish(k_exit_file, input, console);
    }
    // A regular surface file is written beside its old content, which stays
    // until the new surface is complete.
    SurfaceFile surface_file;
    if (!surface_file.open(names.surface_file)) {
        console << messages::cant_create_file << names.surface_file << "\n";
        return finish(k_exit_file, input, console);
    }
    if (is_a_line_file(names)) {
        surface_file.discard();
        console << messages::surface_is_line_file << names.surface_file << "\n";
        return finish(k_exit_file, input, console);
    }

    const int exit_code = run_phases(options, names, line_file1, line_file2, surface_file, console);
    if (exit_code != k_exit_success) {
        surface_file.discard();
    }
    return finish(exit_code, input, console);
}

} // namespace spanrel
