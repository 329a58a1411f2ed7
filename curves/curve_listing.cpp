/*
 * Writes a CurveIndex as a text listing or as JSON, with suggested pairs after it when they are
 * given. Both forms take the description of the chains from chain_output and add curves only for a
 * chain that is not one curve as a whole. The text form puts the curve lines in after each chain's
 * line, while the JSON form builds one string per chain and one for the end and hands them to
 * chain_list_json. Chains and curves are read by the same index from index.chains and
 * index.curves, and are numbered from 1 as chain.curve.
 */
#include "curves/curve_listing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "curves/chain_output.h"
#include "text/general_notation.h"
#include "text/json_text.h"

namespace spanrel {

namespace {

// Adding 0.0 turns -0.0 into 0.0 and leaves other values alone, so no "-0" is written.
std::string number(double value, int digits) {
    return format_general(value + 0.0, digits);
}

// JSON has no way to write infinity or NaN, so null stands in for them.
std::string json_number(double value) {
    return std::isfinite(value) ? number(value, k_curve_digits) : std::string("null");
}

std::string json_point(const Point3& p) {
    return '[' + json_number(p.x) + ", " + json_number(p.y) + ", " + json_number(p.z) + ']';
}

/// The lines of the file that draw `curve`, in increasing order, once each,
/// into `lines`.
void lines_of(const ChainCurve& curve, const std::vector<SourceEdge>& edges,
              std::vector<int>& lines) {
    // Clearing keeps the capacity, so a caller that passes the same vector for many curves saves
    // allocations.
    lines.clear();
    for (const ChainStep& step : curve.steps) {
        const int line = edges[static_cast<std::size_t>(step.edge)].source_line;
        // A curve mostly comes from one line (a primitive's reference) or
        // from lines in a row.
        if (lines.empty() || lines.back() != line) {
            lines.push_back(line);
        }
    }
    if (!std::is_sorted(lines.begin(), lines.end())) {
        std::sort(lines.begin(), lines.end());
    }
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

std::vector<int> lines_of(const ChainCurve& curve, const std::vector<SourceEdge>& edges) {
    std::vector<int> lines;
    lines_of(curve, edges, lines);
    return lines;
}

/// Appends "line 12", "lines 40-51", "lines 3, 7-9".
void append_ranges(std::string& text, const std::vector<int>& lines) {
    // The lines must be in increasing order without repeats, as lines_of leaves them; a repeat
    // would break a range in two.
    text += lines.size() == 1 ? "line " : "lines ";
    for (std::size_t k = 0; k < lines.size();) {
        std::size_t end = k;
        // For 3, 7, 8, 9 the first turn finds no neighbour and writes "3"; the second moves end
        // from 7 to 9 and writes ", 7-9".
        while (end + 1 < lines.size() && lines[end + 1] == lines[end] + 1) {
            ++end;
        }
        if (k > 0) {
            text += ", ";
        }
        text += std::to_string(lines[k]);
        if (end > k) {
            text += '-';
            text += std::to_string(lines[end]);
        }
        k = end + 1;
    }
}

/// Appends the listing's line of curve `k` of chain `chain`; `lines` is
/// room for the lines that draw it.
void append_curve_line(std::string& text, const CurveIndex& index, std::size_t chain, std::size_t k,
                       const std::string& shown, std::vector<int>& lines) {
    const ChainCurve& curve = index.curves[chain][k];
    const std::vector<SourceEdge>& edges = index.part.edges;
    const std::size_t count = curve.steps.size();
    // Curve 1 of chain 2 starts as "  2.1: 3 lines, closed, from". That count is of steps, while
    // the lines named after the length are lines of the file; one line of the file can supply
    // several steps.
    text += "  ";
    append_count(text, chain + 1);
    text += '.';
    append_count(text, k + 1);
    text += ": ";
    append_count(text, count);
    text += count == 1 ? " line, " : " lines, ";
    text += curve.closed ? "closed" : "open";
    text += ", from ";
    append_point(text, steps_first_point(curve.steps, edges), k_file_digits);
    text += " to ";
    append_point(text, steps_last_point(curve.steps, edges), k_file_digits);
    text += ", length ";
    append_number(text, curve.length, k_file_digits);
    text += ", ";
    lines_of(curve, edges, lines);
    append_ranges(text, lines);
    text += " of ";
    text += shown;
    text += '\n';
}

std::string options_text(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        // The space goes before each word, so the result can follow "spanrel" or "with" directly,
        // and an empty list adds nothing.
        text += ' ' + word;
    }
    return text;
}

std::string json_strings(const std::vector<std::string>& words) {
    std::string text = "[";
    for (std::size_t k = 0; k < words.size(); ++k) {
        text += (k > 0 ? ", " : "") + json_string(words[k]);
    }
    return text + ']';
}

std::string curve_json(const CurveIndex& index, std::size_t chain, std::size_t k) {
    const ChainCurve& curve = index.curves[chain][k];
    const std::vector<SourceEdge>& edges = index.part.edges;
    // The number is written as a string because 2.1 and 2.10 are different curves but the same
    // JSON number.
    std::string text = "{\"number\": \"" + std::to_string(chain + 1) + '.' + std::to_string(k + 1) +
                       "\", \"lines\": " + std::to_string(curve.steps.size()) + ", \"shape\": \"" +
                       (curve.closed ? "closed" : "open") +
                       "\", \"first\": " + json_point(steps_first_point(curve.steps, edges)) +
                       ", \"last\": " + json_point(steps_last_point(curve.steps, edges)) +
                       ", \"length\": " + json_number(curve.length) + ", \"source_lines\": [";
    const std::vector<int> lines = lines_of(curve, edges);
    for (std::size_t s = 0; s < lines.size(); ++s) {
        text += (s > 0 ? ", " : "") + std::to_string(lines[s]);
    }
    text += "], \"edges\": [";
    for (std::size_t s = 0; s < curve.steps.size(); ++s) {
        const ChainStep& step = curve.steps[s];
        const SourceEdge& edge = edges[static_cast<std::size_t>(step.edge)];
        // A reversed step runs along its edge from b to a. Swapping the ends here lists the edges
        // in the direction of the curve, in line with first and last.
        const Point3& from = step.reversed ? edge.b : edge.a;
        const Point3& to = step.reversed ? edge.a : edge.b;
        const std::string a = json_point(from);
        const std::string b = json_point(to);
        // Joins two points into one array of six numbers: "[1, 2, 3]" loses its last character and
        // "[4, 5, 6]" its first, which gives "[1, 2, 3, 4, 5, 6]".
        text += (s > 0 ? ", " : "") + a.substr(0, a.size() - 1) + ", " + b.substr(1);
    }
    return text + "]}";
}

} // namespace

std::string curve_list(const CurveIndex& index, const std::string& shown,
                       const std::vector<PairSuggestion>* pairs) {
    const std::string chains = chain_list(index.part, index.chains);
    std::string text;
    std::vector<int> lines;
    std::size_t chain = 0;
    std::size_t start = 0;
    // Each line of the chain list is taken to be one chain, in the order of index.chains, because
    // the number of lines passed is the index of the chain. The list must therefore have exactly
    // one line per chain, each ended by a line feed.
    while (start < chains.size()) {
        const std::size_t end = chains.find('\n', start);
        text.append(chains, start, end + 1 - start);
        start = end + 1;
        // A chain that is one curve is already described by its own line, so nothing is added for
        // it.
        if (!chain_is_one_curve(index.chains[chain], index.curves[chain])) {
            for (std::size_t k = 0; k < index.curves[chain].size(); ++k) {
                append_curve_line(text, index, chain, k, shown, lines);
            }
        }
        ++chain;
    }
    if (index.duplicates > 0) {
        text += std::to_string(index.duplicates) +
                (index.duplicates == 1 ? " duplicate edge" : " duplicate edges") +
                " dropped (each drawn again over another edge line)\n";
    }
    // A null pointer leaves the section out; an empty vector gets a sentence saying that there are
    // no pairs.
    if (pairs != nullptr) {
        text += pairs->empty() ? "No pairs of curves that bound a strip\n" : "Pairs, best first:\n";
        for (std::size_t k = 0; k < pairs->size(); ++k) {
            const PairSuggestion& pair = (*pairs)[k];
            // The options in brackets belong to line2 alone and are left out when there are none;
            // those after spanrel belong to the pair.
            text += "  " + std::to_string(k + 1) + ": " + pair.line1 + " and " + pair.line2 +
                    (pair.curves_options.empty() ? std::string()
                                                 : " (" + pair.line2 + " written with" +
                                                       options_text(pair.curves_options) + ")") +
                    ", spanrel" + options_text(pair.options) + ": " + std::to_string(pair.facets) +
                    " facets, score " + number(pair.score, 4) + "\n";
        }
    }
    return text;
}

std::string curve_list_json(const CurveIndex& index, const std::vector<PairSuggestion>* pairs) {
    std::vector<std::string> fields;
    fields.reserve(index.chains.size());
    for (std::size_t chain = 0; chain < index.chains.size(); ++chain) {
        // Starts with a comma because it continues an object that already has members.
        std::string text = ",\n \"curves\": [";
        if (!chain_is_one_curve(index.chains[chain], index.curves[chain])) {
            for (std::size_t k = 0; k < index.curves[chain].size(); ++k) {
                text += (k > 0 ? ",\n  " : "\n  ") + curve_json(index, chain, k);
            }
        }
        // Every chain gets an entry, so fields stays in step with index.chains; a chain that is
        // one curve gets an empty array.
        fields.push_back(text + ']');
    }
    // Also begins with a comma, to follow other members. Unlike the text listing, the JSON gives
    // the number of duplicates even when it is 0.
    std::string top = ",\n\"duplicates\": " + std::to_string(index.duplicates);
    if (pairs != nullptr) {
        top += ",\n\"pairs\": [";
        for (std::size_t k = 0; k < pairs->size(); ++k) {
            const PairSuggestion& pair = (*pairs)[k];
            // The std::string is needed here: without it both sides of the plus would be character
            // pointers, which cannot be added.
            top += (k > 0 ? ",\n" : "\n") + std::string("{\"line1\": ") + json_string(pair.line1) +
                   ", \"line2\": " + json_string(pair.line2) +
                   ", \"options\": " + json_strings(pair.options) +
                   ", \"curves_options\": " + json_strings(pair.curves_options) +
                   ", \"facets\": " + std::to_string(pair.facets) +
                   ", \"score\": " + json_number(pair.score) + '}';
        }
        // An empty list closes on the same line as "[]"; otherwise the bracket gets a line of its
        // own after the last pair.
        top += pairs->empty() ? "]" : "\n]";
    }
    return chain_list_json(index.part, index.chains, fields, top);
}

} // namespace spanrel
