/*
 * Directs a run's result to standard output or a file, and stops sub-files that are also outputs
 * from being read. OutputGuard records the outputs' identities when built, and GuardedFiles
 * consults it before handing each read to the wrapped files. CurvesOutput separately takes the
 * result through open, stream and commit.
 */
#include "curves/output_target.h"

#include "curves/file_failures.h"
#include "platform/failure_cause.h"

namespace spanrel {

OutputGuard::OutputGuard(const std::string& output)
    : output_(output == "-" ? std::string() : output), output_identity_(identity_of_file(output_)),
      standard_output_(identity_of_standard_stream(1)),
      standard_error_(identity_of_standard_stream(2)) {}

bool OutputGuard::refuses(const std::string& name, const FileIdentity& read) {
    std::string writer;
    if (same_file(standard_output_, read)) {
        writer = "standard output";
    } else if (!output_.empty() && same_file(output_identity_, read)) {
        writer = "output file " + output_;
    } else if (same_file(standard_error_, read)) {
        writer = "standard error";
    } else {
        return false;
    }
    // Only the first refusal sets the message; later ones still return true.
    if (message_.empty()) {
        message_ = writer + " is the same file as " + name + ", which this run reads";
    }
    return true;
}

bool GuardedFiles::locate(const std::string& referencing_path, bool from_library,
                          const std::string& name, std::string& path, bool& in_library,
                          std::vector<std::string>& tried) {
    return files_.locate(referencing_path, from_library, name, path, in_library, tried);
}

ReadResult GuardedFiles::read(const std::string& path, std::size_t max_bytes,
                              const KnownFile& known, std::string& text, std::string& key,
                              int& cause) {
    if (guard_.refuses(path, identity_of_file(path))) {
        // Clearing the text keeps what an earlier read left there from passing as this file's.
        text.clear();
        cause = k_cause_console;
        return ReadResult::failed;
    }
    return files_.read(path, max_bytes, known, text, key, cause);
}

bool CurvesOutput::open(const std::string& name, std::ostream& standard_output, std::ostream& err) {
    standard_output_ = &standard_output;
    name_ = name;
    to_file_ = !name.empty() && name != "-";
    if (!to_file_) {
        return true;
    }
    if (file_.open(name) != SurfaceOpen::ok) {
        print_file_failure(err, name, file_.error());
        return false;
    }
    return true;
}

bool CurvesOutput::commit(std::ostream& err) {
    if (!to_file_) {
        // The pointer is null until open has run, and to_file_ starts false, so a commit without
        // open would dereference null here.
        standard_output_->flush();
        return true;
    }
    if (!file_.commit()) {
        print_file_failure(err, name_, file_.error());
        return false;
    }
    return true;
}

} // namespace spanrel
