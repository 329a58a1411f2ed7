/*
 * Turns a word such as 3+5.2+@17 into one directed path of edges and writes that path as edge
 * lines. index_curves prepares the chains and their curves once. parse_selection checks only the
 * syntax; whether a chain, curve or line exists is found out in piece_path, which looks up one
 * piece. select_path calls it for each piece, then turns the pieces where needed and joins them
 * end to end. Failures are returned as problems in SelectedPath.
 */
#include "curves/selection.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "curves/chain_output.h"
#include "curves/edge_duplicates.h"
#include "curves/end_grid.h"
#include "text/decimal_scan.h"
#include "text/general_notation.h"
#include "text/header_text.h"

namespace spanrel {

namespace {

/// A number from 1 with at most 9 digits and no leading zero.
bool read_count(const std::string& text, int& value) {
    // Nine digits at most keep the value within a 32-bit int, so std::stoi cannot overflow. "",
    // "0", "07" and "+3" are refused, and `value` is then left alone.
    bool digits = !text.empty() && text.size() <= 9 && text[0] != '0';
    for (const char c : text) {
        digits = digits && is_decimal_digit(c);
    }
    if (digits) {
        value = std::stoi(text);
    }
    return digits;
}

std::string point_text(const Point3& p) {
    // Adding 0.0 makes -0 print as 0.
    return format_general(p.x + 0.0, k_file_digits) + ' ' +
           format_general(p.y + 0.0, k_file_digits) + ' ' +
           format_general(p.z + 0.0, k_file_digits);
}

std::string coordinate(double value) {
    return format_general(value + 0.0, k_curve_digits);
}

// `edges` must be the very list the steps were found in, as they refer to edges by index. A
// reversed step swaps its ends, so that each edge leads on to the next.
CurvePath steps_path(const std::vector<ChainStep>& steps, const std::vector<SourceEdge>& edges) {
    CurvePath path;
    path.reserve(steps.size());
    for (const ChainStep& step : steps) {
        const SourceEdge& edge = edges[static_cast<std::size_t>(step.edge)];
        path.push_back(step.reversed ? DirectedEdge{edge.b, edge.a, edge.colour, edge.source_line}
                                     : DirectedEdge{edge.a, edge.b, edge.colour, edge.source_line});
    }
    return path;
}

/// The edges line `line` draws, linked as a chain of their own.
SelectedPath line_path(const CurveIndex& index, int line, const std::string& shown) {
    SelectedPath result;
    std::vector<SourceEdge> own;
    for (const SourceEdge& edge : index.drawn_edges()) {
        if (edge.source_line == line) {
            own.push_back(edge);
        }
    }
    // Works on this line's own copy. An edge drawn twice by the line would otherwise spoil the
    // test for a single path.
    drop_duplicate_edges(own);
    const std::string name = "line " + std::to_string(line) + " of " + shown;
    if (own.empty()) {
        result.ok = false;
        result.problems.push_back(name + " draws no edge");
        return result;
    }
    const std::vector<EdgeChain> chains = find_chains(own);
    // Passes only one chain that is one path with no edge left out. Two separate circles give "2
    // chains"; a single chain that fails is reported as branched.
    if (chains.size() != 1 || chains[0].paths != 1 || chains[0].left_out != 0) {
        result.ok = false;
        result.problems.push_back(name + " draws " + std::to_string(own.size()) +
                                  " edges that are not one path (" + std::to_string(chains.size()) +
                                  (chains.size() == 1 ? " branched chain)" : " chains)"));
        return result;
    }
    result.path = steps_path(chains[0].steps, own);
    return result;
}

// Tries both directions of both paths, neither of which may be empty. With a running from x = 0 to
// 10 and b from 0 to -5, the distances are 10, 15, 0 and 5, so a is turned and b is not. On a tie
// the first combination stays, which turns as little as possible.
double nearest_ends(const CurvePath& a, const CurvePath& b, bool& a_turned, bool& b_turned) {
    double best = -1.0;
    for (int ta = 0; ta < 2; ++ta) {
        for (int tb = 0; tb < 2; ++tb) {
            const Point3& end = ta == 0 ? a.back().to : a.front().from;
            const Point3& start = tb == 0 ? b.front().from : b.back().to;
            const double d = manhattan_distance(end, start);
            if (best < 0.0 || d < best) {
                best = d;
                a_turned = ta == 1;
                b_turned = tb == 1;
            }
        }
    }
    return best;
}

} // namespace

CurveIndex index_curves(InlinedEdges part, double corner_degrees) {
    CurveIndex index;
    // One grid of the ends for the duplicates, the chains and the curves,
    // and one search of each end for the duplicates and the links; both
    // made again only when duplicates are dropped.
    std::optional<EndGrid> grid(std::in_place, part.edges);
    LinkedEnds linked = link_ends_of(part.edges, *grid, true);
    index.duplicates = linked.duplicates;
    if (index.duplicates > 0) {
        // Dropping edges shifts the indexes of those after them, so a grid made from the longer
        // list no longer fits.
        grid.reset();
        // Must be copied before the next line drops the duplicates, or the edges as drawn would be
        // lost.
        index.drawn = part.edges;
        drop_marked_edges(part.edges, linked.duplicate);
        linked = LinkedEnds();
    }
    index.part = std::move(part);
    if (!grid) {
        grid.emplace(index.part.edges);
        linked = link_ends_of(index.part.edges, *grid, false);
    }
    index.chains = chains_of_links(index.part.edges, linked);
    // Nothing below reads the links, so their memory is given back before the splitting starts.
    linked = LinkedEnds();
    index.curves.reserve(index.chains.size());
    ChainSplitter splitter(index.part.edges, *grid);
    for (const EdgeChain& chain : index.chains) {
        // Keeps curves[c] in step with chains[c], which piece_path relies on.
        index.curves.push_back(splitter.split(chain, corner_degrees));
    }
    return index;
}

bool parse_selection(const std::string& word, std::vector<SelectionPiece>& pieces) {
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = word.find('+', start);
        const std::string text =
            word.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        SelectionPiece piece;
        piece.text = text;
        const std::size_t dot = text.find('.');
        if (text.starts_with("@")) {
            piece.kind = SelectionPiece::Kind::line;
            if (!read_count(text.substr(1), piece.line)) {
                return false;
            }
        } else if (dot != std::string::npos) {
            piece.kind = SelectionPiece::Kind::curve;
            // Split at the first dot, so "5.2.1" fails because "2.1" is no count.
            if (!read_count(text.substr(0, dot), piece.chain) ||
                !read_count(text.substr(dot + 1), piece.curve)) {
                return false;
            }
        } else if (!read_count(text, piece.chain)) {
            return false;
        }
        pieces.push_back(piece);
        if (plus == std::string::npos) {
            return true;
        }
        // After a final '+' this is the length of the word. substr then gives "", which read_count
        // refuses, so "3+" fails.
        start = plus + 1;
    }
}

