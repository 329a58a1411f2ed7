// The entry point of a console program: the system's own (main on POSIX
// systems, the wide wmain on Windows, whose arguments arrive intact whatever
// the code page) hands the arguments as UTF-8 to program_main, which each
// program defines. CMake builds the system's entry file into each program.
#pragma once

#include <string>
#include <vector>

namespace spanrel {

/// The program: `args` is the argument list with the program's name first.
/// Returns the exit code.
int program_main(const std::vector<std::string>& args);

} // namespace spanrel
