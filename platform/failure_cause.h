// The cause of a failure, as the line "spanrel: NAME: REASON" on standard
// error tells it beside the fixed message on standard output.
#pragma once

#include <string>

namespace spanrel {

/// A cause that is not the system's: a regular line file that ended before
/// the size it had when it was opened (it was cut short while being read).
/// System error codes are never negative.
inline constexpr int k_cause_shortened = -1;

/// A cause that is not the system's: the surface file is the regular file
/// that standard output or standard error goes to.
inline constexpr int k_cause_console = -2;

/// A cause that is not the system's: a standard stream that was closed when
/// the run started (what was written to it went to the null device).
inline constexpr int k_cause_closed = -3;

/// The text of a cause: the system's own reason for an error code (errno,
/// or GetLastError on Windows), such as "No space left on device".
std::string failure_cause(int code);

} // namespace spanrel
