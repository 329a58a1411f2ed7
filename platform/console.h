// The console a run reports on.
#pragma once

#include <cstdint>

namespace spanrel {

/// What prepare_console found and changed.
struct ConsoleState {
    bool output_open = true; ///< false: standard output was closed
    unsigned code_page = 0;  ///< Windows: the output code page to restore, 0 none
};

/// Makes the process's console ready for a run: on POSIX systems a closed
/// standard stream is opened on the null device, so that no file the run
/// opens takes its place; on Windows the console shows UTF-8 text.
ConsoleState prepare_console();

/// The system's handle of standard output (a descriptor on POSIX systems, a
/// HANDLE on Windows), -1 when there is none, for writing it as a file
/// (NativeFileBuffer) whose failures are told with their cause.
std::intptr_t standard_output_handle();

/// Undoes what prepare_console changed in a console shared with other
/// programs (the Windows output code page).
void restore_console(const ConsoleState& state);

} // namespace spanrel
