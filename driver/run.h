// The run driver: command line, files, phase order and the one way out.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace spanrel {

struct RunOptions;

// Exit codes of the tool, the numbers the process ends with. Only the driver
// picks them.
constexpr int k_exit_success = 0;
/// The usage text: too few arguments, a bad option slot.
constexpr int k_exit_syntax = 1;
/// A file that cannot be opened, created, read or written.
constexpr int k_exit_file = 2;
/// A bad -b or -l value, a line file that gives no polyline, or too little
/// memory.
constexpr int k_exit_invalid_input = 3;

/// Runs the whole tool. `args` is the argument list with the tool's name
/// first. Every message goes to `console`; a file failure's cause also goes
/// to `errors`, as the line "spanrel: NAME: REASON". `input` is read only by
/// the quit prompt. Returns the exit code.
int run(const std::vector<std::string>& args, std::istream& input, std::ostream& console,
        std::ostream& errors);

/// The same without the causes.
int run(const std::vector<std::string>& args, std::istream& input, std::ostream& console);

} // namespace spanrel