SelectedPath piece_path(const CurveIndex& index, const SelectionPiece& piece,
                        const std::string& shown) {
    SelectedPath result;
    if (piece.kind == SelectionPiece::Kind::line) {
        return line_path(index, piece.line, shown);
    }
    const std::size_t chains = index.chains.size();
    // Only the upper bound needs a test, since read_count lets no number below 1 through.
    if (static_cast<std::size_t>(piece.chain) > chains) {
        result.ok = false;
        result.problems.push_back(shown + " has " + std::to_string(chains) +
                                  (chains == 1 ? " chain" : " chains") + "; there is no chain " +
                                  std::to_string(piece.chain));
        return result;
    }
    const std::size_t c = static_cast<std::size_t>(piece.chain - 1);
    if (piece.kind == SelectionPiece::Kind::chain) {
        // Chains and curves index part.edges, the list without duplicates; line_path uses a list
        // of its own.
        result.path = steps_path(index.chains[c].steps, index.part.edges);
        return result;
    }
    const std::size_t curves = index.curves[c].size();
    if (static_cast<std::size_t>(piece.curve) > curves) {
        result.ok = false;
        result.problems.push_back(shown + " chain " + std::to_string(piece.chain) + " has " +
                                  std::to_string(curves) + (curves == 1 ? " curve" : " curves") +
                                  "; there is no curve " + piece.text);
        return result;
    }
    result.path = steps_path(index.curves[c][static_cast<std::size_t>(piece.curve - 1)].steps,
                             index.part.edges);
    return result;
}

