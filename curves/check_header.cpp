/*
 * Checks the statements at the head of a part: its title, name, author, type, licence and BFC
 * line. check_header walks the lines once, has header_key sort out the ones that matter, and
 * passes the first of each kind to its own check. The name is checked after the walk because it
 * depends on the type from !LDRAW_ORG, which may stand on a later line. Statements still unseen at
 * the end are reported as absent. part_name_problem tests a file name by itself and can be called
 * without a part.
 */
#include "curves/check_header.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

#include "text/decimal_scan.h"

namespace spanrel {

namespace {

/// The types of !LDRAW_ORG, each also with "Unofficial_" before it.
constexpr std::array<std::string_view, 8> k_org_types{"Part",        "Subpart",      "Primitive",
                                                      "8_Primitive", "48_Primitive", "Shortcut",
                                                      "Helper",      "Configuration"};
/// The qualifiers that may follow the type.
constexpr std::array<std::string_view, 3> k_org_qualifiers{"Alias", "Physical_Colour",
                                                           "Flexible_Section"};
/// The licence lines the library takes for a new file.
constexpr std::array<std::string_view, 2> k_approved_licenses{
    "Licensed under CC BY 4.0 : see CAreadme.txt",
    "Licensed under CC BY 2.0 and CC BY 4.0 : see CAreadme.txt"};
/// The licence of files from before CC BY: still in the library, not for a
/// new file.
constexpr std::string_view k_old_license =
    "Redistributable under CCAL version 2.0 : see CAreadme.txt";
// Its length is also what check_ldraw_org cuts from the type.
constexpr std::string_view k_unofficial = "Unofficial_";

void add(std::vector<CheckFinding>& findings, int line, CheckSeverity severity, std::string text) {
    findings.push_back(CheckFinding{line, severity, std::move(text)});
}

/// What follows the meta keyword field 1 of a type-0 line, trimmed.
std::string_view meta_value(const CheckedLine& line) {
    // fields[1] must be a view into line.text, since the cut is found by subtracting their
    // pointers, and the line needs at least two fields. "0 Name:  x.dat " gives "x.dat"; spaces
    // inside the value stay as they are.
    std::string_view rest = line.text;
    rest.remove_prefix(static_cast<std::size_t>(line.fields[1].data() - line.text.data()) +
                       line.fields[1].size());
    while (!rest.empty() && is_c_space(rest.front())) {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && is_c_space(rest.back())) {
        rest.remove_suffix(1);
    }
    return rest;
}

/// The header statements the check looks for.
enum class HeaderKey { none, name, author, ldraw_org, license, bfc_certify };

// Keywords are matched in their exact case. A returned key also promises enough fields: two for
// every statement, and a third for bfc_certify, which check_certify reads without testing. Other
// BFC lines count as none.
HeaderKey header_key(const CheckedLine& line) {
    if (line.type != 0 || line.fields.size() < 2) {
        return HeaderKey::none;
    }
    const std::string_view key = line.fields[1];
    if (key == "Name:") {
        return HeaderKey::name;
    }
    if (key == "Author:") {
        return HeaderKey::author;
    }
    if (key == "!LDRAW_ORG") {
        return HeaderKey::ldraw_org;
    }
    if (key == "!LICENSE") {
        return HeaderKey::license;
    }
    if (key == "BFC" && line.fields.size() >= 3 &&
        (line.fields[2] == "CERTIFY" || line.fields[2] == "NOCERTIFY")) {
        return HeaderKey::bfc_certify;
    }
    return HeaderKey::none;
}

/// What each HeaderKey is called in the findings.
constexpr std::array<const char*, 6> k_key_texts{
    "", "0 Name:", "0 Author:", "0 !LDRAW_ORG", "0 !LICENSE", "0 BFC CERTIFY"};

// Folds the letters A to Z alone; other bytes must match exactly.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[k]) != lower(b[k])) {
            return false;
        }
    }
    return true;
}

