#include "platform/surface_file.h"

#include <cstring>
#include <random>
#include <system_error>

#include "platform/surface_file_system.h"
#include "platform/utf16_names.h"

namespace spanrel {

namespace fs = std::filesystem;

using native::SurfaceTarget;

namespace native {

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

} // namespace native

namespace {

constexpr std::size_t k_buffer_size = std::size_t{64} * 1024;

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
        failed_ = !native::write_bytes(handle_, pbase(), count);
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
    failed_ = !native::write_bytes(handle_, text, static_cast<std::size_t>(count));
    note_written(static_cast<std::size_t>(count));
    return failed_ ? 0 : count;
}

void NativeFileBuffer::note_written(std::size_t count) {
    written_ += count;
    if (!failed_ && written_ - handed_to_disk_ >= k_writeback_step) {
        native::start_writeback(handle_, handed_to_disk_, written_ - handed_to_disk_);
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
    SurfaceTarget target = native::examine_surface(path_from_name(name));
    if (target.kind == SurfaceTarget::Kind::refused) {
        return false;
    }
    if (target.kind == SurfaceTarget::Kind::stream) {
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
            handle_ = native::create_exclusive(candidate, target, taken);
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
        target_exists_ = target.kind == SurfaceTarget::Kind::regular;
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
    ok = native::close_file(handle_, mode_ == Mode::replace) && ok;
    handle_ = -1;
    buffer_.attach(-1);
    if (mode_ == Mode::replace) {
        ok = ok && native::put_in_place(temporary_, target_, target_exists_);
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
    native::close_file(handle_, false);
    handle_ = -1;
    buffer_.attach(-1);
    if (mode_ == Mode::replace) {
        std::error_code error;
        fs::remove(temporary_, error);
    }
    mode_ = Mode::closed;
}

} // namespace spanrel
