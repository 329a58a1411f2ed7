// Sub-files on disk, found as LDraw finds them. A name referenced from a
// file of the library (below its p/, parts/ or models/ folders, or those of
// its Unofficial/ tree) is looked up in those folders alone; a name
// referenced from any other file, the top file first of all, in that file's
// own folder first, then in the library's. Names match whatever their case;
// a prefix such as s/, 48/ or 8/ is a folder below those. Each folder is
// listed once a run, however many names are looked up in it.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

#include "curves/inliner.h"

namespace spanrel {

class LibraryFiles : public PartFiles {
public:
    /// `library`: the library's top folder as UTF-8 text; empty for none.
    explicit LibraryFiles(const std::string& library);

    bool locate(const std::string& referencing_path, bool from_library, const std::string& name,
                std::string& path, bool& in_library, std::vector<std::string>& tried) override;
    ReadResult read(const std::string& path, std::size_t max_bytes, const KnownFile& known,
                    std::string& text, std::string& key, int& cause) override;

private:
    /// One entry of a folder, under its name in lower case.
    struct Entry {
        std::string name; ///< as the folder holds it
        bool folder = false;
        bool file = false;
    };
    using FolderIndex = std::unordered_map<std::string, Entry>;

    /// The entries of `folder` ("" the current folder), listed on first use.
    const FolderIndex& index_of(const std::string& folder);
    /// The file `name` (lower case, '/' separated) below `folder`, every
    /// part of it matched whatever its case; empty when there is none.
    std::string find_below(const std::string& folder, const std::string& name);
    /// Whether the file `path` lies below one of the library's folders.
    bool below_library(const std::string& path) const;

    std::vector<std::string> library_folders_;
    std::vector<std::string> canonical_folders_; ///< the same, as absolute paths
    std::unordered_map<std::string, FolderIndex> indexes_;
};

/// Reads the file `path` whole through the platform's line file reading, so
/// that a read error or a file that ends before the size it had when opened
/// is a failure. `key` becomes the file's identity (device and inode), the
/// same for every name of one file; when `known` says the file was read
/// before, the read stops there (ReadResult::known). A file larger than
/// `max_bytes` is not read past that (ReadResult::too_large); a failure
/// leaves its cause (see failure_cause) in `cause`.
ReadResult read_file_text(const std::string& path, std::size_t max_bytes, const KnownFile& known,
                          std::string& text, std::string& key, int& cause);

/// Reads `in` to its end into `text`, but no more than `max_bytes` + 1
/// bytes; false when reading failed.
bool read_stream(std::istream& in, std::string& text, std::size_t max_bytes);

} // namespace spanrel
