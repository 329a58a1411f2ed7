#include "curves/chain_output.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "text/decimal_scan.h"
#include "text/general_notation.h"
#include "text/header_text.h"
#include "text/json_text.h"

namespace spanrel {

namespace {

/// `value` in general notation, -0 written as 0.
std::string number(double value, int digits) {
    return format_general(value + 0.0, digits);
}

std::string point_text(const Point3& p, int digits) {
    return number(p.x, digits) + ' ' + number(p.y, digits) + ' ' + number(p.z, digits);
}

std::string chosen_text(const std::vector<int>& chosen) {
    std::string text = chosen.size() == 1 ? "chain " : "chains ";
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        if (k > 0) {
            text += k + 1 == chosen.size() ? " and " : ", ";
        }
        text += std::to_string(chosen[k]);
    }
    return text;
}

/// The value of "0 <key> value" in `line`, or nothing.
bool header_value(std::string_view line, std::string_view key, std::string& value) {
    std::size_t pos = 0;
    while (pos < line.size() && is_c_space(line[pos])) {
        ++pos;
    }
    if (pos >= line.size() || line[pos] != '0') {
        return false;
    }
    ++pos;
    while (pos < line.size() && is_c_space(line[pos])) {
        ++pos;
    }
    if (line.substr(pos, key.size()) != key) {
        return false;
    }
    pos += key.size();
    if (!key.empty() && pos < line.size() && !is_c_space(line[pos]) && key.back() != ':') {
        return false;
    }
    std::string_view rest = line.substr(pos);
    while (!rest.empty() && is_c_space(rest.front())) {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && is_c_space(rest.back())) {
        rest.remove_suffix(1);
    }
    value = std::string(rest);
    return true;
}

/// The fields of the source's own header fill what the options left empty.
void complete_header(PartHeader& header, const InlinedEdges& part, const std::string& source) {
    std::string found;
    if (header.title.empty() && !part.lines.empty() && header_value(part.lines[0], "", found) &&
        !found.empty() && !found.starts_with("Name:") && !found.starts_with("Author:") &&
        !found.starts_with("!") && !found.starts_with("BFC") && !found.starts_with("//")) {
        header.title = found;
    }
    for (std::size_t k = 0; k < part.lines.size(); ++k) {
        const std::string_view line = part.lines[k];
        if (header.name.empty() && header_value(line, "Name:", found)) {
            header.name = found;
        } else if (header.author.empty() && header_value(line, "Author:", found)) {
            header.author = found;
        } else if (header.ldraw_org.empty() && header_value(line, "!LDRAW_ORG", found)) {
            header.ldraw_org = found;
        } else if (header.license.empty() && header_value(line, "!LICENSE", found)) {
            header.license = found;
        }
    }
    if (header.title.empty()) {
        header.title = "Untitled";
    }
    if (header.name.empty()) {
        const std::size_t slash = source.find_last_of("/\\");
        header.name = slash == std::string::npos ? source : source.substr(slash + 1);
    }
    if (header.ldraw_org.empty()) {
        header.ldraw_org = "Unofficial_Part";
    }
    if (header.license.empty()) {
        header.license = "Licensed under CC BY 4.0 : see CAreadme.txt";
    }
    // A field taken from the source, or a name, stays on its own line.
    for (std::string* field :
         {&header.title, &header.name, &header.author, &header.ldraw_org, &header.license}) {
        *field = header_name(*field);
    }
}

void append_line(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

/// The white-space separated fields of `line`.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && is_c_space(line[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !is_c_space(line[pos])) {
            ++pos;
        }
        if (pos > start) {
            fields.push_back(line.substr(start, pos - start));
        }
    }
    return fields;
}

bool all_numbers(const std::vector<std::string_view>& fields) {
    for (std::size_t k = 2; k < fields.size(); ++k) {
        const DecimalScan scan = scan_decimal(fields[k]);
        if (scan.status == DecimalStatus::none || scan.length != fields[k].size()) {
            return false;
        }
    }
    return true;
}

/// The facets and conditional lines of a surface file, appended to `text`.
bool append_surface(std::string& text, std::string_view surface, const std::string& name, bool flip,
                    std::string& message) {
    const std::vector<std::string_view> lines = split_lines(surface);
    int facets = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::vector<std::string_view> fields = fields_of(lines[k]);
        if (fields.empty() || fields[0] == "0") {
            continue;
        }
        const std::size_t wanted = fields[0] == "3"                       ? 11
                                   : fields[0] == "4" || fields[0] == "5" ? 14
                                                                          : 0;
        if (wanted == 0 || fields.size() != wanted || !all_numbers(fields)) {
            message = name + " line " + std::to_string(k + 1) +
                      ": not a triangle, quad or conditional line of a surface file";
            return false;
        }
        ++facets;
        if (!flip || fields[0] == "5") {
            append_line(text, single_line(lines[k]));
            continue;
        }
        std::string flipped = std::string(fields[0]) + ' ' + std::string(fields[1]);
        for (std::size_t corner = (wanted - 2) / 3; corner-- > 0;) {
            for (std::size_t c = 0; c < 3; ++c) {
                flipped += ' ';
                flipped += fields[2 + 3 * corner + c];
            }
        }
        append_line(text, flipped);
    }
    if (facets == 0) {
        message = name + " holds no facets: give the surface file spanrel wrote";
        return false;
    }
    return true;
}

/// `value` as a JSON number, or null when it is not finite.
std::string json_number(double value, int digits) {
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
    return a.substr(0, a.size() - 1) + ", " + b.substr(1);
}

} // namespace

