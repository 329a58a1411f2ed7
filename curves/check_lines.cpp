/*
 * Reads the text of a part into one CheckedLine per line: the lines are counted, then each is cut
 * out, split into fields and read into numbers before the caller's check sees it. The records hold
 * views into the text passed in, so that text must outlive them. A line whose form is wrong stays
 * in the result with usable false, which keeps line n of the file at index n - 1. Lines that end
 * in LF alone are gathered over the whole pass and reported last, in one finding.
 */
#include "curves/check_lines.h"

#include <cstddef>
#include <cstdio>

#include "text/decimal_scan.h"

namespace spanrel {

namespace {

/// Fields of a line of type 2 to 5, type included; 0 for the other types.
std::size_t drawing_fields(int type) {
    // Type and colour take two fields and each point takes three: two points make 8, three make 11
    // and four make 14.
    switch (type) {
    case 2:
        return 8;
    case 3:
        return 11;
    case 4:
    case 5:
        return 14;
    default:
        return 0;
    }
}

constexpr std::size_t k_reference_fields = 15; ///< type, colour, 12 numbers, name

// The scan has to cover the whole field, so a number with other characters after it fails.
// Underflow still counts as read, overflow does not. On failure value is left untouched.
bool read_number(std::string_view field, double& value) {
    const DecimalScan scan = scan_decimal(field);
    if (scan.length != field.size() ||
        (scan.status != DecimalStatus::ok && scan.status != DecimalStatus::underflow)) {
        return false;
    }
    value = scan.value;
    return true;
}

/// The first control character of `line` (other than a tab, unless
/// `tab_too`), or 0.
unsigned char control_character(std::string_view line, bool tab_too) {
    for (const char c : line) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for less
        // than 0x20, so the letters of UTF-8 text need this cast.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && (tab_too || byte != '\t')) || byte == 0x7f) {
            return byte;
        }
    }
    return 0;
}

void add(std::vector<CheckFinding>& findings, int line, CheckSeverity severity, std::string text) {
    findings.push_back(CheckFinding{line, severity, std::move(text)});
}

/// Type, fields and numbers of one line; findings about its form.
void read_line(CheckedLine& line, std::vector<CheckFinding>& findings) {
    line.fields = line_fields(line.text);
    // A blank line keeps the default type k_blank_line and gets no finding.
    if (line.fields.empty()) {
        return;
    }
    const std::string_view type = line.fields[0];
    if (type.size() != 1 || type[0] < '0' || type[0] > '5') {
        line.type = k_unknown_line;
        add(findings, line.number, CheckSeverity::error,
            "not an LDraw line: the line type must be 0 to 5");
        return;
    }
    line.type = type[0] - '0';
    if (line.type == 0) {
        return;
    }
    // Set before the field count is tested, so a line with too few or too many fields still has
    // its colour.
    if (line.fields.size() >= 2) {
        line.colour = line.fields[1];
    }
    const std::size_t wanted = line.type == 1 ? k_reference_fields : drawing_fields(line.type);
    // A file name with spaces splits into several fields, so 15 is only the least for a reference;
    // the other types need their exact count.
    const bool count_ok =
        line.type == 1 ? line.fields.size() >= wanted : line.fields.size() == wanted;
    if (!count_ok) {
        add(findings, line.number, CheckSeverity::error,
            "a line of type " + std::to_string(line.type) + " has " +
                (line.type == 1 ? "a colour, 12 numbers and a file name"
                                : std::to_string(wanted - 2) + " numbers after its colour") +
                "; this one has " + std::to_string(line.fields.size()) + " fields");
        return;
    }
    // At most 12, the size of values: type 2 reads 6 numbers, type 3 reads 9, and types 1, 4 and 5
    // read 12. The count test above keeps every index below in range.
    const std::size_t numbers = line.type == 1 ? 12 : wanted - 2;
    std::array<double, 12> values{};
    for (std::size_t k = 0; k < numbers; ++k) {
        if (!read_number(line.fields[2 + k], values[k])) {
            return; // the number check says what is wrong with it
        }
    }
    if (line.type == 1) {
        line.placement = values;
        // The name is cut from the line itself, from the start of field 14 to the end, which keeps
        // the spaces inside it as they were written.
        std::string_view name =
            line.text.substr(static_cast<std::size_t>(line.fields[14].data() - line.text.data()));
        while (!name.empty() && is_c_space(name.back())) {
            name.remove_suffix(1);
        }
        line.name = name;
    } else {
        for (std::size_t p = 0; p < numbers / 3; ++p) {
            line.points[p] = Point3{values[3 * p], values[3 * p + 1], values[3 * p + 2]};
        }
    }
    // Reached only when all numbers were read; until then points and placement hold zeros.
    line.usable = true;
}

} // namespace

std::vector<CheckedLine> read_checked_lines(std::string_view text, LineCheck check,
                                            std::vector<CheckFinding>& findings) {
    std::vector<CheckedLine> lines;
    if (text.empty()) {
        add(findings, 1, CheckSeverity::error, "the file is empty");
        return lines;
    }
    std::size_t count = 0;
    // An LF at the very end opens no further line: "a\nb\n" and "a\nb" both count 2.
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        const std::size_t end = text.find('\n', pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
    }
    lines.resize(count);
    int lf_alone = 0;
    int first_lf_alone = 0;
    std::size_t pos = 0;
    for (std::size_t k = 0; k < count; ++k) {
        CheckedLine& line = lines[k];
        line.number = static_cast<int>(k + 1);
        const std::size_t end = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        // Only one CR is taken off. A second one before it stays in the text and is reported as
        // control character 0x0D.
        const bool has_cr = !raw.empty() && raw.back() == '\r';
        if (has_cr) {
            raw.remove_suffix(1);
        }
        if (end == std::string_view::npos) {
            add(findings, line.number, CheckSeverity::error,
                "the last line has no line end: end it with CR LF");
        } else if (!has_cr && lf_alone++ == 0) {
            // The increment in the test runs only for a line that has an LF without a CR, so an
            // unended last line is not counted here as well.
            first_lf_alone = line.number;
        }
        if (k == 0 && raw.starts_with("\xEF\xBB\xBF")) {
            add(findings, 1, CheckSeverity::warning,
                "a UTF-8 byte order mark before the first line");
            // Taken off before the line is split; otherwise the mark would be part of the first
            // field and the line type would not be recognised.
            raw.remove_prefix(3);
        }
        line.text = raw;
        if (const unsigned char c = control_character(raw, k == 0)) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c));
            add(findings, line.number, CheckSeverity::error,
                std::string("a control character (") + code + ") in the line");
        }
        read_line(line, findings);
        // This has to stand between reading the line and dropping its fields. The check gets
        // blank, unknown and type 0 lines too and must tell them apart by type.
        check(line, findings);
        if (line.type != 0) {
            // Swapping with an empty vector gives the memory back, which clear() need not do.
            // Colour and name stay valid, as they view the text and not the vector.
            std::vector<std::string_view>().swap(line.fields);
        }
    }
    if (lf_alone > 0) {
        add(findings, first_lf_alone, CheckSeverity::error,
            "the line ends in LF alone: every line ends in CR LF" +
                (lf_alone > 1 ? " (" + std::to_string(lf_alone - 1) + " more lines like it)"
                              : std::string()));
    }
    return lines;
}

} // namespace spanrel
