/*
 * Holds files in parallel lists and finds them by scanning in the order they were added. locate
 * turns a reference into a stored path, comparing normalised names, and read takes that path back
 * to its text. The library folders decide both where locate looks and whether a file it finds
 * counts as part of the library.
 */
#include "curves/memory_files.h"

#include <utility>

#include "curves/reference_names.h"

namespace spanrel {

namespace {

/// The system's code for a missing file, ENOENT and ERROR_FILE_NOT_FOUND
/// alike.
constexpr int k_cause_missing = 2;

} // namespace

void MemoryFiles::add(const std::string& path, std::string text) {
    // One index serves all three lists, so each must grow together. When a path is added twice,
    // locate and read both stop at the first.
    paths_.push_back(path);
    lower_paths_.push_back(normalise_reference_name(path));
    texts_.push_back(std::move(text));
}

void MemoryFiles::set_library_folders(const std::vector<std::string>& folders) {
    library_folders_.clear();
    for (const std::string& folder : folders) {
        library_folders_.push_back(normalise_reference_name(folder));
    }
}

bool MemoryFiles::locate(const std::string& referencing_path, bool from_library,
                         const std::string& name, std::string& path, bool& in_library,
                         std::vector<std::string>& tried) {
    const auto find = [this, &name, &path](const std::string& folder) {
        // Folder "p" and name "s/a.dat" give "p/s/a.dat"; the top folder adds no slash. The name
        // is compared as it comes, so the caller must pass it already normalised.
        const std::string wanted = folder.empty() ? name : folder + '/' + name;
        for (std::size_t k = 0; k < paths_.size(); ++k) {
            if (lower_paths_[k] == wanted) {
                path = paths_[k];
                return true;
            }
        }
        return false;
    };
    if (!from_library) {
        const std::string from = normalise_reference_name(referencing_path);
        const std::size_t slash = from.rfind('/');
        const std::string own = slash == std::string::npos ? std::string() : from.substr(0, slash);
        if (find(own)) {
            in_library = false;
            const std::string lower = normalise_reference_name(path);
            for (const std::string& folder : library_folders_) {
                // The added slash keeps folder "parts" from claiming "parts2/a.dat".
                in_library = in_library || folder.empty() || lower.starts_with(folder + '/');
            }
            return true;
        }
        tried.push_back(own.empty() ? std::string(".") : own);
    }
    for (const std::string& folder : library_folders_) {
        if (find(folder)) {
            in_library = true;
            return true;
        }
        tried.push_back(folder.empty() ? std::string(".") : folder);
    }
    return false;
}

ReadResult MemoryFiles::read(const std::string& path, std::size_t max_bytes, const KnownFile& known,
                             std::string& text, std::string& key, int& cause) {
    for (std::size_t k = 0; k < paths_.size(); ++k) {
        // Unlike in locate, case counts here: the path must be spelled as it was added.
        if (paths_[k] != path) {
            continue;
        }
        // The key is set before the size check, so a known file is reported as known even when it
        // exceeds max_bytes.
        key = lower_paths_[k];
        if (known && known(key)) {
            return ReadResult::known;
        }
        if (texts_[k].size() > max_bytes) {
            return ReadResult::too_large;
        }
        text = texts_[k];
        return ReadResult::ok;
    }
    cause = k_cause_missing;
    return ReadResult::failed;
}

} // namespace spanrel
