// Selections: which curve of a part file to write, named by chain (3), by
// curve within a chain (3.1) or by the line of the file that draws it (@12),
// and pieces joined into one path (3.1+3.2, @12+@13).
#pragma once

#include <string>
#include <vector>

#include "curves/chains.h"
#include "curves/curve_path.h"
#include "curves/curve_split.h"
#include "curves/inliner.h"

namespace spanrel {

/// A part file's edges with everything the selections name.
struct CurveIndex {
    InlinedEdges part;             ///< the file, duplicate edges dropped
    std::vector<SourceEdge> drawn; ///< with duplicates: every edge as drawn
    /// Every edge as drawn, duplicates kept: part.edges when none was dropped.
    const std::vector<SourceEdge>& drawn_edges() const {
        return duplicates > 0 ? drawn : part.edges;
    }
    int duplicates = 0;                          ///< edges dropped as duplicates of earlier ones
    std::vector<EdgeChain> chains;               ///< the chains of part.edges
    std::vector<std::vector<ChainCurve>> curves; ///< the curves of each chain
};

/// Drops the duplicate edges of `part`, finds its chains and cuts them into
/// curves at corners sharper than `corner_degrees`.
CurveIndex index_curves(InlinedEdges part, double corner_degrees);

/// One piece of a selection.
struct SelectionPiece {
    enum class Kind { chain, curve, line };
    Kind kind = Kind::chain;
    int chain = 0; ///< from 1, for a chain or a curve
    int curve = 0; ///< from 1, for a curve
    int line = 0;  ///< from 1, for a line of the file
    std::string text;
};

/// Reads `word` ("3", "3.1", "@12", pieces joined by "+") and appends its
/// pieces; false when it is not a selection.
bool parse_selection(const std::string& word, std::vector<SelectionPiece>& pieces);

/// The selection written as one path: each piece's edges in walk order, the
/// pieces one after the other, each turned where that makes it continue the
/// one before. When the pieces are not one path, `ok` is false and
/// `problems` says which pieces are apart and how far, one line each.
struct SelectedPath {
    bool ok = true;
    CurvePath path;
    std::vector<std::string> problems;
};

SelectedPath select_path(const CurveIndex& index, const std::vector<SelectionPiece>& pieces,
                         const std::string& shown);

/// The path of one piece alone, as select_path gives it (a chain as spanrel
/// walks it, a curve as split_chain walks it, a line's edges linked as a
/// chain of their own).
SelectedPath piece_path(const CurveIndex& index, const SelectionPiece& piece,
                        const std::string& shown);

/// "chain 3", "chains 2 and 1", "curve 3.1 and line 12": the pieces named
/// for the comment of a line file.
std::string pieces_text(const std::vector<SelectionPiece>& pieces);

/// A line file, CR LF ended: the comment "0 <what> of <source>, by
/// spanrel-curves", then one type-2 line per edge of `path` in its colour.
std::string path_line_file(const CurvePath& path, const std::vector<std::string>& colours,
                           const std::string& what, const std::string& source);

} // namespace spanrel
