// spanrel: the surface between two LDraw edge lines.
#include <ostream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/console.h"
#include "platform/program_entry.h"

namespace spanrel {

/// Runs the tool on the console. A console that took none of the run's
/// messages (standard output full or closed) turns a success into a file
/// failure, told on standard error.
int program_main(const std::vector<std::string>& args) {
    const ConsoleRun how{.success = k_exit_success,
                         .lost_output_exit = k_exit_file,
                         .tell_lost_output = [](std::ostream& errors, int) {
                             errors << "Can't write to standard output\n";
                         }};
    return run_on_console(
        how, [&args](std::istream& input, std::ostream& console, std::ostream& errors) {
            return run(args, input, console, errors);
        });
}

} // namespace spanrel
