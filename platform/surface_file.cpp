/*
 * Writes a surface through a 64 KiB buffer onto a system file handle, going by way of a temporary
 * file when the target is a regular or missing one. open() chooses the way from the kind of target
 * and attaches the handle to the buffer; the caller writes through stream(), then commit() drains,
 * syncs and puts the file in place, or discard() drops it. mode_, handle_ and temporary_ carry the
 * state between these calls, and a non-empty temporary_ means there is still a file to remove.
 */
#include "platform/surface_file.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/failure_cause.h"
#include "platform/signal_removal.h"
#include "platform/surface_file_system.h"
#include "platform/utf16_names.h"

namespace spanrel {

namespace fs = std::filesystem;

using native::SurfaceTarget;

namespace native {

// Follows links by hand, so that the rename replaces the file a link points to and not the link
// itself. A missing path is no symlink and so counts as final, which lets a dangling link name a
// new file. Links that form a circle use up the 40 hops and give false.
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
        // A relative link counts from the link's own folder: /a/x pointing to ../b/y becomes
        // /a/../b/y.
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return false;
}

} // namespace native

namespace {

constexpr std::size_t k_buffer_size = std::size_t{64} * 1024;

/// A fresh name for the temporary file: spanrel-<8 letters or digits>.tmp,
/// the next of the sequence `state` walks (splitmix64: each step mixes a
/// counter; cheap to start, where a Mersenne twister fills 2.5 KiB of
/// state first, and plenty for names tried at most a hundred times).
std::string temporary_name(std::uint64_t& state) {
    static constexpr char k_letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Less one for the terminating zero, which leaves 36. The finished name has 8 + 8 + 4 = 20
    // characters, well within the 64 bytes the POSIX signal handler keeps for it.
    constexpr std::uint64_t k_letter_count = sizeof k_letters - 1;
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t bits = state;
    bits = (bits ^ (bits >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    bits = (bits ^ (bits >> 27U)) * 0x94D049BB133111EBULL;
    bits ^= bits >> 31U;
    std::string name = "spanrel-";
    // 36^8 is below 2^42: the eight letters are the low base-36 digits.
    for (int i = 0; i < 8; ++i) {
        name += k_letters[bits % k_letter_count];
        bits /= k_letter_count;
    }
    return name + ".tmp";
}

} // namespace

// Left uninitialised: only the bytes written into it are ever read.
NativeFileBuffer::NativeFileBuffer() : buffer_(new char[k_buffer_size]) {
    attach(-1);
}

// Drops whatever is still buffered and clears the error, so drain() and read error() before
// attaching anew. With -1 the buffer counts as failed from the start, so a drain reports failure
// without touching a handle.
void NativeFileBuffer::attach(std::intptr_t handle) {
    handle_ = handle;
    failed_ = handle == -1;
    error_ = 0;
    written_ = 0;
    handed_to_disk_ = 0;
    setp(buffer_.get(), buffer_.get() + k_buffer_size);
}

bool NativeFileBuffer::drain() {
    const std::size_t count = static_cast<std::size_t>(pptr() - pbase());
    if (count > 0 && !failed_) {
        write(pbase(), count);
    }
    // The buffer is emptied even after a failure; those bytes are lost, and failed_ keeps the loss
    // from passing as success.
    setp(buffer_.get(), buffer_.get() + k_buffer_size);
    return !failed_;
}

NativeFileBuffer::int_type NativeFileBuffer::overflow(int_type ch) {
    if (!drain()) {
        return traits_type::eof();
    }
    // A call with eof asks just for the drain; not_eof then turns it into a value that does not
    // read as failure.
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
    // What is buffered goes out first, so that the bytes keep their order. With 10 bytes free and
    // 100 to write, the buffer is drained and the 100 start the empty one.
    if (!drain()) {
        return 0;
    }
    if (count < static_cast<std::streamsize>(k_buffer_size)) {
        std::memcpy(pptr(), text, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    // Large blocks go straight to the file.
    write(text, static_cast<std::size_t>(count));
    return failed_ ? 0 : count;
}

void NativeFileBuffer::write(const char* bytes, std::size_t count) {
    failed_ = !native::write_bytes(handle_, bytes, count);
    if (failed_) {
        // Read at once, before another system call can change the code.
        error_ = native::last_error();
    } else {
        note_written(count);
    }
}

void NativeFileBuffer::note_written(std::size_t count) {
    written_ += count;
    // Full buffers of 64 KiB reach the 8 MiB step after 128 writes; the range handed over then
    // starts where the last one ended.
    if (!failed_ && written_ - handed_to_disk_ >= k_writeback_step) {
        native::start_writeback(handle_, handed_to_disk_, written_ - handed_to_disk_);
        handed_to_disk_ = written_;
    }
}

// A flush hands the bytes to the system but does not wait for the disk; commit() does that with
// sync_file.
int NativeFileBuffer::sync() {
    return drain() ? 0 : -1;
}

SurfaceFile::SurfaceFile() : stream_(&buffer_) {}

SurfaceFile::~SurfaceFile() {
    discard();
}

SurfaceOpen SurfaceFile::open(const std::string& name) {
    // Gives up a surface still open from an earlier call. It also leaves handle_ at -1, which the
    // loop over names below relies on.
    discard();
    error_ = 0;
    SurfaceTarget target = native::examine_surface(path_from_name(name));
    if (target.kind == SurfaceTarget::Kind::refused) {
        error_ = native::last_error();
        return SurfaceOpen::refused;
    }
    if (target.kind == SurfaceTarget::Kind::console) {
        error_ = k_cause_console;
        return SurfaceOpen::console;
    }
    if (target.kind == SurfaceTarget::Kind::stream) {
        mode_ = Mode::direct;
        handle_ = target.handle;
    } else {
        // A unique name in the target's own folder, so that the rename stays
        // on one file system.
        native::Folder folder;
        if (!native::open_folder(target.path.parent_path(), folder)) {
            error_ = native::last_error();
            return SurfaceOpen::refused;
        }
        std::random_device seed;
        std::uint64_t random = (std::uint64_t{seed()} << 32U) | seed();
        for (int attempt = 0; attempt < 100 && handle_ == -1; ++attempt) {
            const std::string candidate = temporary_name(random);
            bool taken = false;
            {
                // Made and registered for removal as one step.
                const native::SignalsHeld held;
                handle_ = native::create_exclusive(folder, candidate, target, taken);
                if (handle_ != -1) {
                    native::arm_removal(folder, candidate);
                }
            }
            if (handle_ != -1) {
                temporary_ = candidate;
            } else if (!taken) {
                // Another name helps only when this one was taken; any other cause would come back
                // for the next name too.
                break;
            }
        }
        if (handle_ == -1) {
            error_ = native::last_error();
            // mode_ is still closed here, so discard() would do nothing; the folder has to be
            // closed by hand.
            native::close_folder(folder);
            return SurfaceOpen::refused;
        }
        mode_ = Mode::replace;
        folder_handle_ = folder.handle;
        folder_path_ = folder.path;
        target_ = target.path;
        target_exists_ = target.kind == SurfaceTarget::Kind::regular;
    }
    buffer_.attach(handle_);
    // Error bits left by an earlier surface would make the stream refuse every write.
    stream_.clear();
    return SurfaceOpen::ok;
}

bool SurfaceFile::commit() {
    if (mode_ == Mode::closed) {
        return false;
    }
    // The drain catches a failure in the last bytes, the stream's state one met earlier.
    bool ok = buffer_.drain() && stream_.good();
    if (!ok) {
        error_ = buffer_.error();
    }
    // Taken out of the members so that a later discard() cannot close it twice. The buffer is
    // detached after its error has been read, as attach() resets that.
    const std::intptr_t handle = handle_;
    handle_ = -1;
    buffer_.attach(-1);
    if (mode_ == Mode::direct) {
        // Closed even after a failed write, but the first error is the one kept.
        if (!native::close_file(handle) && ok) {
            error_ = native::last_error();
            ok = false;
        }
        mode_ = Mode::closed;
        return ok;
    }
    // On disk before the rename, so that the new name never shows a file
    // whose content a crash could still lose.
    if (ok && !native::sync_file(handle)) {
        error_ = native::last_error();
        ok = false;
    }
    if (ok) {
        const native::Folder folder{folder_handle_, folder_path_};
        // Takes over the handle and closes it whether or not it succeeds, so it is not closed
        // again here. On failure temporary_ keeps its name, and remove_temporary() below deletes
        // the file.
        if (native::put_in_place(folder, temporary_, handle, target_, target_exists_)) {
            // The rename left no temporary file, or the copy removed it.
            const native::SignalsHeld held;
            native::disarm_removal();
            temporary_.clear();
        } else {
            error_ = native::last_error();
            ok = false;
        }
    } else {
        native::close_file(handle);
    }
    remove_temporary();
    mode_ = Mode::closed;
    return ok;
}

void SurfaceFile::discard() {
    if (mode_ == Mode::closed) {
        return;
    }
    if (handle_ != -1) {
        native::close_file(handle_);
    }
    handle_ = -1;
    buffer_.attach(-1);
    remove_temporary();
    mode_ = Mode::closed;
}

void SurfaceFile::remove_temporary() {
    if (!temporary_.empty()) {
        const native::Folder folder{folder_handle_, folder_path_};
        // Held over both steps, so that no signal finds a name registered whose file is already
        // gone.
        const native::SignalsHeld held;
        native::remove_file(folder, temporary_);
        native::disarm_removal();
        temporary_.clear();
    }
    // Comes after the register is cleared, because the POSIX handler removes the file relative to
    // this descriptor. The path is tested too, since the handle may be -1 where no folder is held
    // open.
    if (folder_handle_ != -1 || !folder_path_.empty()) {
        native::Folder folder{folder_handle_, folder_path_};
        native::close_folder(folder);
        folder_handle_ = -1;
        folder_path_.clear();
    }
}

} // namespace spanrel
