// Sub-files held in memory, as a page or a test hands them over: each a
// path ('/' separated) and its text, matched as LDraw matches names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "curves/inliner.h"

namespace spanrel {

class MemoryFiles : public PartFiles {
public:
    /// Adds the file `path` holding `text`.
    void add(const std::string& path, std::string text);

    /// Folders looked in after the referencing file's own, in this order
    /// (for instance "ldraw/p", "ldraw/parts"); "" is the top.
    void set_library_folders(std::vector<std::string> folders);

    bool locate(const std::string& referencing_path, const std::string& name, std::string& path,
                std::string& key, std::vector<std::string>& tried) override;
    bool read(const std::string& path, std::string& text, std::size_t max_bytes) override;

private:
    std::vector<std::string> paths_;
    std::vector<std::string> lower_paths_;
    std::vector<std::string> texts_;
    std::vector<std::string> library_folders_;
};

} // namespace spanrel
