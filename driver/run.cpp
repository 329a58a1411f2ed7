#include "driver/run.h"

#include <filesystem>
#include <istream>
#include <new>
#include <ostream>
#include <system_error>

#include "driver/working_set.h"
#include "lines/line_input.h"
#include "output/surface_writer.h"
#include "platform/failure_cause.h"
#include "platform/line_file.h"
#include "platform/surface_file.h"
#include "platform/utf16_names.h"
#include "refine/refine.h"
#include "sweep/sweep.h"
#include "text/decimal_scan.h"
#include "text/general_notation.h"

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

/// A file failure: its message and the name on the console, the system's
/// reason on standard error as "spanrel: NAME: REASON". Returns exit code 2.
int file_failure(const char* message, const std::string& name, int cause, std::ostream& console,
                 std::ostream& errors) {
    console << message << "\n" << name << "\n";
    errors << "spanrel: " << name << ": " << failure_cause(cause) << "\n" << std::flush;
    return k_exit_file;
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

/// Line input for one line file: the exit code of its failure, -1 to go on.
/// A file that cannot be read to its end is a file failure, told at once.
int read_line_input(int file_number, const std::string& name, LineFile& file,
                    const RunOptions& options, WorkingSet& work, Polyline& line,
                    std::ostream& console, std::ostream& errors) {
    if (read_polyline(file_number, file.stream(), options, work, line, console)) {
        console.flush();
        return -1;
    }
    if (file.failed()) {
        return file_failure("Can't read file", name, file.error(), console, errors);
    }
    return k_exit_invalid_input;
}

/// The phases of a run on its open files, each phase's console lines shown
/// when it ends. Returns the exit code; the surface file is complete and in
/// place only when it is 0, and otherwise left as it was.
int run_phases(const RunOptions& options, const FileNames& names, LineFile& line_file1,
               LineFile& line_file2, SurfaceFile& surface_file, std::ostream& console,
               std::ostream& errors) {
    WorkingSet work;
    if (const int exit_code = read_line_input(1, names.line_file1, line_file1, options, work,
                                              work.line1, console, errors);
        exit_code >= 0) {
        return exit_code;
    }
    if (const int exit_code = read_line_input(2, names.line_file2, line_file2, options, work,
                                              work.line2, console, errors);
        exit_code >= 0) {
        return exit_code;
    }
    sweep_triangles(options, work, console);
    console.flush();
    refine_surface(work, console);
    console.flush();
    write_surface_file(work, names, surface_file.stream(), console);
    console.flush();

    line_file1.close();
    line_file2.close();
    if (!surface_file.commit()) {
        return file_failure("Can't write file", names.surface_file, surface_file.error(), console,
                            errors);
    }
    return k_exit_success;
}

/// The phases, with an allocation that fails in any of them (or in the
/// threads they start) ending the run as a failure of its own.
int run_phases_in_memory(const RunOptions& options, const FileNames& names, LineFile& line_file1,
                         LineFile& line_file2, SurfaceFile& surface_file, std::ostream& console,
                         std::ostream& errors) {
    try {
        return run_phases(options, names, line_file1, line_file2, surface_file, console, errors);
    } catch (const std::bad_alloc&) {
        // What was held is released by now; the message needs no memory.
        console << "Not enough memory\n";
        return k_exit_invalid_input;
    }
}

} // namespace

int run(const std::vector<std::string>& args, std::istream& input, std::ostream& console) {
    // The reasons on standard error are left out here.
    std::ostream no_errors(nullptr);
    return run(args, input, console, no_errors);
}

int run(const std::vector<std::string>& args, std::istream& input, std::ostream& console,
        std::ostream& errors) {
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

    // Shown before a file is opened, which may wait on a pipe.
    console.flush();

    const std::size_t count = args.size();
    const FileNames names{args[count - 3], args[count - 2], args[count - 1]};

    LineFile line_file1;
    if (!line_file1.open(names.line_file1)) {
        return finish(
            file_failure("Can't open file", names.line_file1, line_file1.error(), console, errors),
            input, console);
    }
    LineFile line_file2;
    if (!line_file2.open(names.line_file2)) {
        return finish(
            file_failure("Can't open file", names.line_file2, line_file2.error(), console, errors),
            input, console);
    }
    // A regular surface file is written beside its old content, which stays
    // until the new surface is complete.
    SurfaceFile surface_file;
    const SurfaceOpen opened = surface_file.open(names.surface_file);
    if (opened == SurfaceOpen::console) {
        // Refused before any work: the console would overwrite the surface.
        return finish(file_failure("Surface file is the same as the console output",
                                   names.surface_file, surface_file.error(), console, errors),
                      input, console);
    }
    if (opened != SurfaceOpen::ok) {
        return finish(file_failure("Can't create file", names.surface_file, surface_file.error(),
                                   console, errors),
                      input, console);
    }
    if (is_a_line_file(names)) {
        surface_file.discard();
        console << "Surface file is the same as a line file\n" << names.surface_file << "\n";
        return finish(k_exit_file, input, console);
    }

    const int exit_code =
        run_phases_in_memory(options, names, line_file1, line_file2, surface_file, console, errors);
    if (exit_code != k_exit_success) {
        surface_file.discard();
    }
    return finish(exit_code, input, console);
}

} // namespace spanrel
