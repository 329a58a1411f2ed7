/*
 * Finds the sub-files that LDraw references name in folders on disk, and reads files and streams
 * into memory under a byte limit. The constructor fixes the ordered list of library folders and
 * their canonical forms; locate then walks a name through the referencing file's folder and that
 * list with find_below, which matches names through the folder listings that index_of caches. read
 * hands the path that locate gave to read_file_text, which works out the file's identity before
 * taking any of its bytes.
 */
#include "curves/library_files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "curves/reference_names.h"
#include "platform/line_file.h"
#include "platform/utf16_names.h"

namespace spanrel {

namespace {

namespace fs = std::filesystem;

std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

/// `folder` joined with `name` as UTF-8 text; "" stands for the current
/// folder.
std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : utf8_of(path_from_name(folder) / path_from_name(name));
}

/// The absolute form of `path` with links and dots resolved as far as it
/// exists, ending in a separator; empty when it cannot be had.
std::string canonical_folder(const std::string& path) {
    // The error_code overload keeps a file system failure from throwing; it becomes the empty
    // result instead.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path_from_name(path), error);
    if (error || canonical.empty()) {
        return std::string();
    }
    std::string text = utf8_of(canonical);
    // The closing separator makes the prefix test in below_library stop at whole folder names:
    // "/lib/p/" is no prefix of "/lib/parts/x.dat/", while "/lib/p" would be.
    if (!text.ends_with('/') && !text.ends_with('\\')) {
        text += static_cast<char>(fs::path::preferred_separator);
    }
    return text;
}

} // namespace

// Lists p, parts and models of the library itself first, then those of its "unofficial" folder if
// there is one, and locate searches in that order. With an empty `library` both lists stay empty,
// so only a referencing file's own folder is searched.
LibraryFiles::LibraryFiles(const std::string& library) {
    if (library.empty()) {
        return;
    }
    for (const char* tree : {"", "unofficial"}) {
        std::string root = library;
        if (*tree != '\0') {
            const FolderIndex& top = index_of(library);
            const auto entry = top.find(tree);
            if (entry == top.end() || !entry->second.folder) {
                continue;
            }
            root = joined(library, entry->second.name);
        }
        for (const char* folder : {"p", "parts", "models"}) {
            const FolderIndex& entries = index_of(root);
            const auto entry = entries.find(folder);
            const bool found = entry != entries.end() && entry->second.folder;
            // A folder that is not there is listed under its plain name all the same, so that a
            // failed locate can report it in `tried`.
            library_folders_.push_back(joined(root, found ? entry->second.name : folder));
            const std::string canonical = canonical_folder(library_folders_.back());
            if (!canonical.empty()) {
                canonical_folders_.push_back(canonical);
            }
        }
    }
}

const LibraryFiles::FolderIndex& LibraryFiles::index_of(const std::string& folder) {
    const auto known = indexes_.find(folder);
    if (known != indexes_.end()) {
        return known->second;
    }
    // The index is stored before the folder is opened, so one that cannot be listed stays empty
    // and is not tried again. Files added to a folder after its first listing are not seen.
    FolderIndex& index = indexes_[folder];
    std::error_code error;
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : path_from_name(folder), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = utf8_of(entries->path().filename());
        std::error_code kind_error;
        Entry entry;
        entry.name = name;
        entry.folder = entries->is_directory(kind_error);
        entry.file = !entry.folder && entries->is_regular_file(kind_error);
        // Entries that are neither folder nor regular file, such as a link to nothing, are left
        // out and so are never found.
        if (!entry.folder && !entry.file) {
            continue;
        }
        // Where names differ only in case, the one spelled in lower case
        // is the one a lower-case name finds first, as an exact match.
        const std::string lower = ascii_lower(name);
        const auto [at, added] = index.emplace(lower, entry);
        if (!added && name == lower) {
            at->second = entry;
        }
    }
    return index;
}

// Walks `name` one part at a time: for "s/a.dat", "s" must be a folder and "a.dat" a file in it.
// The index keys are lower case, so `name` must be too; the path returned has the spelling on
// disk. Gives "" when nothing matches.
std::string LibraryFiles::find_below(const std::string& folder, const std::string& name) {
    std::string at = folder;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const bool last = slash == std::string::npos;
        const std::string part = name.substr(start, last ? std::string::npos : slash - start);
        // Refusing empty, "." and ".." parts keeps a name from being absolute or climbing above
        // `folder`.
        if (part.empty() || part == "." || part == "..") {
            return std::string();
        }
        const FolderIndex& entries = index_of(at);
        const auto entry = entries.find(part);
        if (entry == entries.end() || (last ? !entry->second.file : !entry->second.folder)) {
            return std::string();
        }
        at = joined(at, entry->second.name);
        if (last) {
            return at;
        }
        start = slash + 1;
    }
}

