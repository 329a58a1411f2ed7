/*
 * Feeds an input stream from a system file handle and keeps a failed or shortened read apart from
 * a true end. Opening a file attaches its handle and size to the buffer; the stream then pulls
 * bytes through underflow or xsgetn, which both go through read_into. That one place counts the
 * bytes, records the cause and throws. The cause lasts until the next attach, so it must be asked
 * for before the file is closed.
 */
#include "platform/line_file.h"

#include <algorithm>
#include <cstring>
#include <ios>

#include "platform/line_file_system.h"
#include "platform/surface_file_system.h"
#include "platform/utf16_names.h"

namespace spanrel {

namespace {

constexpr std::size_t k_read_size = std::size_t{64} * 1024;

} // namespace

NativeReadBuffer::NativeReadBuffer() : buffer_(new char[k_read_size]) {
    attach(-1, -1);
}

void NativeReadBuffer::attach(std::intptr_t handle, long long size) {
    handle_ = handle;
    size_ = size;
    read_ = 0;
    error_ = 0;
    // An empty get area makes the next read go to the new handle instead of serving bytes left
    // from the last one.
    setg(buffer_.get(), buffer_.get(), buffer_.get());
}

NativeReadBuffer::int_type NativeReadBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    const std::size_t count = read_into(buffer_.get(), k_read_size);
    if (count == 0) {
        return traits_type::eof();
    }
    setg(buffer_.get(), buffer_.get(), buffer_.get() + count);
    return traits_type::to_int_type(*gptr());
}

std::streamsize NativeReadBuffer::xsgetn(char* bytes, std::streamsize count) {
    std::streamsize done = 0;
    // With 100 bytes held and 200000 wanted, 100 are copied and the other 199900 are read straight
    // into the caller's memory. If that read brings only 150000, the remaining 49900 are under the
    // buffer's size and go through it.
    while (done < count) {
        const std::streamsize held = egptr() - gptr();
        if (held > 0) {
            const std::streamsize taken = std::min(held, count - done);
            std::memcpy(bytes + done, gptr(), static_cast<std::size_t>(taken));
            setg(eback(), gptr() + taken, egptr());
            done += taken;
        } else if (count - done < static_cast<std::streamsize>(k_read_size)) {
            if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
                break;
            }
        } else {
            const std::size_t got = read_into(bytes + done, static_cast<std::size_t>(count - done));
            if (got == 0) {
                break;
            }
            done += static_cast<std::streamsize>(got);
        }
    }
    return done;
}

std::size_t NativeReadBuffer::read_into(char* bytes, std::size_t count) {
    // After a failure later reads give 0 bytes without a second throw, so a caller that sees the
    // end must still ask failed().
    if (handle_ == -1 || error_ != 0) {
        return 0;
    }
    const std::ptrdiff_t got = native::read_bytes(handle_, bytes, count);
    if (got > 0) {
        read_ += static_cast<unsigned long long>(got);
        return static_cast<std::size_t>(got);
    }
    if (got < 0) {
        error_ = native::last_error();
        // failed() tests for a nonzero cause, so a failure for which the system gives 0 still
        // needs one.
        if (error_ == 0) {
            error_ = k_cause_shortened;
        }
    } else if (size_ >= 0 && read_ < static_cast<unsigned long long>(size_)) {
        // No more bytes after 600 of an expected 1000 means the file was cut short. A size of -1
        // turns this check off.
        error_ = k_cause_shortened;
    } else {
        return 0;
    }
    // The stream reading this buffer takes an exception as a bad state
    // (badbit), not as the end of the file.
    throw std::ios_base::failure("line file cannot be read");
}

// buffer_ is declared before stream_, so it is built first and destroyed last, as the stream's
// pointer to it requires.
LineFile::LineFile() : stream_(&buffer_) {}

LineFile::~LineFile() {
    close();
}

bool LineFile::open(const std::string& name) {
    close();
    native::ReadTarget target;
    if (!native::open_for_reading(path_from_name(name), target)) {
        open_error_ = native::last_error();
        return false;
    }
    handle_ = target.handle;
    regular_ = target.regular;
    size_ = target.size;
    device_ = target.device;
    file_id_ = target.file_id;
    buffer_.attach(handle_, target.regular ? static_cast<long long>(target.size) : -1);
    // Drops an end or bad state left by the previous file, which would make every read of this one
    // fail at once.
    stream_.clear();
    return true;
}

void LineFile::close() {
    if (handle_ != -1) {
        native::close_file(handle_);
        handle_ = -1;
    }
    buffer_.attach(-1, -1);
    open_error_ = 0;
}

} // namespace spanrel
