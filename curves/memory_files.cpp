#include "curves/memory_files.h"

#include <utility>

#include "curves/reference_names.h"

namespace spanrel {

void MemoryFiles::add(const std::string& path, std::string text) {
    paths_.push_back(path);
    lower_paths_.push_back(normalise_reference_name(path));
    texts_.push_back(std::move(text));
}

void MemoryFiles::set_library_folders(std::vector<std::string> folders) {
    library_folders_ = std::move(folders);
}

bool MemoryFiles::locate(const std::string& referencing_path, const std::string& name,
                         std::string& path, std::string& key, std::vector<std::string>& tried) {
    const std::string from = normalise_reference_name(referencing_path);
    const std::size_t slash = from.rfind('/');
    std::vector<std::string> folders;
    folders.push_back(slash == std::string::npos ? std::string() : from.substr(0, slash));
    folders.insert(folders.end(), library_folders_.begin(), library_folders_.end());
    for (const std::string& folder : folders) {
        const std::string wanted =
            folder.empty() ? name : normalise_reference_name(folder) + '/' + name;
        for (std::size_t k = 0; k < paths_.size(); ++k) {
            if (lower_paths_[k] == wanted) {
                path = paths_[k];
                key = lower_paths_[k];
                return true;
            }
        }
        tried.push_back(folder.empty() ? std::string(".") : folder);
    }
    return false;
}

bool MemoryFiles::read(const std::string& path, std::string& text, std::size_t max_bytes) {
    for (std::size_t k = 0; k < paths_.size(); ++k) {
        if (paths_[k] == path) {
            text = texts_[k].substr(0, max_bytes + 1);
            return true;
        }
    }
    return false;
}

} // namespace spanrel
