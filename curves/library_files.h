// Sub-files on disk, found as LDraw finds them: in the folder of the file
// that refers to them, then in the library's p/, parts/ and models/ folders
// and those of an Unofficial/ tree inside the library. Names match whatever
// their case; a prefix such as s/, 48/ or 8/ is a folder below those.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "curves/inliner.h"

namespace spanrel {

class LibraryFiles : public PartFiles {
public:
    /// `library`: the library's top folder as UTF-8 text; empty for none.
    explicit LibraryFiles(const std::string& library);

    bool locate(const std::string& referencing_path, const std::string& name, std::string& path,
                std::string& key, std::vector<std::string>& tried) override;
    bool read(const std::string& path, std::string& text, std::size_t max_bytes) override;

    /// The identity of the file `path` for reference cycles.
    static std::string file_key(const std::string& path);

private:
    std::vector<std::string> library_folders_;
};

/// Reads `in` to its end into `text`, but no more than `max_bytes` + 1
/// bytes; false when reading failed.
bool read_stream(std::istream& in, std::string& text, std::size_t max_bytes);

} // namespace spanrel