SelectedPath select_path(const CurveIndex& index, const std::vector<SelectionPiece>& pieces,
                         const std::string& shown) {
    SelectedPath result;
    std::vector<CurvePath> paths;
    for (const SelectionPiece& piece : pieces) {
        SelectedPath one = piece_path(index, piece, shown);
        if (!one.ok) {
            // Goes on to the next piece, so that one run reports each piece that cannot be found.
            result.ok = false;
            result.problems.insert(result.problems.end(), one.problems.begin(), one.problems.end());
        }
        paths.push_back(std::move(one.path));
    }
    if (!result.ok) {
        return result;
    }
    for (std::size_t k = 0; k < paths.size(); ++k) {
        CurvePath& next = paths[k];
        if (k == 0) {
            // The first piece runs towards the second.
            bool first_turned = false;
            bool second_turned = false;
            if (paths.size() > 1) {
                // Only the direction of the first piece is taken from this. The second is decided
                // again in the loop, from the end the path has really reached.
                nearest_ends(next, paths[1], first_turned, second_turned);
            }
            result.path = first_turned ? reversed_path(next) : next;
            continue;
        }
        const Point3 end = result.path.back().to;
        const double ahead = manhattan_distance(end, next.front().from);
        const double behind = manhattan_distance(end, next.back().to);
        // Equal distances keep the piece's own direction, as for a closed loop that starts and
        // ends at the same point.
        const bool turned = behind < ahead;
        const double gap = turned ? behind : ahead;
        if (!(gap <= k_tolerance)) { // also when a coordinate is not a number
            result.ok = false;
            const Point3 start = turned ? next.back().to : next.front().from;
            result.problems.push_back(shown + ": " + pieces[k - 1].text + " and " + pieces[k].text +
                                      " do not meet: their nearest ends, " + point_text(end) +
                                      " and " + point_text(start) + ", are " +
                                      format_general(gap, k_file_digits) +
                                      " apart (|dx|+|dy|+|dz|; ends meet within 0.1)");
        }
        // The piece is added even after a gap, so that the next pair is still measured and
        // reported.
        const CurvePath piece = turned ? reversed_path(next) : next;
        result.path.insert(result.path.end(), piece.begin(), piece.end());
    }
    return result;
}

std::string pieces_text(const std::vector<SelectionPiece>& pieces) {
    bool one_kind = true;
    for (const SelectionPiece& piece : pieces) {
        one_kind = one_kind && piece.kind == pieces.front().kind;
    }
    const auto word = [](SelectionPiece::Kind kind, bool plural) {
        const char* name = kind == SelectionPiece::Kind::chain   ? "chain"
                           : kind == SelectionPiece::Kind::curve ? "curve"
                                                                 : "line";
        return std::string(name) + (plural ? "s " : " ");
    };
    std::string text;
    if (one_kind) {
        text = word(pieces.front().kind, pieces.size() > 1);
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0) {
            text += k + 1 == pieces.size() ? " and " : ", ";
        }
        if (!one_kind) {
            text += word(pieces[k].kind, false);
        }
        const SelectionPiece& piece = pieces[k];
        // The text of a line piece begins with '@', so its number is printed instead.
        text += piece.kind == SelectionPiece::Kind::line ? std::to_string(piece.line) : piece.text;
    }
    return text;
}

std::string path_line_file(const CurvePath& path, const std::vector<std::string>& colours,
                           const std::string& what, const std::string& source) {
    std::string text =
        "0 " + header_name(what) + " of " + header_name(source) + ", by spanrel-curves\r\n";
    for (const DirectedEdge& edge : path) {
        // An edge's colour is an index into `colours`, which holds the text to write.
        text += "2 " + colours[static_cast<std::size_t>(edge.colour)] + ' ' +
                coordinate(edge.from.x) + ' ' + coordinate(edge.from.y) + ' ' +
                coordinate(edge.from.z) + ' ' + coordinate(edge.to.x) + ' ' +
                coordinate(edge.to.y) + ' ' + coordinate(edge.to.z) + "\r\n";
    }
    return text;
}

} // namespace spanrel
