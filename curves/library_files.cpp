#include "curves/library_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "curves/reference_names.h"
#include "platform/utf16_names.h"

namespace spanrel {

namespace {

namespace fs = std::filesystem;

std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

/// The entry of `folder` called `lower` (lower case) whatever its case, or
/// an empty path.
fs::path entry_named(const fs::path& folder, const std::string& lower, bool want_folder) {
    std::error_code error;
    fs::path exact = folder / path_from_name(lower);
    if (want_folder ? fs::is_directory(exact, error) : fs::is_regular_file(exact, error)) {
        return exact;
    }
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& entry = entries->path();
        if (ascii_lower(utf8_of(entry.filename())) != lower) {
            continue;
        }
        std::error_code kind_error;
        if (want_folder ? fs::is_directory(entry, kind_error)
                        : fs::is_regular_file(entry, kind_error)) {
            return folder / entry.filename();
        }
    }
    return fs::path();
}

/// The file `name` (lower case, '/' separated) below `folder`, every part
/// of it matched whatever its case; an empty path when there is none.
fs::path find_below(const fs::path& folder, const std::string& name) {
    fs::path at = folder;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const bool last = slash == std::string::npos;
        const std::string part = name.substr(start, last ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return fs::path();
        }
        at = entry_named(at, part, !last);
        if (at.empty() || last) {
            return at;
        }
        start = slash + 1;
    }
}

} // namespace

LibraryFiles::LibraryFiles(const std::string& library) {
    if (library.empty()) {
        return;
    }
    const fs::path top = path_from_name(library);
    for (const char* tree : {"", "unofficial"}) {
        const fs::path root = *tree == '\0' ? top : entry_named(top, tree, true);
        if (root.empty()) {
            continue;
        }
        for (const char* folder : {"p", "parts", "models"}) {
            const fs::path found = entry_named(root, folder, true);
            library_folders_.push_back(utf8_of(found.empty() ? root / folder : found));
        }
    }
}

bool LibraryFiles::locate(const std::string& referencing_path, const std::string& name,
                          std::string& path, std::string& key, std::vector<std::string>& tried) {
    const fs::path own = path_from_name(referencing_path).parent_path();
    std::vector<std::string> folders;
    folders.push_back(own.empty() ? std::string(".") : utf8_of(own));
    folders.insert(folders.end(), library_folders_.begin(), library_folders_.end());
    for (const std::string& folder : folders) {
        const fs::path base = folder == "." && own.empty() ? fs::path() : path_from_name(folder);
        const fs::path found = find_below(base, name);
        if (!found.empty()) {
            path = utf8_of(found);
            key = file_key(path);
            return true;
        }
        tried.push_back(folder);
    }
    return false;
}

std::string LibraryFiles::file_key(const std::string& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path_from_name(path), error);
    return error ? path : utf8_of(canonical);
}

bool LibraryFiles::read(const std::string& path, std::string& text, std::size_t max_bytes) {
    std::ifstream file(path_from_name(path), std::ios::in | std::ios::binary);
    return file && read_stream(file, text, max_bytes);
}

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
    return !in.bad();
}

} // namespace spanrel
