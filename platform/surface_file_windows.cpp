#include "platform/signal_removal.h"
#include "platform/surface_file_system.h"
#include "platform/utf16_names.h"

#include <string>
#include <system_error>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace spanrel::native {

namespace fs = std::filesystem;

namespace {

HANDLE as_handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

/// Whether the disk file of `information` is the one standard output or
/// standard error goes to: the console's bytes and the surface's would
/// overwrite each other.
bool is_console_file(const BY_HANDLE_FILE_INFORMATION& information) {
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE console = GetStdHandle(which);
        BY_HANDLE_FILE_INFORMATION own{};
        if (console != nullptr && console != INVALID_HANDLE_VALUE &&
            GetFileType(console) == FILE_TYPE_DISK && GetFileInformationByHandle(console, &own) &&
            own.dwVolumeSerialNumber == information.dwVolumeSerialNumber &&
            own.nFileIndexHigh == information.nFileIndexHigh &&
            own.nFileIndexLow == information.nFileIndexLow) {
            return true;
        }
    }
    return false;
}

} // namespace

int last_error() {
    return static_cast<int>(GetLastError());
}

SurfaceTarget examine_surface(const fs::path& name) {
    SurfaceTarget target;
    if (!name.has_filename()) {
        SetLastError(ERROR_DIRECTORY);
        return target;
    }
    // Opening for writing without truncating tells a missing file, a file
    // that cannot be written (read-only, a folder) and a device apart.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD cause = GetLastError();
        if (cause == ERROR_FILE_NOT_FOUND && final_target(name, target.path)) {
            target.kind = SurfaceTarget::Kind::missing;
        }
        SetLastError(cause);
        return target;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        target.kind = SurfaceTarget::Kind::stream;
        target.handle = reinterpret_cast<std::intptr_t>(file);
        return target;
    }
    // A file marked read-only is refused even where it could be opened for
    // writing.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        CloseHandle(file);
        SetLastError(ERROR_ACCESS_DENIED);
        return target;
    }
    if (is_console_file(information)) {
        CloseHandle(file);
        target.kind = SurfaceTarget::Kind::console;
        return target;
    }
    target.kind = SurfaceTarget::Kind::regular;
    target.path = name;
    // A link is replaced at its target: ask the open file for its own path.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::wstring final_path(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(file, final_path.data(),
                                                 static_cast<DWORD>(final_path.size()), 0);
        if (length >= final_path.size()) {
            final_path.resize(length + 1);
            length = GetFinalPathNameByHandleW(file, final_path.data(),
                                               static_cast<DWORD>(final_path.size()), 0);
        }
        if (length == 0 || length >= final_path.size()) {
            target.kind = SurfaceTarget::Kind::refused;
        } else {
            final_path.resize(length);
            target.path = final_path;
        }
    }
    CloseHandle(file);
    return target;
}

bool open_folder(const fs::path& path, Folder& folder) {
    folder.handle = -1;
    folder.path = path;
    return true;
}

void close_folder(Folder& folder) {
    folder.path.clear();
}

/// Creates `name` in `folder`, which must not exist yet. `taken` tells a
/// name in use from any other failure. Windows keeps a replaced file's
/// attributes itself. Others may delete it while it is open, so that the
/// console handler can remove it.
std::intptr_t create_exclusive(const Folder& folder, const std::string& name, const SurfaceTarget&,
                               bool& taken) {
    const fs::path path = folder.path / fs::path(utf16_from_utf8(name));
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        SetLastError(error);
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(file);
}

bool remove_file(const Folder& folder, const std::string& name) {
    const fs::path path = folder.path / fs::path(utf16_from_utf8(name));
    return DeleteFileW(path.c_str()) != 0;
}

