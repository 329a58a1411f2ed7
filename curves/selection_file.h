// The line file a selection makes: its path, lined up with another
// selection's when asked, and the text spanrel reads.
#pragma once

#include <string>
#include <vector>

#include "curves/selection.h"

namespace spanrel {

/// What writing a selection gave.
struct WrittenSelection {
    bool ok = true;
    std::vector<std::string> problems; ///< on failure: what is wrong, one line each
    CurvePath path;                    ///< the edges as written
    std::string text;                  ///< the line file, CR LF ended
};

/// The line file of `pieces` of `index` (FILE shown as `shown`). With
/// `align_to` not empty, a closed path is lined up with that selection's
/// path (align_loop) and the comment says so: "0 curve 3.1 of part.dat,
/// lined up with 2, by spanrel-curves".
WrittenSelection written_selection(const CurveIndex& index,
                                   const std::vector<SelectionPiece>& pieces,
                                   const std::vector<SelectionPiece>& align_to,
                                   const std::string& shown);

/// The pieces as typed, joined by "+": "3.1+@12".
std::string selection_text(const std::vector<SelectionPiece>& pieces);

} // namespace spanrel
