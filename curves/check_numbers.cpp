/*
 * Judges how the colour and the numbers of a line are written. The colour is tested by itself;
 * each number is sorted into one NumberForm, and each form other than plain is reported once per
 * line, with its first field and a count. The forms serve as indexes into both the table of texts
 * and the counters, so findings come in the order of the enumeration. The line must still have its
 * fields when check_line_numbers runs.
 */
#include "curves/check_numbers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "text/decimal_scan.h"

namespace spanrel {

namespace {

// The text for long_fraction in k_form_texts spells out this limit as well, so the two must change
// together.
constexpr std::size_t k_max_decimals = 4;

// The table of these entries must keep the order of NumberForm, since a form's value is its index.
// Entry 0 stands for plain and is never reported, hence its empty text.
struct FormText {
    CheckSeverity severity;
    const char* text;
};

/// What each form is called, indexed by NumberForm.
constexpr std::array<FormText, 10> k_form_texts{{
    {CheckSeverity::error, ""},
    {CheckSeverity::error, "not a number"},
    {CheckSeverity::error, "a plus sign before a number"},
    {CheckSeverity::error, "a number with leading zeros"},
    {CheckSeverity::error, "a number without a digit before its point"},
    {CheckSeverity::error, "a number ending in its point"},
    {CheckSeverity::error, "a fraction ending in zeros"},
    {CheckSeverity::error, "-0 written for 0"},
    {CheckSeverity::warning, "a number in scientific notation"},
    {CheckSeverity::warning, "a number with more than 4 decimals"},
}};

/// One kind of problem on one line: the first field that has it and how
/// many fields have it.
struct FormCount {
    // An index into the line's fields, from 0; it means something only when count is above 0.
    std::size_t first_field = 0;
    int count = 0;
};

/// A colour number: decimal digits without leading zeros, or a direct
/// colour 0x2RRGGBB. Returns the finding's text, or nothing.
std::string colour_problem(std::string_view colour, CheckSeverity& severity) {
    severity = CheckSeverity::error;
    // The prefix 0x2 and six hex digits make 9 characters, as in 0x2FF8000. A well-formed one is
    // only a warning; one with a wrong digit is an error.
    if (colour.size() == 9 && colour.starts_with("0x2")) {
        for (const char c : colour.substr(3)) {
            const bool hex =
                is_decimal_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
            if (!hex) {
                return "not a colour number: " + std::string(colour);
            }
        }
        severity = CheckSeverity::warning;
        return "a direct colour (" + std::string(colour) + "): the library uses colour numbers";
    }
    // "0" passes and "016" does not. Nine digits at most keep the value within a 32-bit int.
    bool digits = !colour.empty() && colour.size() <= 9 && (colour[0] != '0' || colour.size() == 1);
    for (const char c : colour) {
        digits = digits && is_decimal_digit(c);
    }
    return digits ? std::string() : "not a colour number: " + std::string(colour);
}

} // namespace

NumberForm number_form(std::string_view text) {
    const DecimalScan scan = scan_decimal(text);
    // What gets past this test is one decimal number from end to end, so the tests below can look
    // at single characters. A number too large for a double ends here too.
    if (scan.length != text.size() || scan.status == DecimalStatus::none ||
        scan.status == DecimalStatus::overflow) {
        return NumberForm::not_a_number;
    }
    // An exponent settles the form before the other tests, so +1e5 is scientific, a warning, and
    // not plus_sign, an error.
    if (text.find_first_of("eE") != std::string_view::npos) {
        return NumberForm::scientific;
    }
    if (text[0] == '+') {
        return NumberForm::plus_sign;
    }
    const bool negative = text[0] == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    const std::size_t point = digits.find('.');
    // Without a point the position is npos and whole takes all the digits. -007.5 gives whole
    // "007" and fraction "5", and so leading_zero.
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    if (whole.size() > 1 && whole[0] == '0') {
        return NumberForm::leading_zero;
    }
    if (whole.empty()) {
        return NumberForm::no_integer_digit;
    }
    if (point != std::string_view::npos && fraction.empty()) {
        return NumberForm::bare_point;
    }
    if (!fraction.empty() && fraction.back() == '0') {
        return NumberForm::trailing_zero;
    }
    // -0.0 has already returned as trailing_zero, so this is for -0 as such and for values that
    // come out of the scan as zero.
    if (negative && scan.value == 0.0) {
        return NumberForm::negative_zero;
    }
    if (fraction.size() > k_max_decimals) {
        return NumberForm::long_fraction;
    }
    return NumberForm::plain;
}

void check_line_numbers(const CheckedLine& line, std::vector<CheckFinding>& findings) {
    // Blank and unknown lines have negative types and leave here with the comments.
    if (line.type < 1 || line.fields.size() < 2) {
        return;
    }
    CheckSeverity severity = CheckSeverity::error;
    const std::string colour = colour_problem(line.fields[1], severity);
    if (!colour.empty()) {
        findings.push_back(CheckFinding{line.number, severity, colour});
    }
    // The numbers: all fields after the colour but a reference's name.
    const std::size_t end =
        line.type == 1 ? std::min<std::size_t>(14, line.fields.size()) : line.fields.size();
    std::array<FormCount, k_form_texts.size()> counts{};
    // A line with too few fields is still checked as far as it goes. In a reference the loop stops
    // before field index 14, where the name starts.
    for (std::size_t k = 2; k < end; ++k) {
        NumberForm form = number_form(line.fields[k]);
        // Indexes 2 to 4 are the position and 5 to 13 the matrix. Only the limit on decimals is
        // lifted for the matrix; its other forms still count.
        const bool matrix_entry = line.type == 1 && k >= 5;
        if (form == NumberForm::long_fraction && matrix_entry) {
            form = NumberForm::plain;
        }
        FormCount& count = counts[static_cast<std::size_t>(form)];
        if (count.count++ == 0) {
            count.first_field = k;
        }
    }
    for (std::size_t f = 1; f < counts.size(); ++f) {
        const FormCount& count = counts[f];
        if (count.count == 0) {
            continue;
        }
        // Fields are shown from 1, so index 2 is "field 3". With 1.50 at indexes 2 and 4 the text
        // is: a fraction ending in zeros: field 3 "1.50" (and 1 more on the line).
        std::string text = std::string(k_form_texts[f].text) + ": field " +
                           std::to_string(count.first_field + 1) + " \"" +
                           std::string(line.fields[count.first_field]) + '"';
        if (count.count > 1) {
            text += " (and " + std::to_string(count.count - 1) + " more on the line)";
        }
        findings.push_back(CheckFinding{line.number, k_form_texts[f].severity, text});
    }
}

} // namespace spanrel