void check_title(const CheckedLine& first, std::vector<CheckFinding>& findings) {
    // A first line that is a header statement, a comment, a "!" meta or a BFC line means the title
    // was left out, so none of them passes for one. A bare 0 has too few fields.
    const bool title = first.type == 0 && first.fields.size() >= 2 &&
                       header_key(first) == HeaderKey::none && first.fields[1] != "//" &&
                       !first.fields[1].starts_with("!") && first.fields[1] != "BFC";
    if (!title) {
        add(findings, first.number, CheckSeverity::error,
            "the first line must be 0 and the part's title");
    }
}

/// The folder a !LDRAW_ORG type puts its file in, as Name: writes it.
std::string_view folder_of_type(std::string_view type) {
    // The result keeps its closing backslash so that it compares directly with the folder
    // check_name cuts from the name. Types with no folder of their own give an empty text.
    if (type == "Subpart") {
        return "s\\";
    }
    if (type == "8_Primitive") {
        return "8\\";
    }
    if (type == "48_Primitive") {
        return "48\\";
    }
    return "";
}

/// Checks the value of !LDRAW_ORG; gives the type without "Unofficial_".
std::string_view check_ldraw_org(const CheckedLine& line, std::vector<CheckFinding>& findings) {
    const std::vector<std::string_view> words = line_fields(meta_value(line));
    std::string_view type = words.empty() ? std::string_view() : words[0];
    // Remembered before the prefix is cut, for the warning at the end. "Unofficial_Part" goes on
    // as "Part".
    const bool unofficial = type.starts_with(k_unofficial);
    if (unofficial) {
        type.remove_prefix(k_unofficial.size());
    }
    bool known = false;
    for (const std::string_view t : k_org_types) {
        known = known || type == t;
    }
    if (!known) {
        add(findings, line.number, CheckSeverity::error,
            "!LDRAW_ORG needs a type such as Unofficial_Part, Unofficial_Subpart or "
            "Unofficial_Primitive");
        // An empty type makes check_name leave out its folder test, so one bad type does not bring
        // a second finding. The remaining words are not read.
        return "";
    }
    // Word 0 is the type. k then moves over any run of qualifiers, and after them one release tag
    // may follow; whatever k has not passed by then is out of place.
    std::size_t k = 1;
    while (k < words.size()) {
        bool qualifier = false;
        for (const std::string_view q : k_org_qualifiers) {
            qualifier = qualifier || words[k] == q;
        }
        if (!qualifier) {
            break;
        }
        ++k;
    }
    if (k < words.size() && words[k] == "ORIGINAL") {
        // An UPDATE that is the last word has no release after it and fails this test, so it is
        // reported below as a word that does not belong.
        ++k;
    } else if (k + 1 < words.size() && words[k] == "UPDATE") {
        const std::string_view date = words[k + 1];
        // Tests the form alone: seven characters, a hyphen at index 4 and digits elsewhere.
        // "2024-05" passes, "2024-5" is too short, and "2024-99" passes as well because the
        // number's range is not looked at.
        bool form = date.size() == 7 && date[4] == '-';
        for (std::size_t c = 0; c < date.size(); ++c) {
            form = form && (c == 4 || is_decimal_digit(date[c]));
        }
        if (!form) {
            add(findings, line.number, CheckSeverity::error,
                "!LDRAW_ORG UPDATE needs the release as YYYY-RR");
        }
        // Steps over the release even when its form is wrong, so it is not reported twice.
        k += 2;
    }
    // Just the first word left over is named.
    if (k < words.size()) {
        add(findings, line.number, CheckSeverity::error,
            "!LDRAW_ORG: \"" + std::string(words[k]) + "\" is no qualifier or release tag");
    }
    if (!unofficial) {
        add(findings, line.number, CheckSeverity::warning,
            "!LDRAW_ORG " + std::string(type) +
                " claims a released official file: a new or changed one is Unofficial_" +
                std::string(type));
    }
    return type;
}