std::string chain_list(const InlinedEdges& part, const std::vector<EdgeChain>& chains) {
    std::string text;
    for (std::size_t k = 0; k < chains.size(); ++k) {
        const EdgeChain& chain = chains[k];
        const std::size_t lines = chain.steps.size() + static_cast<std::size_t>(chain.left_out);
        text += std::to_string(k + 1) + ": " + std::to_string(lines) +
                (lines == 1 ? " line, " : " lines, ");
        if (chain.paths > 1 || chain.left_out > 0) {
            text += "branched (" + std::to_string(chain.paths) + " paths";
            if (chain.left_out > 0) {
                text += ", " + std::to_string(chain.left_out) + " left out";
            }
            text += "), ";
        } else {
            text += chain.closed ? "closed, " : "open, ";
        }
        text += chain.colours.size() == 1 ? "colour " : "colours ";
        for (std::size_t c = 0; c < chain.colours.size(); ++c) {
            text += (c > 0 ? " " : "") + part.colours[static_cast<std::size_t>(chain.colours[c])];
        }
        text += ", from " + point_text(chain_first_point(chain, part.edges), k_file_digits) +
                " to " + point_text(chain_last_point(chain, part.edges), k_file_digits) +
                ", length " + number(chain.length, k_file_digits) + "\n";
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
        std::sort(source_lines.begin(), source_lines.end());
        source_lines.erase(std::unique(source_lines.begin(), source_lines.end()),
                           source_lines.end());
        for (std::size_t s = 0; s < source_lines.size(); ++s) {
            text += (s > 0 ? ", " : "") + std::to_string(source_lines[s]);
        }
        text += "],\n \"edges\": [";
        bool first_edge = true;
        for (const ChainStep& step : chain.steps) {
            text += (first_edge ? "" : ", ") +
                    json_edge(part.edges[static_cast<std::size_t>(step.edge)], step.reversed);
            first_edge = false;
        }
        for (const int edge : chain.unwalked) {
            text += (first_edge ? "" : ", ") +
                    json_edge(part.edges[static_cast<std::size_t>(edge)], false);
            first_edge = false;
        }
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
        const EdgeChain& chain = chains[static_cast<std::size_t>(number_of_chain - 1)];
        for (const ChainStep& step : chain.steps) {
            const SourceEdge& edge = part.edges[static_cast<std::size_t>(step.edge)];
            append_line(text, "2 " + part.colours[static_cast<std::size_t>(edge.colour)] + ' ' +
                                  point_text(step.reversed ? edge.b : edge.a, k_curve_digits) +
                                  ' ' +
                                  point_text(step.reversed ? edge.a : edge.b, k_curve_digits));
        }
    }
    return text;
}

PartText part_file(const InlinedEdges& part, const std::vector<EdgeChain>& chains,
                   const std::vector<int>& chosen, PartHeader header, const std::string& source,
                   std::string_view surface, const std::string& surface_name, bool flip) {
    PartText result;
    complete_header(header, part, source);
    // 1: the line draws an edge of a chosen chain; 2: also of another chain.
    std::vector<int> use(part.lines.size() + 1, 0);
    std::vector<char> is_chosen(chains.size(), 0);
    for (const int n : chosen) {
        is_chosen[static_cast<std::size_t>(n - 1)] = 1;
    }
    std::vector<int> chain_of_edge(part.edges.size(), -1);
    for (std::size_t c = 0; c < chains.size(); ++c) {
        for (const ChainStep& step : chains[c].steps) {
            chain_of_edge[static_cast<std::size_t>(step.edge)] = static_cast<int>(c);
        }
        for (const int edge : chains[c].unwalked) {
            chain_of_edge[static_cast<std::size_t>(edge)] = static_cast<int>(c);
        }
    }
    for (std::size_t e = 0; e < part.edges.size(); ++e) {
        const int c = chain_of_edge[e];
        if (c >= 0 && is_chosen[static_cast<std::size_t>(c)]) {
            use[static_cast<std::size_t>(part.edges[e].source_line)] |= 1;
        }
    }
    for (std::size_t e = 0; e < part.edges.size(); ++e) {
        const int c = chain_of_edge[e];
        int& mark = use[static_cast<std::size_t>(part.edges[e].source_line)];
        if ((mark & 1) && !(c >= 0 && is_chosen[static_cast<std::size_t>(c)]) && !(mark & 2)) {
            mark |= 2;
            result.shared_lines.push_back(part.edges[e].source_line);
        }
    }

    std::string& text = result.text;
    append_line(text, "0 " + header.title);
    append_line(text, "0 Name: " + header.name);
    append_line(text, header.author.empty() ? "0 Author:" : "0 Author: " + header.author);
    append_line(text, "0 !LDRAW_ORG " + header.ldraw_org);
    append_line(text, "0 !LICENSE " + header.license);
    append_line(text, "");
    append_line(text, "0 BFC CERTIFY CCW");
    append_line(text, "");
    append_line(text, "0 // Edges: " + chosen_text(chosen) + " of " + header_name(source));
    for (std::size_t line = 1; line < use.size(); ++line) {
        if (use[line] != 0) {
            append_line(text, single_line(part.lines[line - 1]));
        }
    }
    append_line(text, "");
    append_line(text,
                "0 // Surface: " + header_name(surface_name) + (flip ? ", corners reversed" : ""));
    if (!append_surface(text, surface, surface_name, flip, result.message)) {
        result.ok = false;
        result.text.clear();
        return result;
    }
    append_line(text, "0");
    return result;
}

} // namespace spanrel
