#include "platform/line_file.h"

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
    setg(buffer_.get(), buffer_.get(), buffer_.get());
}

NativeReadBuffer::int_type NativeReadBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (handle_ == -1 || error_ != 0) {
        return traits_type::eof();
    }
    const std::ptrdiff_t count = native::read_bytes(handle_, buffer_.get(), k_read_size);
    if (count > 0) {
        read_ += static_cast<unsigned long long>(count);
        setg(buffer_.get(), buffer_.get(), buffer_.get() + count);
        return traits_type::to_int_type(*gptr());
    }
    if (count < 0) {
        error_ = native::last_error();
        if (error_ == 0) {
            error_ = k_cause_shortened;
        }
    } else if (size_ >= 0 && read_ < static_cast<unsigned long long>(size_)) {
        error_ = k_cause_shortened;
    } else {
        return traits_type::eof();
    }
    // The stream reading this buffer takes an exception as a bad state
    // (badbit), not as the end of the file.
    throw std::ios_base::failure("line file cannot be read");
}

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
