// Signals, and console events on Windows, during a run.
#pragma once

namespace spanrel {

/// Makes the process's signals end a run cleanly. On POSIX systems SIGINT,
/// SIGTERM, SIGHUP, SIGQUIT and the other signals that end a process first
/// remove the surface's temporary file, then end the process as the signal
/// would have (a signal ignored when the run starts stays ignored); SIGPIPE
/// and SIGXFSZ are ignored, so that a console pipe that closes or a file size
/// limit come back as write failures. On Windows, Ctrl+C, Ctrl+Break and
/// closing the console window remove the temporary file first.
void prepare_signals();

} // namespace spanrel
