// The operating system's side of a run: command-line text, the console and
// the files. Everything that differs between POSIX and Windows is in
// platform_files.cpp; the rest of the tool sees names as UTF-8 text and files
// as standard streams.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace spanrel {

/// UTF-8 text of UTF-16 text. A surrogate that is not part of a pair is kept
/// as the three bytes of its own code point, so that every sequence of 16-bit
/// units (every Windows file name) comes back unchanged from
/// utf16_from_utf8.
std::string utf8_from_utf16(std::u16string_view text);

/// UTF-16 text of UTF-8 text, the inverse of utf8_from_utf16. A byte that
/// does not start or continue a well-formed sequence gives U+FFFD.
std::u16string utf16_from_utf8(std::string_view text);

/// The file system path of a file name typed on the command line, held as
/// UTF-8 text (on POSIX systems: as the bytes typed).
std::filesystem::path path_from_name(const std::string& name);

/// What prepare_console found and changed.
struct ConsoleState {
    bool output_open = true; ///< false: standard output was closed
    unsigned code_page = 0;  ///< Windows: the output code page to restore, 0 none
};

/// Makes the process's console ready for a run: on POSIX systems a closed
/// standard stream is opened on the null device, so that no file the run
/// opens takes its place; on Windows the console shows UTF-8 text.
ConsoleState prepare_console();

/// Undoes what prepare_console changed in a console shared with other
/// programs (the Windows output code page).
void restore_console(const ConsoleState& state);

/// A stream buffer over a file handle of the operating system. Remembers
/// whether any write failed; after a failure it takes no more bytes.
class NativeFileBuffer : public std::streambuf {
public:
    NativeFileBuffer();
    /// Starts writing to `handle` (-1: none) with an empty buffer.
    void attach(std::intptr_t handle);
    /// Writes out what is buffered. Returns false when a write has failed.
    bool drain();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    /// Counts what reached the file and, every k_writeback_step bytes, lets
    /// the disk start on it.
    void note_written(std::size_t count);

    static constexpr std::uint64_t k_writeback_step = 8u << 20;

    std::vector<char> buffer_;
    std::intptr_t handle_ = -1;
    bool failed_ = false;
    std::uint64_t written_ = 0;        ///< bytes written to the file so far
    std::uint64_t handed_to_disk_ = 0; ///< of those, how many the disk was asked to start on
};

/// The surface file while a run writes it. A regular file (new, or replacing
/// an old one) is written into a temporary file beside it, which only a
/// complete write renames over the old file; an old surface is therefore
/// either kept byte for byte or replaced whole, and a failed run leaves no
/// file behind. A device, a pipe or the file the console goes to is written
/// directly.
class SurfaceFile {
public:
    SurfaceFile();
    ~SurfaceFile();
    SurfaceFile(const SurfaceFile&) = delete;
    SurfaceFile& operator=(const SurfaceFile&) = delete;

    /// The open step: checks that `name` can be written (a folder cannot, nor
    /// an existing regular file without write permission) and creates the
    /// temporary file, or opens a device or pipe. Returns false on failure,
    /// with nothing created.
    bool open(const std::string& name);

    /// The stream the surface is written into; a binary stream.
    std::ostream& stream() {
        return stream_;
    }

    /// Completes the surface: flushes and closes the file and, for a regular
    /// file, puts it in place of the old one (whose permission bits it keeps).
    /// Returns false when any step failed; the temporary file is then gone and
    /// an old surface is untouched.
    bool commit();

    /// Closes the file and removes the temporary file, leaving an old surface
    /// as it was. Called on every way out that does not commit.
    void discard();

private:
    /// How the file is written: not open, into a temporary file to be put in
    /// place of `target_`, or directly.
    enum class Mode : int { closed = 0, replace = 1, direct = 2 };

    Mode mode_ = Mode::closed;
    std::intptr_t handle_ = -1;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
    bool target_exists_ = false;
    NativeFileBuffer buffer_;
    std::ostream stream_;
};

/// The command line as UTF-8 strings, the tool's name first, from the
/// UTF-16 arguments that Windows passes.
std::vector<std::string> arguments_from_utf16(int count, const wchar_t* const* arguments);

} // namespace spanrel
