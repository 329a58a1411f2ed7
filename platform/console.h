// The console a run reports on.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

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

/// Standard input takes bytes as they are: no CR LF line ends read as LF on
/// Windows. Nothing to do on POSIX systems.
void use_binary_input();

/// The value of the environment variable `name` as UTF-8, empty when it is
/// not set.
std::string environment_variable(std::string_view name);

/// How a console program of the project runs (run_on_console). Signals are
/// always prepared (prepare_signals).
struct ConsoleRun {
    bool binary_input = false;  ///< standard input read as bytes (use_binary_input)
    bool native_output = false; ///< standard output written through the system's handle:
                                ///< bytes as they are, a failed write known with its cause
    int success = 0;            ///< the exit code of a run that went to plan
    int lost_output_exit = 0;   ///< what a success becomes when standard output failed
    /// Tells on standard error that standard output failed, with the cause
    /// (a system error code, or k_cause_closed for a stream closed at the
    /// start, 0 when none is known).
    void (*tell_lost_output)(std::ostream& errors, int cause) = nullptr;
};

/// Runs `body` with standard input, standard output and standard error,
/// prepared as `how` says and restored after it. Standard output that failed
/// (full, closed) turns a success into `how.lost_output_exit`, told on
/// standard error; with `native_output`, a closed one only when the run
/// wrote to it. Returns the exit code.
int run_on_console(const ConsoleRun& how,
                   const std::function<int(std::istream&, std::ostream&, std::ostream&)>& body);

} // namespace spanrel
