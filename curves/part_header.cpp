/*
 * Completes and checks the header of a part before it is written. finish_header fills each field
 * from what the caller gave, then from the source's own lines or a default, and stops at the first
 * problem that has no fallback; lesser gaps become notes. header_lines then turns the finished
 * fields into lines, one field to a line, which is why control characters are refused beforehand.
 */
#include "curves/part_header.h"

#include <array>
#include <string_view>

#include "text/decimal_scan.h"
#include "text/header_text.h"

namespace spanrel {

namespace {

// Counted without the folder but with the ".dat" ending.
constexpr std::size_t k_max_name_length = 25;

constexpr std::array<std::string_view, 8> k_types = {"Part",        "Subpart",      "Primitive",
                                                     "8_Primitive", "48_Primitive", "Shortcut",
                                                     "Helper",      "Configuration"};

constexpr std::array<std::string_view, 2> k_approved_licenses = {
    "Licensed under CC BY 4.0 : see CAreadme.txt",
    "Licensed under CC BY 2.0 and CC BY 4.0 : see CAreadme.txt"};

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
// negative there and pass for control characters.
bool is_control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool has_control(const std::string& text) {
    for (const char c : text) {
        if (is_control(c)) {
            return true;
        }
    }
    return false;
}

// Returns a copy, so the result does not depend on the source text staying alive; text of spaces
// alone becomes empty.
std::string trimmed(std::string_view text) {
    while (!text.empty() && is_c_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_c_space(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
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
    // The 0 must be a word of its own, so a line starting "01" is no header line.
    if (pos < line.size() && !is_c_space(line[pos])) {
        return false;
    }
    while (pos < line.size() && is_c_space(line[pos])) {
        ++pos;
    }
    // pos is at most line.size() here, so substr cannot throw; at the very end it yields an empty
    // view, which only an empty key matches.
    if (line.substr(pos, key.size()) != key) {
        return false;
    }
    pos += key.size();
    // The key must end where a word ends, unless it closes with a colon: "!LICENSEX" does not
    // match "!LICENSE", but "Name:a.dat" matches "Name:". The test for an empty key comes first
    // because back() needs a character.
    if (!key.empty() && pos < line.size() && !is_c_space(line[pos]) && key.back() != ':') {
        return false;
    }
    value = trimmed(line.substr(pos));
    return true;
}

/// The title of the source: its first line, when that is a plain comment.
std::string source_title(const std::vector<std::string_view>& lines) {
    std::string found;
    // An empty key matches any line of type 0, so `found` is all the text after the 0.
    if (lines.empty() || !header_value(lines[0], "", found)) {
        return "";
    }
    // A first line that starts like a header field or a meta statement is no title. This compares
    // beginnings only, so a title starting with "BFC" is passed over too.
    for (const std::string_view meta : {"Name:", "Author:", "!", "BFC", "//"}) {
        if (found.starts_with(meta)) {
            return "";
        }
    }
    return found;
}

// Returns an empty string when the type is accepted. The value is split at its first space into
// the type and the rest.
std::string ldraw_org_problem(const std::string& value) {
    std::string_view type = value;
    const std::size_t space = type.find(' ');
    const std::string_view rest = space == std::string_view::npos ? "" : type.substr(space + 1);
    type = type.substr(0, space);
    const bool unofficial = type.starts_with("Unofficial_");
    if (unofficial) {
        // 11 is the length of "Unofficial_"; what remains is looked up in the same list as the
        // official types.
        type.remove_prefix(11);
    }
    bool known = false;
    for (const std::string_view t : k_types) {
        known = known || t == type;
    }
    // Text after the type is allowed for official types only, and is not examined: "Part abc"
    // passes, "Unofficial_Part abc" does not.
    if (!known || (unofficial && !rest.empty())) {
        return "--ldraw-org: \"" + value +
               "\" is no type of the library (Unofficial_Part, Unofficial_Subpart, "
               "Unofficial_Primitive, ...)";
    }
    return "";
}

} // namespace

std::string printable(const std::string& text) {
    return header_name(text);
}

// Returns the first problem found, or an empty string for a usable name.
std::string name_problem(const std::string& name) {
    std::string_view rest = name;
    for (const std::string_view folder : {"s\\", "48\\", "8\\"}) {
        if (rest.starts_with(folder)) {
            rest.remove_prefix(folder.size());
            // One folder at most is taken off; in "s\s\a.dat" the second backslash remains and
            // fails the character test below.
            break;
        }
    }
    // The size test refuses a bare ".dat", which has the ending but no name before it.
    if (rest.size() <= 4 || !rest.ends_with(".dat")) {
        return "the name must end in .dat";
    }
    if (rest.size() > k_max_name_length) {
        return "the name is longer than " + std::to_string(k_max_name_length) + " characters";
    }
    for (const char c : rest) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || is_decimal_digit(c) || c == '_' || c == '-' || c == '.';
        if (!allowed) {
            return "the name may hold only lower case letters, digits, '_', '-' and '.' "
                   "(after an s\\, 48\\ or 8\\ folder)";
        }
    }
    return "";
}

FinishedHeader finish_header(const PartHeader& given,
                             const std::vector<std::string_view>& source_lines,
                             const std::string& default_name) {
    FinishedHeader done;
    const std::array<std::pair<const char*, const std::string*>, 5> fields = {{
        {"--title", &given.title},
        {"--name", &given.name},
        {"--author", &given.author},
        {"--ldraw-org", &given.ldraw_org},
        {"--license", &given.license},
    }};
    // Done before anything is filled in, because a line end inside a field would start another
    // line in the written file. Text taken from the source is not covered here and goes through
    // printable instead.
    for (const auto& [option, value] : fields) {
        if (has_control(*value)) {
            done.ok = false;
            done.problem = std::string(option) +
                           " holds a control character (a line end, a tab, ...): a header "
                           "field is one line of text";
            return done;
        }
    }
    PartHeader& header = done.header;
    header = given;
    std::string source_author;
    std::string source_license;
    // The first value that is not empty wins for each field; an empty "Author:" line does not hide
    // a later filled one.
    for (const std::string_view line : source_lines) {
        std::string found;
        if (source_author.empty() && header_value(line, "Author:", found)) {
            source_author = found;
        } else if (source_license.empty() && header_value(line, "!LICENSE", found)) {
            source_license = found;
        }
    }
    if (header.title.empty()) {
        header.title = printable(source_title(source_lines));
    }
    // Tested again because the source may have no title either. That is worth only a note, whereas
    // a missing author below stops the work.
    if (header.title.empty()) {
        header.title = "Untitled";
        done.notes.emplace_back("no title: give --title");
    }
    if (header.name.empty()) {
        header.name = default_name;
    }
    // Default names are checked like given ones; the message differs so that the user knows
    // whether to correct --name or to supply it.
    const std::string why = name_problem(header.name);
    if (!why.empty()) {
        done.ok = false;
        done.problem = (given.name.empty() ? "the part's name " : "--name ") +
                       printable(header.name) + ": " + why +
                       (given.name.empty() ? "; give --name" : "");
        return done;
    }
    if (header.author.empty()) {
        header.author = printable(source_author);
    }
    if (header.author.empty()) {
        done.ok = false;
        done.problem = "the part needs an author, and the source has no Author: line: give "
                       "--author \"Your Name [username]\"";
        return done;
    }
    if (header.ldraw_org.empty()) {
        header.ldraw_org = "Unofficial_Part";
    }
    const std::string org_problem = ldraw_org_problem(header.ldraw_org);
    if (!org_problem.empty()) {
        done.ok = false;
        done.problem = org_problem;
        return done;
    }
    if (header.license.empty()) {
        header.license = printable(source_license);
    }
    // The licence must match an approved line exactly, character for character.
    bool approved = false;
    for (const std::string_view license : k_approved_licenses) {
        approved = approved || header.license == license;
    }
    if (!approved) {
        // An absent licence gets the default silently; the note appears only when a stated licence
        // is being replaced.
        if (!header.license.empty()) {
            done.notes.push_back("the licence \"" + header.license +
                                 "\" is not one the library accepts; written as \"" +
                                 k_default_license + "\"");
        }
        header.license = k_default_license;
    }
    return done;
}

// The title comes first, where source_title looks for it when such a file is read again. The last
// line declares counter-clockwise winding, so the facets written after it must have their corners
// in that order.
std::vector<std::string> header_lines(const PartHeader& header) {
    return {"0 " + header.title,
            "0 Name: " + header.name,
            header.author.empty() ? std::string("0 Author:") : "0 Author: " + header.author,
            "0 !LDRAW_ORG " + header.ldraw_org,
            "0 !LICENSE " + header.license,
            "",
            "0 BFC CERTIFY CCW"};
}

} // namespace spanrel
