/*
 * Gathers the triangles and quads of a part while it is being inlined, and works out which side of
 * each is the front. A stack holds the BFC state of each open file: comments change the top frame
 * and facets read it. A reference line prepares the frame of the file it names, enter() pushes
 * that frame and leave() pops it, so line() must see the reference before enter() is called.
 */
#include "curves/part_facets.h"

#include <cmath>
#include <utility>

#include "text/decimal_scan.h"
#include "text/line_fields.h"

namespace spanrel {

namespace {

// The number must fill the whole word and be finite. `value` may be overwritten even when this
// returns false, so use it only on true.
bool read_number(std::string_view word, double& value) {
    const DecimalScan scan = scan_decimal(word);
    if (scan.status != DecimalStatus::ok && scan.status != DecimalStatus::underflow) {
        return false;
    }
    value = scan.value;
    return scan.length == word.size() && std::isfinite(value);
}

// Only the sign matters to the caller: a matrix that mirrors, such as one with diagonal -1, 1, 1,
// gives a negative value.
double determinant(const Placement& placement) {
    const auto& m = placement.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

} // namespace

PartFacetCollector::PartFacetCollector(PartFacets& result) : result_(result) {
    // The top file gets its frame here, not from enter(), so back() is valid from the first line
    // on and a stack of one means the top file.
    frames_.emplace_back();
}

void PartFacetCollector::line(LineKind kind, std::string_view text, const Placement& placement,
                              int top_line) {
    Frame& frame = frames_.back();
    switch (kind) {
    case LineKind::comment:
        statement(text);
        break;
    case LineKind::reference:
        entering_ = Frame{};
        // One file that is uncertified or not clipping makes everything below it unknown, whatever
        // the sub-files declare themselves.
        entering_.known_above = frame.known_above && frame.certified && frame.clip;
        // Two inversions cancel: inside an inverted file, a reference after INVERTNEXT is the
        // right way round again.
        entering_.inverted = frame.inverted != frame.invert_next;
        frame.invert_next = false;
        break;
    case LineKind::other:
        facet(text, placement, top_line);
        frame.invert_next = false;
        break;
    case LineKind::edge:
        frame.invert_next = false;
        break;
    default:
        break;
    }
    // Refreshed after each line of the top file, so the values left at the end are those after its
    // last line.
    if (frames_.size() == 1) {
        result_.top_certified = frames_.front().certified;
        result_.top_ccw_at_end = frames_.front().ccw;
    }
}

void PartFacetCollector::enter() {
    frames_.push_back(entering_);
}

void PartFacetCollector::leave() {
    if (frames_.size() > 1) {
        frames_.pop_back();
    }
}

void PartFacetCollector::statement(std::string_view text) {
    const std::vector<std::string_view> words = line_fields(text);
    if (words.size() < 2 || words[1] != "BFC") {
        return;
    }
    Frame& frame = frames_.back();
    for (std::size_t k = 2; k < words.size(); ++k) {
        const std::string_view word = words[k];
        if (word == "CERTIFY") {
            frame.certified = true;
        } else if (word == "NOCERTIFY") {
            frame.certified = false;
        } else if (word == "CCW") {
            frame.ccw = true;
        } else if (word == "CW") {
            frame.ccw = false;
        } else if (word == "CLIP") {
            frame.clip = true;
        } else if (word == "NOCLIP") {
            frame.clip = false;
        } else if (word == "INVERTNEXT") {
            frame.invert_next = true;
        }
    }
}

void PartFacetCollector::facet(std::string_view text, const Placement& placement, int top_line) {
    const std::vector<std::string_view> words = line_fields(text);
    if (words.empty()) {
        return;
    }
    const std::size_t corners = words[0] == "3" ? 3 : words[0] == "4" ? 4 : 0;
    const bool conditional = words[0] == "5";
    // A type, a colour and three numbers a point: 11 words for a triangle, 14 for a quad and for
    // the four points of a conditional line.
    const std::size_t wanted = conditional ? 14 : 2 + 3 * corners;
    if ((corners == 0 && !conditional) || words.size() != wanted) {
        return;
    }
    double v[12];
    for (std::size_t k = 0; k + 2 < wanted; ++k) {
        if (!read_number(words[k + 2], v[k])) {
            return;
        }
    }
    if (conditional) {
        if (frames_.size() == 1) {
            // Just the two end points are kept, as written; the two control points must still be
            // readable numbers.
            result_.top_conditionals.push_back(
                TopConditional{Point3{v[0], v[1], v[2]}, Point3{v[3], v[4], v[5]}});
        }
        return;
    }
    const Frame& frame = frames_.back();
    PartFacet facet;
    facet.corners = static_cast<int>(corners);
    for (std::size_t c = 0; c < corners; ++c) {
        facet.at[c] = apply_placement(placement, Point3{v[3 * c], v[3 * c + 1], v[3 * c + 2]});
    }
    facet.known = frame.known_above && frame.certified && frame.clip;
    // Written clockwise, turned over by INVERTNEXT or mirrored by the matrix:
    // each reverses which side is the front.
    const bool reversed = !frame.ccw != (frame.inverted != (determinant(placement) < 0.0));
    // Two reversals cancel: clockwise corners under a mirroring matrix give true != (false !=
    // true), which is false, so the order stays.
    if (reversed) {
        for (std::size_t c = 0; c < corners / 2; ++c) {
            // Swapping from both ends turns corners 0 1 2 3 into 3 2 1 0; in a triangle the middle
            // one stays.
            std::swap(facet.at[c], facet.at[corners - 1 - c]);
        }
    }
    facet.source_line = top_line;
    result_.facets.push_back(facet);
}

} // namespace spanrel
