/*
 * Switches the console to UTF-8 for the length of a run and converts between the UTF-8 of the
 * program and the UTF-16 of the system for environment values and error texts. The code page found
 * by prepare_console travels in ConsoleState to restore_console, which puts it back.
 */
#include "platform/console.h"
#include "platform/failure_cause.h"
#include "platform/utf16_names.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <string>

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
    // With no console the code page reads 0. The old page is recorded only once the switch has
    // succeeded, so 0 means nothing to restore.
    if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        state.code_page = code_page;
    }
    return state;
}

std::intptr_t standard_output_handle() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // INVALID_HANDLE_VALUE is itself -1 as an integer, so both kinds of missing handle come out as
    // -1.
    return output == nullptr ? -1 : reinterpret_cast<std::intptr_t>(output);
}

void restore_console(const ConsoleState& state) {
    if (state.code_page != 0) {
        SetConsoleOutputCP(state.code_page);
    }
}

void use_binary_input() {
    _setmode(_fileno(stdin), _O_BINARY);
}

std::string environment_variable(std::string_view name) {
    const std::u16string wide_name = utf16_from_utf8(name);
    // wchar_t has 16 bits on Windows, so the units are copied one for one.
    const wchar_t* value = _wgetenv(std::wstring(wide_name.begin(), wide_name.end()).c_str());
    return value == nullptr ? std::string()
                            : utf8_from_utf16(std::u16string(value, value + std::wcslen(value)));
}

std::string failure_cause(int code) {
    if (code == k_cause_shortened) {
        return "File became shorter while being read";
    }
    if (code == k_cause_console) {
        return "Standard output or standard error goes to this file";
    }
    if (code == k_cause_closed) {
        return "The stream was closed when the run started";
    }
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast; inserts
    // such as %1 stay as they are, since no arguments are given.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string reason;
    if (length != 0 && text != nullptr) {
        reason.assign(reinterpret_cast<const char16_t*>(text), length);
    }
    // The text has been copied by now; after a failed call the pointer is still null, which
    // LocalFree accepts.
    LocalFree(text);
    // The system's text ends in a full stop and a line break.
    while (!reason.empty() &&
           (reason.back() == u'\r' || reason.back() == u'\n' || reason.back() == u'.')) {
        reason.pop_back();
    }
    // Without a system text, code 5 would give "Error 5".
    return reason.empty() ? "Error " + std::to_string(code) : utf8_from_utf16(reason);
}

} // namespace spanrel
