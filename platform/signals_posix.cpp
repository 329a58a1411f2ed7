#include "platform/signal_removal.h"
#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace spanrel {

namespace {

/// The signals that end a process and may be caught. Faults of the program
/// itself (SIGSEGV and its kind) are among them, so that even a crash leaves
/// no temporary file.
constexpr int k_ending_signals[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGABRT,
    SIGXCPU,   SIGVTALRM, SIGPROF, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGSYS,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

/// The temporary file to remove when a signal ends the process.
///
/// This is the one piece of state outside a run's own records, and it has
/// to be: a signal handler is handed nothing but the signal's number, so it
/// can only reach what static storage holds. It is kept to what the handler
/// needs and prepared in advance, because the handler may only make calls
/// that are safe in a signal handler: no allocation, no lock, no stream. The
/// file is named relative to its folder's open descriptor, so a short name in
/// fixed room is enough, and the folder may be moved or renamed meanwhile.
/// It is written only while the signals are held (SignalsHeld), so the
/// handler never sees it half changed; that is when the surface file is
/// opened, put in place or discarded, with no other thread of the run alive
/// to take a signal meanwhile.
struct PendingRemoval {
    volatile std::sig_atomic_t armed = 0;
    int folder = -1;
    char name[64] = {};
};

PendingRemoval g_pending;

extern "C" void remove_and_end(int signal_number) {
    const int saved = errno;
    if (g_pending.armed != 0) {
        ::unlinkat(g_pending.folder, g_pending.name, 0);
        g_pending.armed = 0;
    }
    // Ends the process as the signal would have: the default action, taken
    // once this handler returns and the signal is no longer held.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    ::raise(signal_number);
    errno = saved;
}

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : k_ending_signals) {
        sigaddset(&set, signal_number);
    }
    return set;
}

} // namespace

void prepare_signals() {
    // A closed console pipe and a file size limit then fail the write that
    // meets them, which the run reports, instead of ending it unseen.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    // No other of these signals interrupts the handler.
    action.sa_mask = ending_set();
    for (const int signal_number : k_ending_signals) {
        struct sigaction before {};
        // A signal ignored when the run starts (nohup) stays ignored.
        if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal_number, &action, nullptr);
    }
}

namespace native {

void arm_removal(const Folder& folder, const std::string& name) {
    if (name.size() >= sizeof g_pending.name) {
        return;
    }
    g_pending.armed = 0;
    g_pending.folder = static_cast<int>(folder.handle);
    std::memcpy(g_pending.name, name.c_str(), name.size() + 1);
    g_pending.armed = 1;
}

void disarm_removal() {
    g_pending.armed = 0;
}

SignalsHeld::SignalsHeld() {
    static_assert(sizeof(sigset_t) <= sizeof saved_, "room for a signal mask");
    const int saved = errno;
    const sigset_t set = ending_set();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &set, &before);
    std::memcpy(saved_, &before, sizeof before);
    errno = saved;
}

SignalsHeld::~SignalsHeld() {
    const int saved = errno;
    sigset_t before;
    std::memcpy(&before, saved_, sizeof before);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
}

} // namespace native

} // namespace spanrel
