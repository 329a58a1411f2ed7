// The removal of the surface's temporary file when a signal (a console event
// on Windows) ends the process: the file registered, and the signals held
// while it is made, renamed or forgotten. One temporary file at most is
// registered. One implementation a system (signals_posix.cpp,
// signals_windows.cpp).
#pragma once

#include <string>

#include "platform/surface_file_system.h"

namespace spanrel::native {

/// Registers `name` in `folder` as the file to remove.
void arm_removal(const Folder& folder, const std::string& name);

/// Forgets the registered file.
void disarm_removal();

/// While an object of this class lives, the signals that remove the
/// temporary file wait, so that creating or renaming the file and
/// registering or forgetting it happen as one step.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    unsigned char saved_[256]; ///< the signal mask before, as the system keeps it
};

} // namespace spanrel::native
