/*
 * Opens a file for reading, notes its size and identity from the handle, and reads it in bounded
 * pieces. Handles travel as integers, which keeps the Windows types out of the shared interface.
 */
#include "platform/line_file_system.h"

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

bool open_for_reading(const fs::path& path, ReadTarget& target) {
    // Without FILE_FLAG_BACKUP_SEMANTICS this call refuses a folder.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    target.handle = reinterpret_cast<std::intptr_t>(file);
    target.regular = GetFileType(file) == FILE_TYPE_DISK;
    LARGE_INTEGER size{};
    if (target.regular && GetFileSizeEx(file, &size)) {
        target.size = static_cast<std::uint64_t>(size.QuadPart);
    } else {
        // A file whose size cannot be told counts as not regular, so its end is not checked
        // against a size.
        target.regular = false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information)) {
        target.device = information.dwVolumeSerialNumber;
        target.file_id = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                         information.nFileIndexLow;
    }
    return true;
}

std::ptrdiff_t read_bytes(std::intptr_t handle, char* bytes, std::size_t count) {
    // ReadFile takes a 32-bit count. A request for 5 GiB reads at most 1 GiB, and the caller must
    // ask again for the rest.
    const DWORD chunk = static_cast<DWORD>(count < (1u << 30) ? count : (1u << 30));
    DWORD got = 0;
    if (!ReadFile(as_handle(handle), bytes, chunk, &got, nullptr)) {
        // The writing end of a pipe closed: the end of the file.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

} // namespace spanrel::native
