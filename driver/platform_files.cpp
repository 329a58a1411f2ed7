#include "driver/platform_files.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace spanrel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t k_buffer_size = 64 * 1024;
constexpr char32_t k_replacement = 0xFFFD;

void append_utf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void append_utf16(std::u16string& text, char32_t code) {
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
    } else {
        text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
}

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

/// Decodes the UTF-8 sequence at text[pos], advancing pos past it. A
/// surrogate's own three-byte form decodes to the surrogate; anything that is
/// not a shortest well-formed sequence gives U+FFFD for its first byte.
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(pos);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        ++pos;
        return k_replacement;
    }
    if (pos + length > text.size()) {
        ++pos;
        return k_replacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return k_replacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF) {
        ++pos;
        return k_replacement;
    }
    pos += length;
    return code;
}

/// What the open step found under the surface file's name.
struct SurfaceTarget {
    enum Kind : int {
        refused = 0, ///< cannot be written: "Can't create file"
        regular = 1, ///< an existing regular file that may be replaced
        missing = 2, ///< no file yet
        stream = 3,  ///< a device, a pipe or the console's file, open in `handle`
    };
    Kind kind = refused;
    fs::path path;               ///< regular, missing: the file a rename replaces or makes
    std::intptr_t handle = -1;   ///< stream: the open handle
    unsigned permissions = 0666; ///< regular: the old file's permission bits (POSIX)
};

/// The file that `path` finally names: symbolic links are followed to their
/// last target, which need not exist. False for a loop of links.
bool final_target(fs::path path, fs::path& result) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            result = path;
            return true;
        }
        const fs::path link = fs::read_symlink(path, error);
        if (error) {
            return false;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return false;
}

#ifdef _WIN32

HANDLE as_handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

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
            target.kind = SurfaceTarget::missing;
        }
        return target;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        target.kind = SurfaceTarget::stream;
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
    target.kind = SurfaceTarget::regular;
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
            target.kind = SurfaceTarget::refused;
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

#else

/// Whether the file of `status` is the one standard output or standard error
/// goes to (a surface named /dev/stdout, or the file the console is
/// redirected to): replacing it would cut the console off.
bool is_console_file(const struct stat& status) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat console {};
        if (::fstat(fd, &console) == 0 && console.st_dev == status.st_dev &&
            console.st_ino == status.st_ino) {
            return true;
        }
    }
    return false;
}

SurfaceTarget examine_surface(const fs::path& name) {
    SurfaceTarget target;
    if (!name.has_filename()) {
        return target;
    }
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return target;
        }
        if (!S_ISREG(status.st_mode) || is_console_file(status)) {
            // Written in place, appending, as a device or pipe expects.
            const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd >= 0) {
                target.kind = SurfaceTarget::stream;
                target.handle = fd;
            }
            return target;
        }
        // Only a file the user may write is replaced, even though the
        // folder's permissions would allow the rename.
        if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
            return target;
        }
        target.permissions = status.st_mode & 0777;
        target.kind = SurfaceTarget::regular;
    } else if (errno == ENOENT) {
        target.kind = SurfaceTarget::missing;
    } else {
        return target;
    }
    if (!final_target(name, target.path)) {
        target.kind = SurfaceTarget::refused;
    }
    return target;
}

/// Creates `path`, which must not exist yet, with the mode a new file gets
/// (0666 less the umask), or with the replaced file's permission bits.
/// `taken` tells a name in use from any other failure.
std::intptr_t create_exclusive(const fs::path& path, const SurfaceTarget& target, bool& taken) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        taken = errno == EEXIST;
        return -1;
    }
    if (target.kind == SurfaceTarget::regular &&
        ::fchmod(fd, static_cast<mode_t>(target.permissions)) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        taken = false;
        return -1;
    }
    return fd;
}

bool write_bytes(std::intptr_t handle, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(static_cast<int>(handle), bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

/// Asks the system to start writing `length` bytes at `offset` to the disk
/// now, while the rest of the file is still being formatted, so that the sync
/// before the rename has less left to wait for. Only a hint: a file that
/// cannot take it (a pipe, a device, another system) is written all the same.
void start_writeback(std::intptr_t handle, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    (void)::sync_file_range(static_cast<int>(handle), static_cast<off_t>(offset),
                            static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
    (void)offset;
    (void)length;
#endif
}

bool close_file(std::intptr_t handle, bool to_disk) {
    const int fd = static_cast<int>(handle);
    // On disk before the rename, so that the new name never shows a file
    // whose content a crash could still lose.
    bool ok = !to_disk || ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ok = (::close(fd) == 0 || errno == EINTR) && ok;
    return ok;
}

bool put_in_place(const fs::path& temporary, const fs::path& target, bool) {
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

#endif

/// A fresh name for the temporary file: spanrel-<8 letters or digits>.tmp.
std::string temporary_name(std::mt19937& random) {
    static constexpr char k_letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof k_letters) - 2);
    std::string name = "spanrel-";
    for (int i = 0; i < 8; ++i) {
        name += k_letters[pick(random)];
    }
    return name + ".tmp";
}

} // namespace

std::string utf8_from_utf16(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            append_utf8(result, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            append_utf8(result, unit);
        }
    }
    return result;
}

