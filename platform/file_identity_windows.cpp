/*
 * Identifies a file by volume serial number and file index, which Windows tells only of an open
 * handle. A name is therefore opened briefly and closed again, while a standard stream's handle is
 * used as it stands and left open. Both go through one helper that leaves folders, consoles and
 * pipes unknown.
 */
#include "platform/file_identity.h"

#include "platform/utf16_names.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace spanrel {

namespace {

/// The identity of the disk file open as `handle`.
FileIdentity identity_of_handle(HANDLE handle) {
    FileIdentity identity;
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        identity.known = true;
        identity.device = information.dwVolumeSerialNumber;
        // The index comes in two 32-bit halves: high 1 and low 2 make 4294967298. The cast comes
        // first because shifting a 32-bit value by 32 is undefined.
        identity.node = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                        information.nFileIndexLow;
    }
    return identity;
}

} // namespace

FileIdentity identity_of_file(const std::string& name) {
    if (name.empty()) {
        return FileIdentity{};
    }
    // Only the attributes are read: a file open elsewhere, or one that may
    // not be read, still tells who it is.
    const HANDLE file = CreateFileW(path_from_name(name).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FileIdentity{};
    }
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too; the helper then reports it as
    // unknown.
    const FileIdentity identity = identity_of_handle(file);
    CloseHandle(file);
    return identity;
}

FileIdentity identity_of_standard_stream(int stream) {
    // Numbers other than 0 and 1 fall to the error stream here, so the range check must come
    // before the handle is fetched.
    const DWORD which = stream == 0   ? STD_INPUT_HANDLE
                        : stream == 1 ? STD_OUTPUT_HANDLE
                                      : STD_ERROR_HANDLE;
    if (stream < 0 || stream > 2) {
        return FileIdentity{};
    }
    return identity_of_handle(GetStdHandle(which));
}

int folder_failure(const std::string& name) {
    const DWORD attributes =
        GetFileAttributesW(path_from_name(name.empty() ? std::string(".") : name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return static_cast<int>(GetLastError());
    }
    // The attributes were read without an error, so GetLastError has no cause to give for a plain
    // file; the code is supplied here.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
}

} // namespace spanrel
