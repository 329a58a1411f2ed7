#include "driver/run.h"

#include <filesystem>
#include <istream>
#include <new>
#include <ostream>
#include <string_view>
#include <system_error>

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/working_set.h"
#include "lines/line_input.h"
#include "output/surface_writer.h"
#include "platform/failure_cause.h"
#include "platform/line_file.h"
#include "platform/surface_file.h"
#include "platform/utf16_names.h"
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
    console << usage_text();
}

/// A file failure: its message and the name on the console, the system's
/// reason on standard error as "spanrel: NAME: REASON". Returns exit code 2.
int file_failure(std::string_view message, const std::string& name, int cause,
                 std::ostream& console, std::ostream& errors) {
    console << message << name << "\n";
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
        return file_failure(messages::cant_read_file, name, file.error(), console, errors);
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
        return file_failure(messages::cant_write_file, names.surface_file, surface_file.error(),
                            console, errors);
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
        console << messages::not_enough_memory;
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

    LineFile line_file1;
    if (!line_file1.open(names.line_file1)) {
        return finish(file_failure(messages::cant_open_file, names.line_file1, line_file1.error(),
                                   console, errors),
                      input, console);
    }
    LineFile line_file2;
    if (!line_file2.open(names.line_file2)) {
        return finish(file_failure(messages::cant_open_file, names.line_file2, line_file2.error(),
                                   console, errors),
                      input, console);
    }
    // A regular surface file is written beside its old content, which stays
    // until the new surface is complete.
    SurfaceFile surface_file;
    const SurfaceOpen opened = surface_file.open(names.surface_file);
    if (opened == SurfaceOpen::console) {
        // Refused before any work: the console would overwrite the surface.
        return finish(file_failure(messages::surface_is_console, names.surface_file,
                                   surface_file.error(), console, errors),
                      input, console);
    }
    if (opened != SurfaceOpen::ok) {
        return finish(file_failure(messages::cant_create_file, names.surface_file,
                                   surface_file.error(), console, errors),
                      input, console);
    }
    if (is_a_line_file(names)) {
        surface_file.discard();
        console << messages::surface_is_line_file << names.surface_file << "\n";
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