std::u16string utf16_from_utf8(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        append_utf16(result, decode_utf8(text, pos));
    }
    return result;
}

fs::path path_from_name(const std::string& name) {
#ifdef _WIN32
    const std::u16string wide = utf16_from_utf8(name);
    return fs::path(std::wstring(wide.begin(), wide.end()));
#else
    return fs::path(name);
#endif
}

std::vector<std::string> arguments_from_utf16(int count, const wchar_t* const* arguments) {
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::u16string wide;
        for (const wchar_t* unit = arguments[i]; *unit != L'\0'; ++unit) {
            wide += static_cast<char16_t>(*unit);
        }
        result.push_back(utf8_from_utf16(wide));
    }
    return result;
}

ConsoleState prepare_console() {
    ConsoleState state;
#ifdef _WIN32
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    state.output_open = output != nullptr && output != INVALID_HANDLE_VALUE;
    // Names are UTF-8 text: let the console show them as such.
    const UINT code_page = GetConsoleOutputCP();
    if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        state.code_page = code_page;
    }
#else
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is `fd` itself.
            ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (fd == STDOUT_FILENO) {
                state.output_open = false;
            }
        }
    }
#endif
    return state;
}

void restore_console(const ConsoleState& state) {
#ifdef _WIN32
    if (state.code_page != 0) {
        SetConsoleOutputCP(state.code_page);
    }
#else
    (void)state;
#endif
}

NativeFileBuffer::NativeFileBuffer() : buffer_(k_buffer_size) {
    attach(-1);
}

void NativeFileBuffer::attach(std::intptr_t handle) {
    handle_ = handle;
    failed_ = handle == -1;
    written_ = 0;
    handed_to_disk_ = 0;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool NativeFileBuffer::drain() {
    const std::size_t count = static_cast<std::size_t>(pptr() - pbase());
    if (count > 0 && !failed_) {
        failed_ = !write_bytes(handle_, pbase(), count);
        note_written(count);
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !failed_;
}

NativeFileBuffer::int_type NativeFileBuffer::overflow(int_type ch) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize NativeFileBuffer::xsputn(const char* text, std::streamsize count) {
    if (count <= epptr() - pptr()) {
        std::memcpy(pptr(), text, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    if (!drain()) {
        return 0;
    }
    if (count < static_cast<std::streamsize>(buffer_.size())) {
        std::memcpy(pptr(), text, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    // Large blocks go straight to the file.
    failed_ = !write_bytes(handle_, text, static_cast<std::size_t>(count));
    note_written(static_cast<std::size_t>(count));
    return failed_ ? 0 : count;
}

void NativeFileBuffer::note_written(std::size_t count) {
    written_ += count;
    if (!failed_ && written_ - handed_to_disk_ >= k_writeback_step) {
        start_writeback(handle_, handed_to_disk_, written_ - handed_to_disk_);
        handed_to_disk_ = written_;
    }
}

int NativeFileBuffer::sync() {
    return drain() ? 0 : -1;
}

SurfaceFile::SurfaceFile() : stream_(&buffer_) {}

SurfaceFile::~SurfaceFile() {
    discard();
}

bool SurfaceFile::open(const std::string& name) {
    discard();
    SurfaceTarget target = examine_surface(path_from_name(name));
    if (target.kind == SurfaceTarget::refused) {
        return false;
    }
    if (target.kind == SurfaceTarget::stream) {
        mode_ = Mode::direct;
        handle_ = target.handle;
    } else {
        // A unique name in the target's own folder, so that the rename stays
        // on one file system.
        std::random_device seed;
        std::mt19937 random(seed());
        const fs::path folder = target.path.parent_path();
        for (int attempt = 0; attempt < 100 && handle_ == -1; ++attempt) {
            const fs::path candidate = folder / temporary_name(random);
            bool taken = false;
            handle_ = create_exclusive(candidate, target, taken);
            if (handle_ != -1) {
                temporary_ = candidate;
            } else if (!taken) {
                return false;
            }
        }
        if (handle_ == -1) {
            return false;
        }
        mode_ = Mode::replace;
        target_ = target.path;
        target_exists_ = target.kind == SurfaceTarget::regular;
    }
    buffer_.attach(handle_);
    stream_.clear();
    return true;
}

bool SurfaceFile::commit() {
    if (mode_ == Mode::closed) {
        return false;
    }
    bool ok = buffer_.drain() && stream_.good();
    ok = close_file(handle_, mode_ == Mode::replace) && ok;
    handle_ = -1;
    buffer_.attach(-1);
    if (mode_ == Mode::replace) {
        ok = ok && put_in_place(temporary_, target_, target_exists_);
        if (!ok) {
            std::error_code error;
            fs::remove(temporary_, error);
        }
    }
    mode_ = Mode::closed;
    return ok;
}

void SurfaceFile::discard() {
    if (mode_ == Mode::closed) {
        return;
    }
    close_file(handle_, false);
    handle_ = -1;
    buffer_.attach(-1);
    if (mode_ == Mode::replace) {
        std::error_code error;
        fs::remove(temporary_, error);
    }
    mode_ = Mode::closed;
}

} // namespace spanrel
