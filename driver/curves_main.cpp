// spanrel-curves: the edge chains of an LDraw part, as line files for spanrel
// and as a finished part.
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "curves/curves_command.h"
#include "curves/file_failures.h"
#include "platform/console.h"
#include "platform/program_entry.h"

namespace spanrel {

/// Runs spanrel-curves on the console. Standard input is read as bytes, with
/// its own CR LF line ends; standard output is written through the system's
/// own handle, so that a failed write (a closed pipe, a full disk, a file
/// size limit) is told with its cause, "spanrel-curves: standard output:
/// REASON", and turns a success into a file failure.
int program_main(const std::vector<std::string>& args) {
    const std::string library_env = environment_variable("LDRAWDIR");
    const ConsoleRun how{.binary_input = true,
                         .native_output = true,
                         .success = k_curves_success,
                         .lost_output_exit = k_curves_file,
                         .tell_lost_output = [](std::ostream& errors, int cause) {
                             print_file_failure(errors, "standard output", cause);
                         }};
    return run_on_console(how,
                          [&](std::istream& input, std::ostream& output, std::ostream& errors) {
                              try {
                                  return run_curves(args, library_env, input, output, errors);
                              } catch (const std::bad_alloc&) {
                                  // Every file is written only once it is complete: nothing is
                                  // written.
                                  errors << "spanrel-curves: not enough memory\n" << std::flush;
                                  return k_curves_content;
                              }
                          });
}

} // namespace spanrel
