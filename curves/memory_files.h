// Sub-files held in memory, as a page or a test hands them over: each a
// path ('/' separated) and its text, matched as LDraw matches names and
// looked up as LibraryFiles looks them up on disk: a name referenced from a
// file below one of the library folders in those folders alone, any other
// in the referencing file's own folder first.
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
    void set_library_folders(const std::vector<std::string>& folders);

    bool locate(const std::string& referencing_path, bool from_library, const std::string& name,
                std::string& path, bool& in_library, std::vector<std::string>& tried) override;
    ReadResult read(const std::string& path, std::size_t max_bytes, const KnownFile& known,
                    std::string& text, std::string& key, int& cause) override;

private:
    std::vector<std::string> paths_;
    std::vector<std::string> lower_paths_;
    std::vector<std::string> texts_;
    std::vector<std::string> library_folders_;
};

} // namespace spanrel