void check_name(const CheckedLine& line, std::string_view file_name, std::string_view type,
                std::vector<CheckFinding>& findings) {
    const std::string_view name = meta_value(line);
    const std::string problem = part_name_problem(name);
    // A malformed name ends the check here, as the folder and base taken from it below would mean
    // little.
    if (!problem.empty()) {
        add(findings, line.number, CheckSeverity::error, "Name: " + problem);
        return;
    }
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            add(findings, line.number, CheckSeverity::warning,
                "Name: the library's file names are in lower case");
            // One warning is enough, however many capitals there are.
            break;
        }
    }
    const std::size_t slash = name.rfind('\\');
    // For "s\x.dat" the folder is "s\" and the base "x.dat"; without a backslash the folder is
    // empty and the base is the whole name.
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
    const std::string_view base = name.substr(folder.size());
    // An empty file_name means there is none to compare with, as when the part came from standard
    // input.
    if (!file_name.empty() && !equal_ignoring_case(base, file_name)) {
        add(findings, line.number, CheckSeverity::warning,
            "Name: " + std::string(base) + " is not the file's own name " + std::string(file_name));
    }
    // Skipped when the type is absent or unknown, and for the two types held to no folder. A
    // Subpart named "x.dat" has an empty folder where "s\" is wanted and gets the warning.
    if (!type.empty() && type != "Helper" && type != "Configuration" &&
        !equal_ignoring_case(folder, folder_of_type(type))) {
        const std::string_view wanted = folder_of_type(type);
        add(findings, line.number, CheckSeverity::warning,
            "Name: a file of type " + std::string(type) +
                (wanted.empty() ? std::string(" has no folder before its name")
                                : " is named " + std::string(wanted) + "..."));
    }
}

void check_license(const CheckedLine& line, std::vector<CheckFinding>& findings) {
    const std::string_view value = meta_value(line);
    // The whole value must match, letter case and inner spaces included.
    for (const std::string_view approved : k_approved_licenses) {
        if (value == approved) {
            return;
        }
    }
    // The older licence is only a warning, while other texts are errors.
    if (value == k_old_license) {
        add(findings, line.number, CheckSeverity::warning,
            "!LICENSE: a new file is \"Licensed under CC BY 4.0 : see CAreadme.txt\"");
        return;
    }
    add(findings, line.number, CheckSeverity::error,
        "!LICENSE is not a licence line the library takes: write \"0 !LICENSE Licensed under "
        "CC BY 4.0 : see CAreadme.txt\"");
}

void check_certify(const CheckedLine& line, std::vector<CheckFinding>& findings) {
    if (line.fields[2] == "NOCERTIFY") {
        add(findings, line.number, CheckSeverity::error,
            "BFC NOCERTIFY: the library takes parts whose facets face one way: 0 BFC CERTIFY "
            "CCW");
        return;
    }
    // Four fields are 0, BFC, CERTIFY and the winding. With three the winding is just missing, a
    // warning; a wrong fourth word, or a fifth such as in "0 BFC CERTIFY CCW x", is an error.
    const bool winding =
        line.fields.size() == 4 && (line.fields[3] == "CCW" || line.fields[3] == "CW");
    if (line.fields.size() == 3) {
        add(findings, line.number, CheckSeverity::warning,
            "BFC CERTIFY without CCW or CW: write 0 BFC CERTIFY CCW");
    } else if (!winding) {
        add(findings, line.number, CheckSeverity::error,
            "BFC CERTIFY takes CCW or CW and nothing more");
    }
}

} // namespace

