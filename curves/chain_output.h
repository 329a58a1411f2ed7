// What spanrel-curves writes: the list of chains, chains as a line file, and
// a whole part made of chosen chains and a surface.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "curves/chains.h"
#include "curves/inliner.h"

namespace spanrel {

/// Significant digits of the coordinates written into a line file: enough
/// that a placed primitive's points read back as the numbers a person would
/// type for them.
inline constexpr int k_curve_digits = 12;

/// One line per chain, LF ended: "1: 16 lines, closed, colour 24, from 20 0 0
/// to 20 0 0, length 125.2571". A chain spanrel would walk as several paths
/// says so instead of open or closed.
std::string chain_list(const InlinedEdges& part, const std::vector<EdgeChain>& chains);

/// The same list as JSON, LF ended, for programs such as the page: an object
/// whose "chains" array holds per chain its "number", "lines", "shape"
/// ("open", "closed" or "branched"), "paths", "left_out", "colours" (as
/// written), "first", "last", "length", "source_lines" (the lines of the file
/// that draw it) and "edges", every edge as [x1, y1, z1, x2, y2, z2]: the
/// walked ones in walk order and direction, then those no path reached.
/// Coordinates have k_curve_digits digits; one that is not finite is null.
/// `chain_fields[k]`, where given, is written into chain k's object after
/// its edges, and `top_fields` after the chains array (each beginning ", ").
std::string chain_list_json(const InlinedEdges& part, const std::vector<EdgeChain>& chains,
                            const std::vector<std::string>& chain_fields = {},
                            const std::string& top_fields = "");

/// The line file of chains `chosen` (numbers from 1), CR LF ended: a comment
/// naming `source` and the chains, then each chain's edge lines in walk order
/// and direction, as type-2 lines in their colours.
std::string chain_line_file(const InlinedEdges& part, const std::vector<EdgeChain>& chains,
                            const std::vector<int>& chosen, const std::string& source);

/// The header of a part file. Empty fields are taken from the source file's
/// own header where it has one.
struct PartHeader {
    std::string title;
    std::string name;
    std::string author;
    std::string ldraw_org;
    std::string license;
};

/// What writing a part gave.
struct PartText {
    bool ok = true;
    std::string text;              ///< the part, CR LF ended
    std::string message;           ///< on failure: what is wrong with the surface
    std::vector<int> shared_lines; ///< references that also draw edges of other chains
};

/// A complete part: the header, "0 BFC CERTIFY CCW", the source's own lines
/// that draw chains `chosen` (edge lines and sub-file references as written,
/// in file order), then the facets and conditional lines of `surface` (a
/// surface file of spanrel, shown as `surface_name`), each facet's corners in
/// reverse order when `flip` is set, and a closing "0".
PartText part_file(const InlinedEdges& part, const std::vector<EdgeChain>& chains,
                   const std::vector<int>& chosen, PartHeader header, const std::string& source,
                   std::string_view surface, const std::string& surface_name, bool flip);

} // namespace spanrel
