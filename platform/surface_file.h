// The surface file while a run writes it, over the operating system's own
// file handles. What differs between POSIX and Windows is in
// surface_file_posix.cpp and surface_file_windows.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace spanrel {

/// A stream buffer over a file handle of the operating system. Remembers
/// whether any write failed; after a failure it takes no more bytes.
class NativeFileBuffer : public std::streambuf {
public:
    NativeFileBuffer();
    /// Starts writing to `handle` (-1: none) with an empty buffer.
    void attach(std::intptr_t handle);
    /// Writes out what is buffered. Returns false when a write has failed.
    bool drain();
    /// The system's error code of the failed write, 0 when none failed.
    int error() const {
        return error_;
    }
    /// How many bytes reached the file so far.
    std::uint64_t written() const {
        return written_;
    }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    /// Counts what reached the file and, every k_writeback_step bytes, lets
    /// the disk start on it.
    void note_written(std::size_t count);
    /// Writes `count` bytes to the file, noting a failure.
    void write(const char* bytes, std::size_t count);

    static constexpr std::uint64_t k_writeback_step = 8u << 20;

    std::unique_ptr<char[]> buffer_; ///< k_buffer_size bytes, left uninitialised
    std::intptr_t handle_ = -1;
    bool failed_ = false;
    int error_ = 0;
    std::uint64_t written_ = 0;        ///< bytes written to the file so far
    std::uint64_t handed_to_disk_ = 0; ///< of those, how many the disk was asked to start on
};

/// How the open step ended.
enum class SurfaceOpen {
    ok,
    refused, ///< cannot be created or written: "Can't create file"
    console, ///< the regular file the console is redirected to
};

/// The surface file while a run writes it. A regular file (new, or replacing
/// an old one) is written into a temporary file beside it, which only a
/// complete write renames over the old file; an old surface is therefore
/// either kept byte for byte or replaced whole, and a failed run leaves no
/// file behind, also when a signal ends the run. A device or a pipe is
/// written directly. A regular file that standard output or standard error
/// goes to is refused: the console's bytes and the surface's would overwrite
/// each other.
class SurfaceFile {
public:
    SurfaceFile();
    ~SurfaceFile();
    SurfaceFile(const SurfaceFile&) = delete;
    SurfaceFile& operator=(const SurfaceFile&) = delete;

    /// The open step: checks that `name` can be written (a folder cannot, nor
    /// an existing regular file without write permission) and creates the
    /// temporary file, or opens a device or pipe. On failure nothing is
    /// created and error() tells the cause.
    SurfaceOpen open(const std::string& name);

    /// The stream the surface is written into; a binary stream.
    std::ostream& stream() {
        return stream_;
    }

    /// Completes the surface: flushes and closes the file and, for a regular
    /// file, puts it in place of the old one (whose owner, group and
    /// permission bits it keeps where the process may set them). Where the
    /// old file cannot be renamed over, the new content is copied into it.
    /// Returns false when any step failed, error() telling the cause; the
    /// temporary file is then gone and an old surface is untouched (unless
    /// the copy into it failed).
    bool commit();

    /// The cause of the last failure: a system error code (errno, or
    /// GetLastError on Windows), 0 when none is known.
    int error() const {
        return error_;
    }

    /// Closes the file and removes the temporary file, leaving an old surface
    /// as it was. Called on every way out that does not commit.
    void discard();

private:
    /// How the file is written: not open, into a temporary file to be put in
    /// place of `target_`, or directly.
    enum class Mode { closed, replace, direct };

    /// Removes the temporary file, also from the signals' register.
    void remove_temporary();

    Mode mode_ = Mode::closed;
    std::intptr_t handle_ = -1;
    std::intptr_t folder_handle_ = -1; ///< the folder of the temporary file, held open (POSIX)
    std::filesystem::path folder_path_;
    std::string temporary_; ///< the temporary file's name in folder_
    std::filesystem::path target_;
    int error_ = 0;
    bool target_exists_ = false;
    NativeFileBuffer buffer_;
    std::ostream stream_;
};

} // namespace spanrel
