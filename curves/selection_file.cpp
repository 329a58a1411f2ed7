/*
 * Turns a parsed selection into line-file text in one pass: select_path joins the pieces,
 * align_loop refits the result to a second selection when there is one, and path_line_file writes
 * it out. If either selection is not one path, the work ends with that selection's problems and no
 * text.
 */
#include "curves/selection_file.h"

#include "curves/loop_align.h"

namespace spanrel {

std::string selection_text(const std::vector<SelectionPiece>& pieces) {
    std::string text;
    for (const SelectionPiece& piece : pieces) {
        text += (text.empty() ? "" : "+") + piece.text;
    }
    return text;
}

WrittenSelection written_selection(const CurveIndex& index,
                                   const std::vector<SelectionPiece>& pieces,
                                   const std::vector<SelectionPiece>& align_to,
                                   const std::string& shown) {
    WrittenSelection written;
    SelectedPath selected = select_path(index, pieces, shown);
    std::string source = shown;
    if (selected.ok && !align_to.empty()) {
        const SelectedPath guide = select_path(index, align_to, shown);
        if (!guide.ok) {
            written.ok = false;
            written.problems = guide.problems;
            return written;
        }
        selected.path = align_loop(selected.path, guide.path);
        source += ", lined up with " + selection_text(align_to);
    }
    if (!selected.ok) {
        written.ok = false;
        written.problems = selected.problems;
        return written;
    }
    // Moved before the text is made, so the text has to be built from written.path; selected.path
    // can no longer be relied on.
    written.path = std::move(selected.path);
    written.text = path_line_file(written.path, index.part.colours, pieces_text(pieces), source);
    return written;
}

} // namespace spanrel