bool write_bytes(std::intptr_t handle, const char* bytes, std::size_t count) {
    while (count > 0) {
        const DWORD chunk = static_cast<DWORD>(count < (1u << 30) ? count : (1u << 30));
        DWORD written = 0;
        if (!WriteFile(as_handle(handle), bytes, chunk, &written, nullptr)) {
            return false;
        }
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

void start_writeback(std::intptr_t, std::uint64_t, std::uint64_t) {}

bool sync_file(std::intptr_t handle) {
    return FlushFileBuffers(as_handle(handle)) || GetLastError() == ERROR_INVALID_HANDLE ||
           GetLastError() == ERROR_INVALID_FUNCTION;
}

bool close_file(std::intptr_t handle) {
    return CloseHandle(as_handle(handle)) != 0;
}

namespace {

bool replace_or_move(const fs::path& temporary, const fs::path& target, bool target_exists) {
    if (target_exists) {
        // Keeps the old file's attributes and security settings. Full paths:
        // not every implementation resolves relative ones.
        std::error_code error;
        const fs::path full_target = fs::absolute(target, error);
        const fs::path full_temporary = fs::absolute(temporary, error);
        if (error) {
            return false;
        }
        // Another program (a second run, a virus scanner) may hold the old
        // file for a moment: try again a few times before giving up.
        for (int attempt = 1; attempt <= 10; ++attempt) {
            if (ReplaceFileW(full_target.c_str(), full_temporary.c_str(), nullptr,
                             REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                             nullptr, nullptr)) {
                return true;
            }
            const DWORD failure = GetLastError();
            if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
                // The old file is gone from its name (removed meanwhile, or
                // moved aside by the call): the new one takes the name.
                break;
            }
            if (failure != ERROR_SHARING_VIOLATION && failure != ERROR_ACCESS_DENIED &&
                failure != ERROR_LOCK_VIOLATION && failure != ERROR_UNABLE_TO_REMOVE_REPLACED &&
                failure != ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
                return false;
            }
            Sleep(static_cast<DWORD>(20 * attempt));
        }
    }
    return MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

/// Copies the content of `temporary` over the content of `target`, cuts
/// `target` to its size and flushes it to the disk: for an old file that may
/// be written but not replaced (its folder or its own security settings
/// refuse the deletion). The room is taken first, so that a full disk fails
/// before the old content is overwritten.
bool copy_over(const fs::path& temporary, const fs::path& target) {
    const HANDLE from = CreateFileW(temporary.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (from == INVALID_HANDLE_VALUE) {
        return false;
    }
    const HANDLE to = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to == INVALID_HANDLE_VALUE) {
        const DWORD cause = GetLastError();
        CloseHandle(from);
        SetLastError(cause);
        return false;
    }
    LARGE_INTEGER size{};
    LARGE_INTEGER start{};
    bool ok = GetFileSizeEx(from, &size) && SetFilePointerEx(to, size, nullptr, FILE_BEGIN) &&
              SetEndOfFile(to) && SetFilePointerEx(to, start, nullptr, FILE_BEGIN);
    static constexpr DWORD k_copy_block = 1 << 20;
    std::vector<char> block(k_copy_block);
    while (ok) {
        DWORD got = 0;
        if (!ReadFile(from, block.data(), k_copy_block, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        ok = write_bytes(reinterpret_cast<std::intptr_t>(to), block.data(), got);
    }
    ok = ok && SetEndOfFile(to) && FlushFileBuffers(to);
    const DWORD cause = GetLastError();
    CloseHandle(to);
    CloseHandle(from);
    SetLastError(cause);
    return ok;
}

} // namespace

bool put_in_place(const Folder& folder, const std::string& name, std::intptr_t handle,
                  const fs::path& target, bool target_exists) {
    close_file(handle);
    const fs::path temporary = folder.path / fs::path(utf16_from_utf8(name));
    const SignalsHeld held;
    if (!replace_or_move(temporary, target, target_exists)) {
        // Refused although the old file may be written: its content is
        // written in place instead.
        const DWORD refusal = GetLastError();
        if (!target_exists || refusal != ERROR_ACCESS_DENIED || !copy_over(temporary, target)) {
            if (refusal != ERROR_ACCESS_DENIED || !target_exists) {
                SetLastError(refusal);
            }
            return false;
        }
        DeleteFileW(temporary.c_str());
    }
    disarm_removal();
    return true;
}

} // namespace spanrel::native
