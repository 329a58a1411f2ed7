/*
 * Carries out each operation through the wide Windows calls: names and arguments arrive as UTF-8
 * and are widened before the system sees them. CreateProcessW takes arguments as one text rather
 * than a list, so a run quotes each word into a single line that the child's parser splits again.
 * Nothing is kept between calls, and handles opened here are closed before their function returns.
 */
#include "platform/drop_system.h"
#include "platform/utf16_names.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace spanrel {

namespace {

std::wstring wide(const std::string& text) {
    const std::u16string units = utf16_from_utf8(text);
    // wchar_t is 16 bits wide on Windows, so the units are copied one for one, surrogate pairs
    // included.
    return {units.begin(), units.end()};
}

/// `word` as one argument of a command line, as the C runtime's parser (and
/// CommandLineToArgvW) reads it back: in quotes, a run of backslashes doubled
/// where a quote follows it, a quote escaped.
void append_quoted(std::wstring& line, const std::wstring& word) {
    // The quotes are put on unconditionally, so an empty word still counts as an argument and a
    // space does not split one.
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t unit : word) {
        if (unit == L'\\') {
            ++backslashes;
            continue;
        }
        if (unit == L'"') {
            // One backslash before a quote gives 2 * 1 + 1 = 3: two read back as the backslash,
            // the third escapes the quote.
            line.append(2 * backslashes + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += unit;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

} // namespace

ClaimOutcome claim_new_file(const std::string& name) {
    const std::wstring path = wide(name);
    // CREATE_NEW: the file system makes the file only when the name is free.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return ClaimOutcome::claimed;
    }
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? ClaimOutcome::taken
                                                                       : ClaimOutcome::failed;
}

void remove_if_empty(const std::string& name) {
    const std::wstring path = wide(name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A file of exactly 4 GiB has a low half of 0, so both halves must be 0 before anything is
    // deleted.
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0 &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 &&
        data.nFileSizeLow == 0) {
        DeleteFileW(path.c_str());
    }
}

std::string tool_beside(const std::string& /*program*/) {
    std::wstring self(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    // On failure the length is 0, which leaves no folder to look in and leads to the bare name
    // below.
    self.resize(length);
    const std::size_t slash = self.find_last_of(L"\\/");
    if (length != 0 && slash != std::wstring::npos) {
        const std::wstring beside = self.substr(0, slash + 1) + L"spanrel.exe";
        if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return utf8_from_utf16(std::u16string(beside.begin(), beside.end()));
        }
    }
    return "spanrel.exe";
}

int run_tool(const std::string& tool, const std::vector<std::string>& arguments) {
    std::wstring line;
    append_quoted(line, wide(tool));
    for (const std::string& argument : arguments) {
        line += L' ';
        append_quoted(line, wide(argument));
    }

    // TRUE makes the null device's handle inheritable; together with the TRUE passed to
    // CreateProcessW it lets the child use it as input.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null_input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // No application name: the tool's name is the first word of the command
    // line, looked up beside this program and on the PATH when it has no folder.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The child holds its own inherited copy, so closing this one does not end its input.
    if (null_input != INVALID_HANDLE_VALUE) {
        CloseHandle(null_input);
    }
    if (started == 0) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

std::size_t folder_length(const std::string& name) {
    // The colon counts because C:a.txt has a folder part without a slash: the result is 2.
    const std::size_t separator = name.find_last_of("\\/:");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool input_is_console() {
    DWORD mode = 0;
    // The mode itself is not used: the call fails on a file, a pipe or the null device, and that
    // is the answer.
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

} // namespace spanrel
