// Where spanrel-curves writes, and what it refuses to write onto. A file
// named with -o OUT is written as spanrel writes its surface: into a
// temporary file beside OUT, synced and renamed over it only when complete,
// so that an old OUT is kept byte for byte on every failure and a signal
// leaves nothing behind. Neither OUT nor standard output (nor standard
// error) may be a file the run reads: the shell has emptied such a file
// before the run starts, or the run would replace what it reads.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "curves/inliner.h"
#include "platform/file_identity.h"
#include "platform/surface_file.h"

namespace spanrel {

/// The files a run writes, by identity, and the first file read that is one
/// of them.
class OutputGuard {
public:
    /// `output`: OUT, empty (or "-") when the run writes to standard output.
    /// Takes the identities of OUT (where it exists), of standard output and
    /// of standard error.
    explicit OutputGuard(const std::string& output);

    /// Whether the file `name`, of identity `read`, which the run reads, is
    /// a file it writes; the first such file is remembered for message().
    bool refuses(const std::string& name, const FileIdentity& read);

    /// Whether refuses() has refused a file.
    bool refused() const {
        return !message_.empty();
    }

    /// What was refused, naming both files, without the program's name.
    const std::string& message() const {
        return message_;
    }

private:
    std::string output_;
    FileIdentity output_identity_;
    FileIdentity standard_output_;
    FileIdentity standard_error_; ///< its messages would go into what is read
    std::string message_;
};

/// The files of a part, every one checked against the guard before it is
/// read: a file the run writes is not read (its cause k_cause_console),
/// and the guard tells why.
class GuardedFiles : public PartFiles {
public:
    GuardedFiles(PartFiles& files, OutputGuard& guard) : files_(files), guard_(guard) {}

    bool locate(const std::string& referencing_path, bool from_library, const std::string& name,
                std::string& path, bool& in_library, std::vector<std::string>& tried) override;
    ReadResult read(const std::string& path, std::size_t max_bytes, const KnownFile& known,
                    std::string& text, std::string& key, int& cause) override;

private:
    PartFiles& files_;
    OutputGuard& guard_;
};

/// The output of a run: standard output, or the file OUT.
class CurvesOutput {
public:
    /// Opens the output before any work: `name` empty (or "-") is
    /// `standard_output`; a file gets its temporary file now. On failure
    /// prints "spanrel-curves: OUT: REASON" to `err` and returns false.
    bool open(const std::string& name, std::ostream& standard_output, std::ostream& err);

    /// The stream the run's result is written into.
    std::ostream& stream() {
        return to_file_ ? file_.stream() : *standard_output_;
    }

    /// Completes the output: for a file, puts it in place of OUT. On failure
    /// prints "spanrel-curves: OUT: REASON" and returns false; OUT is then as
    /// it was. Standard output is only flushed: its failures are told where
    /// it is written.
    bool commit(std::ostream& err);

    /// Leaves OUT as it was and removes the temporary file.
    void discard() {
        file_.discard();
    }

private:
    bool to_file_ = false;
    std::string name_;
    std::ostream* standard_output_ = nullptr;
    SurfaceFile file_;
};

} // namespace spanrel
