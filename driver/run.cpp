#include "driver/run.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

#include "driver/number_text.h"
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
    console << "Press <Enter> to quit" << std::flush;
    input.get();
}

/// The way out of every run: the quit prompt, then the exit code.
int finish(int exit_code, std::istream& input, std::ostream& console) {
    quit_prompt(input, console);
    return exit_code;
}

void print_usage(std::ostream& console) {
    console << "Usage: spanrel [-r] [-s] [-b <bias>] [-l <length>] LdrawLine1 LdrawLine2 "
               "LdrawSurfaceOut\n"
               "Options\n"
               "  -s: Use sequential sweep (old method)\n"
               "  -r: Reverse order of second file\n"
               "  -l: Split segment lines longer than <length>\n"
               "  -b: Bias triangle spreading towards one end\n"
               "      or the other according to <bias [-100..100]>\n";
}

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
                console << "Length (-l " << format_general(options.split_length, k_console_digits)
                        << ") must be > 0\n";
                return k_exit_invalid_input;
            }
            console << "l = " << format_general(options.split_length, k_console_digits) << "\n";
            break;
        case 'b':
            options.bias = read_option_value(args[k + 1], options.bias);
            k += 2;
            if (!(options.bias >= k_bias_min && options.bias <= k_bias_max)) {
                console << "Bias (-b " << format_general(options.bias, k_console_digits)
                        << ") must be in [-100..100] range\n";
                return k_exit_invalid_input;
            }
            console << "Bias = " << format_general(options.bias, k_console_digits) << "\n";
            break;
        default:
            print_usage(console);
            return k_exit_syntax;
        }
    }
    return -1;
}

/// Opens a line file as bytes; the reader handles the line ends. A folder is
/// refused here as on every platform, rather than read as an empty file.
bool open_line_file(const std::string& name, std::ifstream& file) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
        return false;
    }
    file.open(name, std::ios::in | std::ios::binary);
    return file.is_open();
}

/// Whether the surface file is one of the line files on disk, by any name.
bool is_a_line_file(const FileNames& names) {
    std::error_code error;
    for (const std::string* line_file : {&names.line_file1, &names.line_file2}) {
        if (std::filesystem::equivalent(names.surface_file, *line_file, error)) {
            return true;
        }
    }
    return false;
}

/// Empties the surface file, which was opened for appending so that a failed
/// run leaves its earlier content alone. Devices and pipes have no content to
/// drop. Returns false when a regular file could not be emptied.
bool empty_surface_file(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) {
        return true;
    }
    std::filesystem::resize_file(name, 0, error);
    return !error;
}

} // namespace

int run(const std::vector<std::string>& args, std::istream& input, std::ostream& console) {
    RunOptions options;

    console << "\nLdraw Spanrel v1.3 - by Ebrin"
            << "\n-----------------------------\n";

    if (args.size() < 4) {
        print_usage(console);
        return finish(k_exit_syntax, input, console);
    }
    if (const int exit_code = read_options(args, options, console); exit_code >= 0) {
        return finish(exit_code, input, console);
    }

    const std::size_t count = args.size();
    const FileNames names{args[count - 3], args[count - 2], args[count - 1]};

    std::ifstream line_file1;
    if (!open_line_file(names.line_file1, line_file1)) {
        console << "Can't open file\n" << names.line_file1 << "\n";
        return finish(k_exit_file, input, console);
    }
    std::ifstream line_file2;
    if (!open_line_file(names.line_file2, line_file2)) {
        console << "Can't open file\n" << names.line_file2 << "\n";
        return finish(k_exit_file, input, console);
    }
    // Opened without emptying it: the old content goes only once the writer
    // starts, so a run that fails before then loses nothing.
    std::ofstream surface_file(names.surface_file,
                               std::ios::out | std::ios::app | std::ios::binary);
    if (!surface_file) {
        console << "Can't create file\n" << names.surface_file << "\n";
        return finish(k_exit_file, input, console);
    }
    if (is_a_line_file(names)) {
        console << "Surface file is the same as a line file\n" << names.surface_file << "\n";
        return finish(k_exit_file, input, console);
    }

    WorkingSet work;
    if (!read_polyline(1, line_file1, options, work, work.line1, console) ||
        !read_polyline(2, line_file2, options, work, work.line2, console)) {
        return finish(k_exit_invalid_input, input, console);
    }
    sweep_triangles(options, work, console);
    refine_surface(work, console);

    if (!empty_surface_file(names.surface_file)) {
        // Appending would corrupt the old content: write nothing at all.
        surface_file.setstate(std::ios::failbit);
    }
    write_surface_file(work, names, surface_file, console);

    line_file1.close();
    line_file2.close();
    surface_file.close();
    if (!surface_file) {
        console << "Can't write file\n" << names.surface_file << "\n";
        return finish(k_exit_file, input, console);
    }
    return finish(k_exit_success, input, console);
}

} // namespace spanrel
