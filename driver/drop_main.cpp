// spanrel-drop: spans the surface between two line files dropped on it (or
// given on its command line). Windows hands a dropped file list to a program
// as its arguments, with no batch parsing, so every character a file name may
// hold arrives as it is. The surface is a new file beside the first line file,
// named after both (lower-arc+upper-arc.dat), with a number when that name is
// taken (lower-arc+upper-arc-2.dat, -3, ...): an existing file is never
// overwritten, and each name is claimed by making the file in one step of the
// file system, so drops at once get names of their own. When a person is at
// the console it waits for Enter, so that the window opened for the drop
// stays open. The exit code is the tool's, 1 when not exactly two files were
// given, 2 when no new name could be made or the tool could not be started.
#include <iostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/drop_system.h"
#include "platform/program_entry.h"

namespace {

constexpr int k_most_numbers = 1000; ///< names tried before giving up

/// The file name without its folder and without its last extension
/// (`curved panel/front edge.dat` gives `front edge`).
std::string base_name(const std::string& name) {
    std::string file = name.substr(spanrel::folder_length(name));
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos) {
        file.resize(dot);
    }
    return file;
}

/// Shows the end of the run and, with a person at the console, waits for
/// Enter; returns `status`.
int finish(int status) {
    if (spanrel::input_is_console()) {
        std::cout << "Press <Enter> to close this window" << std::flush;
        std::string line;
        std::getline(std::cin, line);
    }
    return status;
}

int drop(const std::vector<std::string>& args) {
    const std::size_t count = args.empty() ? 0 : args.size() - 1;
    if (count != 2) {
        std::cout << "spanrel-drop: drop exactly two line files (the two curves), not " << count
                  << ".\n";
        return finish(1);
    }
    const std::string& first = args[1];
    const std::string& second = args[2];
    // Beside the first file; a name typed without a folder stays without one.
    const std::string stem =
        first.substr(0, spanrel::folder_length(first)) + base_name(first) + "+" + base_name(second);

    std::string surface;
    bool claimed = false;
    for (int number = 1; number <= k_most_numbers && !claimed; ++number) {
        surface = number == 1 ? stem + ".dat" : stem + "-" + std::to_string(number) + ".dat";
        const spanrel::ClaimOutcome outcome = spanrel::claim_new_file(surface);
        if (outcome == spanrel::ClaimOutcome::failed) {
            break;
        }
        claimed = outcome == spanrel::ClaimOutcome::claimed;
    }
    if (!claimed) {
        std::cout << "spanrel-drop: can't create a new file beside " << first << ".\n";
        return finish(2);
    }

    const std::string tool = spanrel::tool_beside(args[0]);
    std::cout << std::flush;
    int status = spanrel::run_tool(tool, {first, second, surface});
    std::cout << "\n";
    if (status == 0) {
        std::cout << "Surface written to " << surface << "\n";
        return finish(status);
    }
    // Leave nothing behind but what the tool wrote: the claimed file goes
    // when it is still empty.
    spanrel::remove_if_empty(surface);
    if (status < 0) {
        std::cout << "spanrel-drop: can't run " << tool << "; no surface written.\n";
        status = 2;
    } else {
        std::cout << "spanrel ended with exit code " << status << "; no surface written.\n";
    }
    return finish(status);
}

} // namespace

/// The helper on the console; the system's entry file hands it the
/// arguments (program_entry.h), dropped names outside the Windows code page
/// intact.
int spanrel::program_main(const std::vector<std::string>& args) {
    const ConsoleState console = prepare_console();
    const int status = drop(args);
    std::cout.flush();
    restore_console(console);
    return status;
}
