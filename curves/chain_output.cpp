/*
 * Turns chains found among a part's edges into three kinds of text: a readable list, the same list
 * as JSON, and a line file of selected chains. A chain holds indices, not coordinates, so its
 * steps and colours are looked up in the InlinedEdges it was built from, and the two must be
 * passed together. A step's reversed flag decides which end of its edge comes first. Numbers shown
 * to the user count from 1, while the vectors count from 0. The readable list uses k_file_digits,
 * and the other two use k_curve_digits.
 */
#include "curves/chain_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "text/general_notation.h"
#include "text/header_text.h"
#include "text/json_text.h"

namespace spanrel {

namespace {

/// `value` in general notation, -0 written as 0.
std::string number(double value, int digits) {
    // Adding positive zero turns -0.0 into 0.0 and leaves every other value as it was, so no "-0"
    // reaches the output.
    return format_general(value + 0.0, digits);
}

std::string point_text(const Point3& p, int digits) {
    return number(p.x, digits) + ' ' + number(p.y, digits) + ' ' + number(p.z, digits);
}

void append_line(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

/// `value` as a JSON number, or null when it is not finite.
std::string json_number(double value, int digits) {
    // JSON has no notation for infinity or NaN, so writing one as a number would make the whole
    // text unreadable to a parser.
    return std::isfinite(value) ? number(value, digits) : std::string("null");
}

std::string json_point(const Point3& p) {
    return '[' + json_number(p.x, k_curve_digits) + ", " + json_number(p.y, k_curve_digits) + ", " +
           json_number(p.z, k_curve_digits) + ']';
}

std::string json_edge(const SourceEdge& edge, bool reversed) {
    const Point3& from = reversed ? edge.b : edge.a;
    const Point3& to = reversed ? edge.a : edge.b;
    const std::string a = json_point(from);
    const std::string b = json_point(to);
    // Joins two arrays into one by dropping the first's closing bracket and the second's opening
    // one: "[1, 2, 3]" and "[4, 5, 6]" give "[1, 2, 3, 4, 5, 6]". This relies on json_point
    // putting nothing outside its brackets.
    return a.substr(0, a.size() - 1) + ", " + b.substr(1);
}

} // namespace

void append_number(std::string& text, double value, int digits) {
    char room[k_general_text_max];
    text.append(room, append_general(room, value + 0.0, digits));
}

void append_point(std::string& text, const Point3& p, int digits) {
    append_number(text, p.x, digits);
    text += ' ';
    append_number(text, p.y, digits);
    text += ' ';
    append_number(text, p.z, digits);
}

void append_count(std::string& text, std::size_t value) {
    // The largest 64-bit value has 20 digits, so to_chars always has room and its error code needs
    // no test.
    char room[24];
    text.append(room, std::to_chars(room, room + sizeof room, value).ptr);
}

std::string chosen_text(const std::vector<int>& chosen) {
    std::string text = chosen.size() == 1 ? "chain " : "chains ";
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        if (k > 0) {
            // The last name gets " and ", the earlier ones a comma: for 1, 2, 4 the separators are
            // ", " and then " and ".
            text += k + 1 == chosen.size() ? " and " : ", ";
        }
        text += std::to_string(chosen[k]);
    }
    return text;
}

std::string chain_list(const InlinedEdges& part, const std::vector<EdgeChain>& chains) {
    std::string text;
    for (std::size_t k = 0; k < chains.size(); ++k) {
        const EdgeChain& chain = chains[k];
        // Steps hold the walked edges and left_out counts the rest, so the sum is every edge of
        // the chain: 14 steps and 2 left out make 16 lines.
        const std::size_t lines = chain.steps.size() + static_cast<std::size_t>(chain.left_out);
        append_count(text, k + 1);
        text += ": ";
        append_count(text, lines);
        text += lines == 1 ? " line, " : " lines, ";
        // The same test chooses "branched" in chain_list_json; keep the two alike so that both
        // lists describe a chain the same way.
        if (chain.paths > 1 || chain.left_out > 0) {
            text += "branched (";
            append_count(text, static_cast<std::size_t>(chain.paths));
            text += " paths";
            if (chain.left_out > 0) {
                text += ", ";
                append_count(text, static_cast<std::size_t>(chain.left_out));
                text += " left out";
            }
            text += "), ";
        } else {
            text += chain.closed ? "closed, " : "open, ";
        }
        text += chain.colours.size() == 1 ? "colour " : "colours ";
        for (std::size_t c = 0; c < chain.colours.size(); ++c) {
            if (c > 0) {
                text += ' ';
            }
            text += part.colours[static_cast<std::size_t>(chain.colours[c])];
        }
        text += ", from ";
        // Reads the first step, so a chain passed here must have at least one.
        append_point(text, chain_first_point(chain, part.edges), k_file_digits);
        text += " to ";
        append_point(text, chain_last_point(chain, part.edges), k_file_digits);
        text += ", length ";
        append_number(text, chain.length, k_file_digits);
        text += '\n';
    }
    return text;
}

std::string chain_list_json(const InlinedEdges& part, const std::vector<EdgeChain>& chains,
                            const std::vector<std::string>& chain_fields,
                            const std::string& top_fields) {
    std::string text = "{\"chains\": [";
    for (std::size_t k = 0; k < chains.size(); ++k) {
        const EdgeChain& chain = chains[k];
        const std::size_t lines = chain.steps.size() + static_cast<std::size_t>(chain.left_out);
        const char* shape = chain.paths > 1 || chain.left_out > 0 ? "branched"
                            : chain.closed                        ? "closed"
                                                                  : "open";
        text += k > 0 ? ",\n" : "\n";
        text += "{\"number\": " + std::to_string(k + 1) + ", \"lines\": " + std::to_string(lines) +
                ", \"shape\": \"" + shape + "\", \"paths\": " + std::to_string(chain.paths) +
                ", \"left_out\": " + std::to_string(chain.left_out) + ", \"colours\": [";
        for (std::size_t c = 0; c < chain.colours.size(); ++c) {
            text += (c > 0 ? ", " : "") +
                    json_string(part.colours[static_cast<std::size_t>(chain.colours[c])]);
        }
        text += "], \"first\": " + json_point(chain_first_point(chain, part.edges)) +
                ", \"last\": " + json_point(chain_last_point(chain, part.edges)) +
                ", \"length\": " + json_number(chain.length, k_curve_digits) +
                ", \"source_lines\": [";
        std::vector<int> source_lines;
        for (const ChainStep& step : chain.steps) {
            source_lines.push_back(part.edges[static_cast<std::size_t>(step.edge)].source_line);
        }
        for (const int edge : chain.unwalked) {
            source_lines.push_back(part.edges[static_cast<std::size_t>(edge)].source_line);
        }
        // Several edges may carry the same source line. unique only removes neighbouring equals,
        // so the sort must come first: 7, 3, 7 becomes 3, 7.
        std::sort(source_lines.begin(), source_lines.end());
        source_lines.erase(std::unique(source_lines.begin(), source_lines.end()),
                           source_lines.end());
        for (std::size_t s = 0; s < source_lines.size(); ++s) {
            text += (s > 0 ? ", " : "") + std::to_string(source_lines[s]);
        }
        text += "],\n \"edges\": [";
        // Shared by both loops below, so the first unwalked edge gets a comma exactly when a
        // walked one stands before it.
        bool first_edge = true;
        for (const ChainStep& step : chain.steps) {
            text += (first_edge ? "" : ", ") +
                    json_edge(part.edges[static_cast<std::size_t>(step.edge)], step.reversed);
            first_edge = false;
        }
        for (const int edge : chain.unwalked) {
            // An edge no path reached has no walk direction, so it keeps its own, from a to b.
            text += (first_edge ? "" : ", ") +
                    json_edge(part.edges[static_cast<std::size_t>(edge)], false);
            first_edge = false;
        }
        // chain_fields may be shorter than chains; the chains beyond its end get no extra fields.
        // The text goes in unescaped, so it must already be valid JSON members.
        text += ']' + (k < chain_fields.size() ? chain_fields[k] : std::string()) + '}';
    }
    return text + "\n]" + top_fields + "}\n";
}

std::string chain_line_file(const InlinedEdges& part, const std::vector<EdgeChain>& chains,
                            const std::vector<int>& chosen, const std::string& source) {
    std::string text;
    append_line(text,
                "0 " + chosen_text(chosen) + " of " + header_name(source) + ", by spanrel-curves");
    for (const int number_of_chain : chosen) {
        // Used directly as an index, so each number must lie between 1 and chains.size().
        const EdgeChain& chain = chains[static_cast<std::size_t>(number_of_chain - 1)];
        // Only walked steps are written; edges listed in unwalked do not appear in the line file.
        for (const ChainStep& step : chain.steps) {
            const SourceEdge& edge = part.edges[static_cast<std::size_t>(step.edge)];
            // The colour is the edge's own, so a chain of several colours keeps them line by line.
            // A reversed step swaps the ends, so that along a path each line starts where the one
            // before it stopped, within the linking tolerance.
            append_line(text, "2 " + part.colours[static_cast<std::size_t>(edge.colour)] + ' ' +
                                  point_text(step.reversed ? edge.b : edge.a, k_curve_digits) +
                                  ' ' +
                                  point_text(step.reversed ? edge.a : edge.b, k_curve_digits));
        }
    }
    return text;
}

} // namespace spanrel
