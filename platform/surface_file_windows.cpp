#include "platform/surface_file_system.h"

#include <string>
#include <system_error>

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

} // namespace

SurfaceTarget examine_surface(const fs::path& name) {
    SurfaceTarget target;
    if (!name.has_filename()) {
        return target;
    }
    // Opening for writing without truncating tells a missing file, a file
    // that cannot be written (read-only, a folder) and a device apart.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND && final_target(name, target.path)) {
            target.kind = SurfaceTarget::Kind::missing;
        }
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

/// Creates `path`, which must not exist yet. `taken` tells a name in use
/// from any other failure. Windows keeps a replaced file's attributes itself.
std::intptr_t create_exclusive(const fs::path& path, const SurfaceTarget&, bool& taken) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(file);
}

bool write_bytes(std::intptr_t handle, const char* bytes, std::size_t count) {
    while (count > 0) {
        const DWORD chunk = static_cast<DWORD>(count < (1u << 30) ? count : (1u << 30));
        DWORD written = 0;
        if (!WriteFile(as_handle(handle), bytes, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

void start_writeback(std::intptr_t, std::uint64_t, std::uint64_t) {}

bool close_file(std::intptr_t handle, bool to_disk) {
    bool ok = !to_disk || FlushFileBuffers(as_handle(handle));
    ok = CloseHandle(as_handle(handle)) && ok;
    return ok;
}

bool put_in_place(const fs::path& temporary, const fs::path& target, bool target_exists) {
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

} // namespace spanrel::native
