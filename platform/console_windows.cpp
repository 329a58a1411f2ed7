#include "platform/console.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace spanrel {

ConsoleState prepare_console() {
    ConsoleState state;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    state.output_open = output != nullptr && output != INVALID_HANDLE_VALUE;
    // Names are UTF-8 text: let the console show them as such.
    const UINT code_page = GetConsoleOutputCP();
    if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        state.code_page = code_page;
    }
    return state;
}

void restore_console(const ConsoleState& state) {
    if (state.code_page != 0) {
        SetConsoleOutputCP(state.code_page);
    }
}

} // namespace spanrel
