/*
 * Runs the part check on named files or on a part just written, and turns its findings into text
 * and an exit code. run_check takes the names in turn: it reads one, hands the text to check_part,
 * then prints the findings or gathers them as JSON. A name that fails to read is told on err and
 * the loop goes on. check_written_part already has its text and writes to err alone.
 */
#include "curves/check_command.h"

#include <cstddef>
#include <istream>
#include <ostream>

#include "curves/curves_command.h"
#include "curves/file_failures.h"
#include "curves/library_files.h"
#include "curves/part_check.h"
#include "platform/surface_file_system.h"

namespace spanrel {

int run_check(const std::vector<std::string>& names, bool json, PartFiles& files, std::istream& in,
              std::ostream& out, std::ostream& err) {
    const InlineLimits limits;
    bool unreadable = false;
    bool errors = false;
    std::string objects;
    for (const std::string& name : names) {
        const bool from_stdin = name == "-";
        const std::string shown = from_stdin ? std::string("standard input") : name;
        std::string text;
        std::string key;
        int cause = 0;
        const ReadResult read =
            from_stdin ? (read_stream(in, text, limits.max_file_bytes)
                              ? (text.size() > limits.max_file_bytes ? ReadResult::too_large
                                                                     : ReadResult::ok)
                              : ReadResult::failed)
                       : files.read(name, limits.max_file_bytes, KnownFile(), text, key, cause);
        if (read == ReadResult::failed) {
            // Standard input's cause is the one the failed read left.
            print_file_failure(err, shown, from_stdin ? native::last_error() : cause);
            unreadable = true;
            continue;
        }
        if (read == ReadResult::too_large) {
            err << "spanrel-curves: " << shown << " is larger than " << limits.max_file_bytes
                << " bytes\n";
            unreadable = true;
            continue;
        }
        // Cuts after the last slash of either kind, so "a/s\x.dat" gives "x.dat"; standard input
        // has no name and passes an empty one.
        const std::size_t slash = name.find_last_of("/\\");
        const std::string own_name =
            from_stdin ? std::string() : name.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::vector<CheckFinding> findings = check_part(text, own_name);
        errors = errors || error_count(findings) > 0;
        if (json) {
            // The first object gets a bare line break and later ones a comma, so skipped files
            // leave no stray comma.
            objects += (objects.empty() ? "\n" : ",\n") + findings_json(findings, shown);
        } else {
            out << findings_text(findings, shown) << findings_summary(findings, shown);
        }
    }
    if (json) {
        out << "{\"files\": [" << objects << "\n]}\n";
    }
    // An unreadable file outranks errors found in the others.
    return unreadable ? k_curves_file : errors ? k_curves_content : k_curves_success;
}

int check_written_part(const std::string& text, const std::string& shown, std::ostream& err) {
    const std::vector<CheckFinding> findings = check_part(text, "");
    if (findings.empty()) {
        return k_curves_success;
    }
    // The cut drops the shown name and two characters after it, so findings_summary must begin
    // with them.
    err << findings_text(findings, shown) << "spanrel-curves: the part's check: "
        << findings_summary(findings, shown).substr(shown.size() + 2);
    return error_count(findings) > 0 ? k_curves_content : k_curves_success;
}

} // namespace spanrel
