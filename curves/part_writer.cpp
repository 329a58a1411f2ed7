/*
 * Builds the text of a finished part and the notes that go with it. write_part finds the contacts
 * between the strips and the part's facets once, and both the facing and the joins are decided
 * from them. The source's lines pass through two masks indexed by line number from 1: `use` marks
 * the lines wanted, `left_out` the edge lines that smooth joins replace. The text then goes out in
 * a fixed order: header, source lines, strips, joins. One ConditionalsOnce spans the last two, so
 * on a shared segment a strip's conditional line wins over a join's.
 */
#include "curves/part_writer.h"

#include <cstddef>

#include "curves/chain_output.h"
#include "curves/ldraw_lines.h"
#include "curves/part_facing.h"
#include "curves/smooth_joins.h"
#include "curves/strip_contacts.h"
#include "text/decimal_scan.h"
#include "text/general_notation.h"
#include "text/header_text.h"

namespace spanrel {

namespace {

/// Digits of the conditional lines written on joins, as spanrel's surfaces.
constexpr int k_join_digits = 7;

/// Appends `line` as one line: no byte of it can end the line early.
void append_line(std::string& text, std::string_view line) {
    // Callers pass lines without an end; an empty one gives a bare CR LF, which is how the
    // sections are set apart.
    text += single_line(line);
    text += "\r\n";
}

std::string number(double value) {
    // Adding 0.0 turns -0.0 into 0.0 and changes no other value, so a coordinate is not printed as
    // -0.
    return format_general(value + 0.0, k_join_digits);
}

std::string point_text(const Point3& p) {
    return number(p.x) + ' ' + number(p.y) + ' ' + number(p.z);
}

std::string plural(int count, const char* one, const char* many) {
    // Zero takes the plural word: 0 facets, 1 facet, 2 facets.
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

/// The lines of the source the part holds: 1 where a line draws an edge of
/// a chosen chain (or, whole, every line); the references that also draw
/// edges of other chains go to `shared`.
std::vector<char> lines_to_write(const PartInput& input, std::vector<int>& shared) {
    const InlinedEdges& part = *input.part;
    const std::vector<EdgeChain>& chains = *input.chains;
    // One slot more than there are lines, because source lines are numbered from 1. Slot 0 stands
    // for no line, so loops over the mask start at 1.
    std::vector<char> use(part.lines.size() + 1, input.whole ? 1 : 0);
    // When every line is written no line is shared with an unwanted chain, so `shared` stays as it
    // was.
    if (input.whole) {
        return use;
    }
    std::vector<char> is_chosen(chains.size(), 0);
    for (const int n : input.chosen) {
        // Chain 1 is slot 0. The numbers must already lie between 1 and chains.size(), since
        // nothing here checks them.
        is_chosen[static_cast<std::size_t>(n - 1)] = 1;
    }
    // -1 marks an edge of no chain. Such an edge is never chosen, but it still counts as foreign
    // when it sits on a line that is written.
    std::vector<int> chain_of_edge(part.edges.size(), -1);
    for (std::size_t c = 0; c < chains.size(); ++c) {
        for (const ChainStep& step : chains[c].steps) {
            chain_of_edge[static_cast<std::size_t>(step.edge)] = static_cast<int>(c);
        }
        // Edges the chain's steps do not walk belong to it all the same; without them their source
        // lines would be missing from the part.
        for (const int edge : chains[c].unwalked) {
            chain_of_edge[static_cast<std::size_t>(edge)] = static_cast<int>(c);
        }
    }
    const auto chosen_edge = [&](std::size_t e) {
        const int c = chain_of_edge[e];
        return c >= 0 && is_chosen[static_cast<std::size_t>(c)] != 0;
    };
    for (std::size_t e = 0; e < part.edges.size(); ++e) {
        if (chosen_edge(e)) {
            use[static_cast<std::size_t>(part.edges[e].source_line)] = 1;
        }
    }
    std::vector<char> reported(use.size(), 0);
    for (std::size_t e = 0; e < part.edges.size(); ++e) {
        const auto line = static_cast<std::size_t>(part.edges[e].source_line);
        if (use[line] != 0 && !chosen_edge(e) && reported[line] == 0) {
            reported[line] = 1;
            shared.push_back(part.edges[e].source_line);
        }
    }
    return use;
}

/// Lines of the source's header that the part's own header replaces: its
/// title, Name:, Author:, !LDRAW_ORG, !LICENSE, !HISTORY and BFC
/// certification, among the comments and empty lines it begins with.
std::vector<char> replaced_header(const TextLines& lines) {
    // Indexed from 0 like `lines`, one less than the line numbers that `use` and `left_out` are
    // indexed by.
    std::vector<char> replaced(lines.size(), 0);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const ParsedLine parsed = parse_ldraw_line(lines[k]);
        // The header ends at the first line that does something, so a comment further down stays
        // even if it begins with one of the keys.
        if (parsed.kind != LineKind::comment && parsed.kind != LineKind::blank) {
            break;
        }
        std::string_view rest = lines[k];
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        if (rest.empty()) {
            replaced[k] = 1;
            continue;
        }
        // Drops the 0 of the comment and then the space after it, so that the keys match whatever
        // the spacing. A bare 0 leaves `rest` empty, which matches no key and is kept unless it is
        // the first line.
        rest.remove_prefix(1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        // The first line counts as the title unless it looks like a remark, a meta command or
        // another header field. "0 Brick 2 x 4" is replaced, "0 // by hand" is kept, and "0
        // !HISTORY" is left to the keys below.
        bool header = k == 0 && !rest.starts_with("//") && !rest.starts_with("!") &&
                      !rest.starts_with("BFC") && !rest.starts_with("Name:") &&
                      !rest.starts_with("Author:");
        // These match as prefixes, so "BFC CERTIFY" also covers its CW and CCW forms, while a
        // plain "BFC CW" stays in the body.
        for (const std::string_view key : {"Name:", "Author:", "!LDRAW_ORG", "!LICENSE", "!HISTORY",
                                           "BFC CERTIFY", "BFC NOCERTIFY"}) {
            header = header || rest.starts_with(key);
        }
        replaced[k] = header ? 1 : 0;
    }
    return replaced;
}

// `fields` holds three coordinates per corner. Reversing takes whole corners from last to first,
// which turns the winding over and keeps a quad's outline: A B C D becomes D C B A.
std::string strip_line(const std::string& type, const std::string& colour,
                       const std::vector<std::string>& fields, bool reversed) {
    std::string line = type + ' ' + colour;
    const std::size_t corners = fields.size() / 3;
    for (std::size_t k = 0; k < corners; ++k) {
        const std::size_t corner = reversed ? corners - 1 - k : k;
        for (std::size_t c = 0; c < 3; ++c) {
            line += ' ';
            line += fields[3 * corner + c];
        }
    }
    return line;
}

/// `field` as the library writes a number (no sign +, no leading zeros, no
/// trailing zeros in a fraction, no bare point, 0 for -0), or "" when it is
/// no plain decimal number (one with an exponent is left as it is).
std::string library_number(std::string_view field) {
    // Works on the characters and never goes through a double, so no digit is rounded. "-0.500"
    // gives "-0.5", "+.25" gives "0.25", "007." gives "7" and "-0.0" gives "0".
    std::size_t k = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (!field.empty() && (field[0] == '-' || field[0] == '+')) {
        ++k;
    }
    std::size_t whole_start = k;
    while (k < field.size() && is_decimal_digit(field[k])) {
        ++k;
    }
    std::string_view whole = field.substr(whole_start, k - whole_start);
    std::string_view fraction;
    if (k < field.size() && field[k] == '.') {
        const std::size_t fraction_start = ++k;
        while (k < field.size() && is_decimal_digit(field[k])) {
            ++k;
        }
        fraction = field.substr(fraction_start, k - fraction_start);
    }
    // A character left over means an exponent or no number at all, and "-" or "." has no digits.
    // This must be tested before the zeros are stripped, because afterwards "0" would look empty
    // too.
    if (k != field.size() || (whole.empty() && fraction.empty())) {
        return "";
    }
    while (!whole.empty() && whole.front() == '0') {
        whole.remove_prefix(1);
    }
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    std::string number = whole.empty() ? std::string("0") : std::string(whole);
    if (!fraction.empty()) {
        number += '.';
        number += fraction;
    }
    // The sign returns only when something other than zero is left, so "-0.00" does not become
    // "-0".
    return negative && number != "0" ? '-' + number : number;
}

/// `line` (a line of the source) with the numbers of its coordinates and
/// matrix written as the library writes them; `count` counts those changed.
std::string library_numbers(std::string_view line, int& count) {
    std::size_t pos = 0;
    // Hands back the next field and puts its position in `start`, so the caller can copy the text
    // between fields untouched. Past the end of the line the field is empty.
    const auto next_field = [&line, &pos](std::size_t& start) {
        while (pos < line.size() && is_c_space(line[pos])) {
            ++pos;
        }
        start = pos;
        while (pos < line.size() && !is_c_space(line[pos])) {
            ++pos;
        }
        return line.substr(start, pos - start);
    };
    std::size_t start = 0;
    const std::string_view type = next_field(start);
    // How many numbers follow the colour: a position and a 3 by 3 matrix for type 1, two, three or
    // four points for types 2, 3 and 4, two ends and two controls for type 5.
    const int numbers = type == "1"                  ? 12
                        : type == "2"                ? 6
                        : type == "3"                ? 9
                        : type == "4" || type == "5" ? 12
                                                     : 0;
    if (numbers == 0) {
        return std::string(line);
    }
    // Read only to step over it: a colour is no coordinate and must keep its spelling.
    next_field(start); // the colour
    std::string out;
    std::size_t copied = 0;
    for (int k = 0; k < numbers; ++k) {
        const std::string_view field = next_field(start);
        const std::string number = library_number(field);
        // An empty result covers exponents, fields that are no number and fields a short line
        // lacks; they are copied as they stand.
        if (number.empty() || number == field) {
            continue;
        }
        // Copies all since the last change as it was, then the new number. In "2 24 1.0 0 0 2 0 0"
        // the field 1.0 starts at 5, so "2 24 " and "1" are written and copying goes on from 8.
        out += line.substr(copied, start - copied);
        out += number;
        copied = start + field.size();
        ++count;
    }
    // The tail holds whatever follows the last changed number, such as the file name of a
    // reference.
    out += line.substr(copied);
    return out;
}

// Gives "" when nothing was tidied, which write_part takes as no note. Otherwise the parts are
// joined by commas, as in "2 facets without area left out, 1 -0 written as 0".
std::string tidy_note(const Strip& strip) {
    std::vector<std::string> parts;
    if (strip.without_area > 0) {
        parts.push_back(plural(strip.without_area, "facet", "facets") + " without area left out");
    }
    if (strip.quads_as_triangles > 0) {
        parts.push_back(plural(strip.quads_as_triangles, "quad", "quads") +
                        " with a straight corner written as " +
                        (strip.quads_as_triangles == 1 ? "a triangle" : "triangles"));
    }
    if (strip.repeated > 0) {
        parts.push_back(plural(strip.repeated, "repeated line", "repeated lines") + " left out");
    }
    if (strip.unusable > 0) {
        parts.push_back(plural(strip.unusable, "conditional line", "conditional lines") +
                        " with identical ends or controls left out");
    }
    if (strip.minus_zero > 0) {
        parts.push_back(plural(strip.minus_zero, "-0", "-0s") + " written as 0");
    }
    std::string note;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        note += (k == 0 ? "" : ", ") + parts[k];
    }
    return note.empty() ? note : printable(strip.name) + " tidied: " + note;
}

std::string facing_note(const Strip& strip, const StripFacing& facing, bool flip) {
    const std::string name = printable(strip.name);
    // With 5 edges that agree and 1 that does not this reads "5 of 6 shared edges".
    const std::string shared = std::to_string(facing.agree) + " of " +
                               std::to_string(facing.agree + facing.disagree) + " shared edges";
    std::string note;
    switch (facing.reason) {
    case FacingReason::neighbours:
        note = name + " faces as the part's facets beside it (" + shared + ")";
        break;
    case FacingReason::strips:
        note = name + " faces as the strips beside it (" + shared + ")";
        break;
    case FacingReason::tied:
        note = "note: " + name + "'s shared edges ask as often for one side as for the other";
        break;
    case FacingReason::untouched:
        note = "note: no facet of known winding (BFC CERTIFY) shares an edge of " + name;
        break;
    }
    // A flip undoes a reversal, so the two flags cancel out when both are set. write_part works
    // out the corner order with the same expression; change both together, or the note will
    // contradict the facets.
    const bool reversed = facing.reversed != flip;
    if (flip) {
        note += "; --flip turns it over";
    }
    return note + (reversed ? ": corners reversed" : ": corners as spanrel wrote them");
}

/// The smooth joins that no line of the part draws as an edge: plain edge
/// lines on them are left out (marked in `left_out`), references that draw
/// them are kept whole and so are their joins' edges.
std::vector<JoinLine> joins_to_write(const PartInput& input, const StripJoins& joins,
                                     const std::vector<char>& use, std::vector<char>& left_out,
                                     PartWritten& written) {
    const InlinedEdges& part = *input.part;
    SegmentGrid smooth;
    for (std::size_t k = 0; k < joins.smooth.size(); ++k) {
        // Stores each join's index under its segment, so that a lookup by segment leads back to
        // its slot in `drawn`.
        smooth.add(static_cast<int>(k), joins.smooth[k].a, joins.smooth[k].b);
    }
    std::vector<char> drawn(joins.smooth.size(), 0);
    int plain = 0;
    for (std::size_t line = 1; line < use.size(); ++line) {
        if (use[line] == 0) {
            continue;
        }
        const ParsedLine parsed = parse_ldraw_line(part.lines[line - 1]);
        // A plain edge line would show the smooth join as a hard edge at all times. It is left
        // out, and the join stays undrawn in `drawn` so that a conditional line takes its place.
        if (parsed.kind == LineKind::edge && !smooth.find(parsed.a, parsed.b).empty()) {
            left_out[line] = 1;
            ++plain;
        }
    }
    std::vector<int> kept_lines;
    for (const SourceEdge& edge : part.edges) {
        const auto line = static_cast<std::size_t>(edge.source_line);
        // Only edges that come out of references matter here, since plain edge lines were settled
        // above. One edge cannot be taken out of a reference, so its join gives up the conditional
        // line instead.
        if (use[line] == 0 || parse_ldraw_line(part.lines[line - 1]).kind != LineKind::reference) {
            continue;
        }
        for (const int k : smooth.find(edge.a, edge.b)) {
            drawn[static_cast<std::size_t>(k)] = 1;
            // Looks at the last entry only, so a reference whose edges come one after another is
            // named once.
            if (kept_lines.empty() || kept_lines.back() != edge.source_line) {
                kept_lines.push_back(edge.source_line);
            }
        }
    }
    std::vector<JoinLine> lines;
    for (std::size_t k = 0; k < joins.smooth.size(); ++k) {
        if (drawn[k] == 0) {
            lines.push_back(joins.smooth[k]);
        }
    }
    std::string note;
    if (!joins.smooth.empty()) {
        // Reads like "12 smooth (10 conditional lines, 4 edge lines left out)". The first number
        // in the brackets counts the joins returned here; write_part may still drop some on
        // segments already taken, and says so in a note of its own.
        note = std::to_string(joins.smooth.size()) + " smooth (" +
               plural(static_cast<int>(lines.size()), "conditional line", "conditional lines") +
               ", " + plural(plain, "edge line", "edge lines") + " left out)";
    }
    if (!joins.hard.empty()) {
        note +=
            (note.empty() ? "" : ", ") + std::to_string(joins.hard.size()) + " hard (edges kept)";
    }
    if (!note.empty()) {
        written.notes.push_back("joins: " + note);
    }
    for (const int line : kept_lines) {
        written.notes.push_back("note: " + printable(input.source) + " line " +
                                std::to_string(line) +
                                " is a reference that draws smooth joins as edges: kept whole, "
                                "and those joins keep its edges");
    }
    return lines;
}

/// The conditional lines of the strips and the joins, each segment once.
class ConditionalsOnce {
public:
    explicit ConditionalsOnce(const PartFacets& facets) {
        // The source's conditional lines take their segments first, so no strip or join puts
        // another one there.
        for (const TopConditional& line : facets.top_conditionals) {
            take(line.a, line.b);
        }
    }
    /// False when a conditional line on a b was written already.
    bool take(const Point3& a, const Point3& b) {
        if (!grid_.find(a, b).empty()) {
            ++repeats_;
            return false;
        }
        // The number stored is of no use here; only whether the segment is present matters.
        grid_.add(0, a, b);
        return true;
    }
    int repeats() const {
        return repeats_;
    }

private:
    SegmentGrid grid_;
    int repeats_ = 0;
};

} // namespace

// The three pointers in `input` must all be set, `chains` even in whole mode, because
// lines_to_write reads it before it looks at `whole`.
PartWritten write_part(const PartInput& input) {
    PartWritten written;
    const InlinedEdges& part = *input.part;
    const PartFacets& facets = *input.facets;
    const std::vector<EdgeContact> contacts = find_contacts(input.strips, facets.facets);
    // Entry s belongs to input.strips[s]; the notes here and the corner order below both rely on
    // that.
    const std::vector<StripFacing> facing = choose_facing(input.strips, facets.facets, contacts);
    const StripJoins joins = find_joins(input.strips, facets.facets, contacts);

    for (std::size_t s = 0; s < input.strips.size(); ++s) {
        const std::string tidy = tidy_note(input.strips[s]);
        if (!tidy.empty()) {
            written.notes.push_back(tidy);
        }
        written.notes.push_back(facing_note(input.strips[s], facing[s], input.flip));
    }
    const std::vector<char> use = lines_to_write(input, written.shared_lines);
    // Must be as long as `use`, since joins_to_write marks it with the same line numbers.
    std::vector<char> left_out(use.size(), 0);
    const std::vector<JoinLine> join_lines = joins_to_write(input, joins, use, left_out, written);

    std::string& text = written.text;
    std::vector<std::string> header = header_lines(input.header);
    const bool uncertified = input.whole && !facets.top_certified;
    if (uncertified) {
        // The last line of header_lines is the BFC one, so back() is the line to change; a line
        // added after it there would break this. Facets of unknown winding must not be declared
        // counterclockwise.
        header.back() = "0 BFC NOCERTIFY";
        written.notes.push_back("note: " + printable(input.source) +
                                " is not BFC certified: the part is written with BFC NOCERTIFY; "
                                "certify its own facets, then write it again");
    }
    for (const std::string& line : header) {
        append_line(text, line);
    }
    append_line(text, "");
    int renumbered = 0;
    if (input.whole) {
        const std::vector<char> replaced = replaced_header(part.lines);
        bool cw_start = false;
        for (std::size_t k = 0; k < part.lines.size(); ++k) {
            // The source's own certification goes with its header and the new one says CCW, so a
            // clockwise source needs its winding stated again before its lines. The search does
            // not hit "BFC CERTIFY CCW", where a second C stands in place of the W.
            cw_start = cw_start || (replaced[k] != 0 &&
                                    part.lines[k].find("BFC CERTIFY CW") != std::string::npos);
        }
        if (cw_start) {
            append_line(text, "0 BFC CW");
        }
        for (std::size_t line = 1; line < use.size(); ++line) {
            if (replaced[line - 1] == 0 && left_out[line] == 0) {
                append_line(text, library_numbers(part.lines[line - 1], renumbered));
            }
        }
        // The strips that follow are written counterclockwise; if the source ends clockwise, its
        // last setting would turn them over.
        if (!facets.top_ccw_at_end) {
            append_line(text, "0 BFC CCW");
        }
    } else {
        append_line(text,
                    "0 // Edges: " + chosen_text(input.chosen) + " of " + printable(input.source));
        SegmentGrid edges_written;
        int repeated_edges = 0;
        for (std::size_t line = 1; line < use.size(); ++line) {
            if (use[line] == 0 || left_out[line] != 0) {
                continue;
            }
            const ParsedLine parsed = parse_ldraw_line(part.lines[line - 1]);
            if (parsed.kind == LineKind::edge) {
                // Only plain edge lines are compared. The first line on a segment is written and
                // later ones are counted; references always go out whole.
                if (!edges_written.find(parsed.a, parsed.b).empty()) {
                    ++repeated_edges;
                    continue;
                }
                edges_written.add(0, parsed.a, parsed.b);
            }
            append_line(text, library_numbers(part.lines[line - 1], renumbered));
        }
        if (repeated_edges > 0) {
            written.notes.push_back(plural(repeated_edges, "edge line", "edge lines") +
                                    " drawn twice in " + printable(input.source) + " written once");
        }
    }

    if (renumbered > 0) {
        written.notes.push_back(plural(renumbered, "number", "numbers") + " in the lines of " +
                                printable(input.source) +
                                " written as the library writes them (-0 as 0, no "
                                "trailing zeros)");
    }
    // Made before both loops and used by both, so its count of repeats is complete only after the
    // joins.
    ConditionalsOnce once(facets);
    for (std::size_t s = 0; s < input.strips.size(); ++s) {
        const Strip& strip = input.strips[s];
        // The same test as in facing_note, so the corners written are those the note describes.
        const bool reversed = facing[s].reversed != input.flip;
        append_line(text, "");
        append_line(text, "0 // Surface: " + printable(strip.name) +
                              (reversed ? ", corners reversed" : ""));
        for (const StripFacet& facet : strip.facets) {
            append_line(text, strip_line(facet.corners == 3 ? "3" : "4", facet.colour, facet.fields,
                                         reversed));
        }
        for (const StripConditional& line : strip.conditionals) {
            // The ends as numbers serve only to find the segment; the line itself is written from
            // its text fields.
            if (once.take(line.at[0], line.at[1])) {
                // Never reversed: the last two points are the controls, and turning the order
                // round would swap them with the ends.
                append_line(text, strip_line("5", line.colour, line.fields, false));
            }
        }
    }
    bool heading = false;
    for (const JoinLine& line : join_lines) {
        if (!once.take(line.a, line.b)) {
            continue;
        }
        // Written with the first join that passes, so no heading stands over an empty section.
        if (!heading) {
            append_line(text, "");
            append_line(text, "0 // Smooth joins");
            heading = true;
        }
        // Colour 24 is LDraw's edge colour. The order is fixed by line type 5: both ends, then
        // both controls.
        append_line(text, "5 24 " + point_text(line.a) + ' ' + point_text(line.b) + ' ' +
                              point_text(line.control1) + ' ' + point_text(line.control2));
    }
    if (once.repeats() > 0) {
        written.notes.push_back(plural(once.repeats(), "conditional line", "conditional lines") +
                                " on a segment that has one already left out");
    }
    // A lone 0 is an empty comment, so the last line draws nothing.
    append_line(text, "0");
    return written;
}

} // namespace spanrel