bool LibraryFiles::below_library(const std::string& path) const {
    if (canonical_folders_.empty()) {
        return false;
    }
    const std::string canonical = canonical_folder(path);
    for (const std::string& folder : canonical_folders_) {
        if (canonical.starts_with(folder)) {
            return true;
        }
    }
    return false;
}

bool LibraryFiles::locate(const std::string& referencing_path, bool from_library,
                          const std::string& name, std::string& path, bool& in_library,
                          std::vector<std::string>& tried) {
    if (!from_library) {
        const std::string own = utf8_of(path_from_name(referencing_path).parent_path());
        path = find_below(own, name);
        if (!path.empty()) {
            // The referencing file's own folder may itself lie in the library, so the file found
            // is tested by its canonical path.
            in_library = below_library(path);
            return true;
        }
        tried.push_back(own.empty() ? std::string(".") : own);
    }
    for (const std::string& folder : library_folders_) {
        path = find_below(folder, name);
        if (!path.empty()) {
            in_library = true;
            return true;
        }
        tried.push_back(folder);
    }
    return false;
}

ReadResult LibraryFiles::read(const std::string& path, std::size_t max_bytes,
                              const KnownFile& known, std::string& text, std::string& key,
                              int& cause) {
    return read_file_text(path, max_bytes, known, text, key, cause);
}

ReadResult read_file_text(const std::string& path, std::size_t max_bytes, const KnownFile& known,
                          std::string& text, std::string& key, int& cause) {
    LineFile file;
    if (!file.open(path)) {
        cause = file.error();
        return ReadResult::failed;
    }
    // Device and file number together identify the file, so two paths or links to it give the same
    // key.
    key = std::to_string(file.device()) + ':' + std::to_string(file.file_id());
    if (known && known(key)) {
        return ReadResult::known;
    }
    // Only a regular file has a size to judge beforehand; for others, and for a file that grows
    // meanwhile, the loop below enforces the limit.
    if (file.regular() && file.size_at_open() > max_bytes) {
        return ReadResult::too_large;
    }
    text.clear();
    // Room for one byte more than a regular file holds, so that the read
    // that finds its end needs no more room; the file is read straight into
    // the text.
    if (file.regular()) {
        text.reserve(static_cast<std::size_t>(file.size_at_open()) + 1);
    }
    constexpr std::size_t k_least_read = 16384;
    std::istream& in = file.stream();
    while (true) {
        const std::size_t held = text.size();
        // One byte past the limit at most: enough to tell a file too large.
        const std::size_t room = max_bytes - held;
        const std::size_t spare = text.capacity() - held;
        // `held` never exceeds `max_bytes` here, so `room` cannot wrap, and the test against
        // SIZE_MAX keeps room + 1 from wrapping to 0. With a limit of 10, 11 bytes are asked for:
        // getting 10 means the file fits, getting 11 that it is too large.
        const std::size_t wanted =
            std::min(spare > 0 ? spare : k_least_read, room < SIZE_MAX ? room + 1 : room);
        text.resize(held + wanted);
        in.read(text.data() + held, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(in.gcount());
        text.resize(held + got);
        // A failed read also comes back short, so it must be ruled out before a short read is
        // taken as the file's end.
        if (file.failed()) {
            cause = file.error();
            return ReadResult::failed;
        }
        if (got > max_bytes - held) {
            return ReadResult::too_large;
        }
        if (got < wanted) {
            return ReadResult::ok;
        }
    }
}

// Stops after the first block that takes `text` past `max_bytes`, and still returns true then: the
// caller has to compare the size with the limit. The excess is at most one buffer, 65536 bytes.
bool read_stream(std::istream& in, std::string& text, std::size_t max_bytes) {
    text.clear();
    char buffer[65536];
    while (text.size() <= max_bytes) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        text.append(buffer, static_cast<std::size_t>(got));
        if (got < static_cast<std::streamsize>(sizeof buffer)) {
            break;
        }
    }
    // Reaching the end sets the stream's eof and fail bits but not bad, so only a real read error
    // gives false.
    return !in.bad();
}

} // namespace spanrel
