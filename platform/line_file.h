// A line file while a run reads it, over the operating system's own file
// handle, so that a read error is told from the end of the file.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/failure_cause.h"

namespace spanrel {

/// A stream buffer that reads a file handle of the operating system. A read
/// that fails, or a regular file that ends short of the size it had when
/// opened, is not taken for the end of the file: the buffer throws, which the
/// stream reading it takes as a bad state (badbit).
class NativeReadBuffer : public std::streambuf {
public:
    NativeReadBuffer();
    /// Starts reading `handle` (-1: none); `size` is the size a regular file
    /// had when opened, -1 for any other file.
    void attach(std::intptr_t handle, long long size);
    /// Whether reading stopped on a failure rather than at the end.
    bool failed() const {
        return error_ != 0;
    }
    /// The failure's cause: a system error code or k_cause_shortened.
    int error() const {
        return error_;
    }

protected:
    int_type underflow() override;
    /// Reads `count` bytes into `bytes` (fewer at the end of the file): what
    /// the buffer holds first, then large parts straight from the file
    /// rather than through the buffer.
    std::streamsize xsgetn(char* bytes, std::streamsize count) override;

private:
    /// Reads at most `count` bytes of the file into `bytes`: their number,
    /// 0 at the end of the file. Throws on a failure (see above).
    std::size_t read_into(char* bytes, std::size_t count);

    std::unique_ptr<char[]> buffer_; ///< left uninitialised: only what a read put there is read
    std::intptr_t handle_ = -1;
    long long size_ = -1;
    unsigned long long read_ = 0; ///< bytes read so far
    int error_ = 0;
};

/// A line file open for reading.
class LineFile {
public:
    LineFile();
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    /// Opens the file `name` for reading as bytes; a folder is refused, as on
    /// every platform. False on failure, error() telling the cause.
    bool open(const std::string& name);

    /// The stream the line file is read from.
    std::istream& stream() {
        return stream_;
    }

    /// Whether reading stopped on a failure rather than at the end.
    bool failed() const {
        return buffer_.failed();
    }

    /// The cause of a failure to open or read: a system error code (errno,
    /// or GetLastError on Windows) or k_cause_shortened.
    int error() const {
        return open_error_ != 0 ? open_error_ : buffer_.error();
    }

    /// Whether the open file is a regular file, whose size is known.
    bool regular() const {
        return regular_;
    }
    /// A regular file's size when it was opened.
    std::uint64_t size_at_open() const {
        return size_;
    }
    /// The open file's identity: the same pair for the same file, however
    /// it was named (device and inode on POSIX systems).
    std::uint64_t device() const {
        return device_;
    }
    std::uint64_t file_id() const {
        return file_id_;
    }

    void close();

private:
    std::intptr_t handle_ = -1;
    bool regular_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t device_ = 0;
    std::uint64_t file_id_ = 0;
    int open_error_ = 0;
    NativeReadBuffer buffer_;
    std::istream stream_;
};

} // namespace spanrel
