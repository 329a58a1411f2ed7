// The header of a part spanrel-curves writes: fields from the command line,
// else from the source file's own header, made into what the library
// accepts for a new, unofficial file. It never copies the source's identity
// (its Name:, its !LDRAW_ORG) nor its !HISTORY.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace spanrel {

/// The fields of a part's header; empty when not given.
struct PartHeader {
    std::string title;
    std::string name;
    std::string author;
    std::string ldraw_org;
    std::string license;
};

/// The licence line the library asks of new files.
inline constexpr const char* k_default_license = "Licensed under CC BY 4.0 : see CAreadme.txt";

/// The finished header, or why the fields cannot be used.
struct FinishedHeader {
    bool ok = true;
    std::string problem;            ///< on failure: which field and why
    PartHeader header;              ///< every field filled in
    std::vector<std::string> notes; ///< what was replaced or is missing
};

/// Fills `given` (the command line's fields) from `source_lines` (the source
/// file's lines) and `default_name` (the Name: when none is given): the
/// title and the author from the source where not given, !LDRAW_ORG
/// Unofficial_Part where not given, a licence that is not one the library
/// approves replaced by k_default_license. A given field with a control
/// character, a name the library forbids, an !LDRAW_ORG that is no type of
/// the library or no author at all fails; control characters in the
/// source's fields become '?'.
FinishedHeader finish_header(const PartHeader& given,
                             const std::vector<std::string_view>& source_lines,
                             const std::string& default_name);

/// Why `name` cannot be a Name: of the library, or "" when it can: an
/// optional s\, 48\ or 8\ folder, then lower case letters, digits, '_',
/// '-' and '.', at most 25 characters, ending in .dat.
std::string name_problem(const std::string& name);

/// The header's lines, without line ends: title, Name:, Author:,
/// !LDRAW_ORG, !LICENSE, an empty line, BFC CERTIFY CCW.
std::vector<std::string> header_lines(const PartHeader& header);

/// `text` with every control character written as '?'.
std::string printable(const std::string& text);

} // namespace spanrel
