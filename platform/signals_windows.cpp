#include "platform/signal_removal.h"
#include "platform/signals.h"
#include "platform/utf16_names.h"

#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace spanrel {

namespace {

/// The temporary file to remove when Ctrl+C, Ctrl+Break or closing the
/// console window ends the process.
///
/// The one piece of state outside a run's own records, and it has to be:
/// the system calls the console handler on a thread of its own and hands it
/// only the event, so it can only reach what static storage holds. The lock
/// keeps the handler from reading the name while the run changes it. The
/// file was created so that it may be deleted while open; the deletion is
/// completed when the process ends and closes it.
struct PendingRemoval {
    CRITICAL_SECTION lock;
    bool armed = false;
    std::wstring path;
};

PendingRemoval g_pending;
INIT_ONCE g_lock_ready = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK make_lock(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&g_pending.lock);
    return TRUE;
}

void lock() {
    InitOnceExecuteOnce(&g_lock_ready, make_lock, nullptr, nullptr);
    EnterCriticalSection(&g_pending.lock);
}

void unlock() {
    LeaveCriticalSection(&g_pending.lock);
}

BOOL WINAPI remove_and_end(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
        event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        lock();
        if (g_pending.armed) {
            DeleteFileW(g_pending.path.c_str());
            g_pending.armed = false;
        }
        unlock();
    }
    // The next handler, the system's own, ends the process as the event would.
    return FALSE;
}

} // namespace

void prepare_signals() {
    SetConsoleCtrlHandler(remove_and_end, TRUE);
}

namespace native {

void arm_removal(const Folder& folder, const std::string& name) {
    // Allocated outside the lock: the handler only ever waits for a swap.
    std::wstring path = (folder.path / std::filesystem::path(utf16_from_utf8(name))).wstring();
    lock();
    g_pending.path.swap(path);
    g_pending.armed = true;
    unlock();
}

void disarm_removal() {
    lock();
    g_pending.armed = false;
    unlock();
}

// The console handler runs on its own thread and waits for the lock, which
// this thread may take again inside (a critical section counts its entries).
SignalsHeld::SignalsHeld() : saved_{} {
    lock();
}

SignalsHeld::~SignalsHeld() {
    unlock();
}

} // namespace native

} // namespace spanrel