std::string part_name_problem(std::string_view name) {
    // Returns the first problem found, or an empty text when there is none; callers add their own
    // prefix and line number.
    if (name.empty()) {
        return "no file name";
    }
    for (const char c : name) {
        // char may be signed, so the range test and the hex code below need the unsigned value.
        const auto byte = static_cast<unsigned char>(c);
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             is_decimal_digit(c) || c == '_' || c == '-' || c == '.' || c == '\\';
        if (allowed) {
            continue;
        }
        // Tested ahead of the general message so that the writer learns which slash to use.
        if (c == '/') {
            return "a / in the name: the library writes folders with \\ (s\\x.dat)";
        }
        // Printable characters are shown as they are. Spaces, control characters and bytes from
        // 0x7F up are given by code, so a tab reads 0x09.
        if (byte > 0x20 && byte < 0x7f) {
            return std::string("the character ") + c + " is not allowed in a file name";
        }
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(byte));
        return std::string("the character ") + code + " is not allowed in a file name";
    }
    // Cuts at the last backslash, so "s\a\x.dat" has the folder "s\a" and is refused; so is a name
    // that begins with a backslash, whose folder is empty. Unlike in check_name, the folder here
    // goes without its backslash.
    const std::size_t slash = name.rfind('\\');
    const std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash);
    const std::string_view base = name.substr(slash == std::string_view::npos ? 0 : slash + 1);
    if (slash != std::string_view::npos && !equal_ignoring_case(folder, "s") && folder != "48" &&
        folder != "8") {
        return "the only folders in a name are s\\, 48\\ and 8\\";
    }
    // The size test comes first: it refuses a bare ".dat" and keeps size() - 4 from wrapping
    // around.
    if (base.size() <= 4 || !equal_ignoring_case(base.substr(base.size() - 4), ".dat")) {
        return "a part's file name ends in .dat";
    }
    if (base.size() - 4 > k_max_name_length) {
        return std::to_string(base.size() - 4) + " characters before .dat; the library takes " +
               std::to_string(k_max_name_length) + " at most";
    }
    return "";
}

void check_header(const std::vector<CheckedLine>& lines, std::string_view file_name,
                  std::vector<CheckFinding>& findings) {
    // An empty part gives no header findings; the title check below needs a first line.
    if (lines.empty()) {
        return;
    }
    check_title(lines[0], findings);
    // Holds the line number of the first statement of each kind, 0 while unseen. It is indexed by
    // HeaderKey, so k_key_texts must keep the order of that enum.
    std::array<int, k_key_texts.size()> found{};
    bool header = true;
    std::string_view type;
    const CheckedLine* name_line = nullptr;
    for (const CheckedLine& line : lines) {
        // Turns false at the first line of type 1 to 5 and stays so, which ends the header for
        // good.
        header = header && !(line.type >= 1 && line.type <= 5);
        const HeaderKey key = header_key(line);
        if (key == HeaderKey::none) {
            continue;
        }
        const auto index = static_cast<std::size_t>(key);
        // A statement this late is not entered in found. If no earlier one exists, it is also
        // reported as absent at the end.
        if (!header) {
            add(findings, line.number, CheckSeverity::error,
                std::string(k_key_texts[index]) +
                    " belongs in the header, before the first line that draws");
            continue;
        }
        // The first statement counts; a repeat is reported but its value is not checked.
        if (found[index] != 0) {
            add(findings, line.number, CheckSeverity::error,
                "a second " + std::string(k_key_texts[index]) + " line; the first is line " +
                    std::to_string(found[index]));
            continue;
        }
        found[index] = line.number;
        switch (key) {
        case HeaderKey::name:
            name_line = &line;
            break;
        case HeaderKey::author:
            if (meta_value(line).empty()) {
                add(findings, line.number, CheckSeverity::error,
                    "Author: is empty: give the author's name (and [user name])");
            }
            break;
        case HeaderKey::ldraw_org:
            type = check_ldraw_org(line, findings);
            break;
        case HeaderKey::license:
            check_license(line, findings);
            break;
        case HeaderKey::bfc_certify:
            check_certify(line, findings);
            break;
        case HeaderKey::none:
            break;
        }
    }
    if (name_line != nullptr) {
        check_name(*name_line, file_name, type, findings);
    }
    for (std::size_t k = 1; k < found.size(); ++k) {
        if (found[k] == 0) {
            add(findings, 1, CheckSeverity::error,
                std::string("no ") + k_key_texts[k] +
                    (k == static_cast<std::size_t>(HeaderKey::bfc_certify) ? " CCW" : "") +
                    " line in the header");
        }
    }
}

} // namespace spanrel
