/*
 * Runs the checks of a part file over its text and turns what they find into output. check_part
 * reads the text into lines once, lets each check append to one shared vector, and sorts that
 * vector by line. The remaining functions only read it: two write plain text, one JSON, and their
 * totals agree because both rest on error_count.
 */
#include "curves/part_check.h"

#include <algorithm>
#include <cstddef>

#include "curves/check_duplicates.h"
#include "curves/check_geometry.h"
#include "curves/check_header.h"
#include "curves/check_numbers.h"
#include "text/json_text.h"

namespace spanrel {

namespace {

const char* severity_text(CheckSeverity severity) {
    return severity == CheckSeverity::error ? "error" : "warning";
}

// Zero takes the plural, so a file without findings reads "0 errors, 0 warnings".
std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

std::vector<CheckFinding> check_part(std::string_view text, std::string_view file_name) {
    std::vector<CheckFinding> findings;
    // Reading comes first because the later checks work on these lines; it is handed the findings
    // as well.
    const std::vector<CheckedLine> lines = read_checked_lines(text, check_line_numbers, findings);
    check_header(lines, file_name, findings);
    check_geometry(lines, findings);
    check_duplicates(lines, findings);
    // Each check starts again from its own first line, so the joined list is out of order. A plain
    // std::sort could swap findings of equal line.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
    return findings;
}

int error_count(const std::vector<CheckFinding>& findings) {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(),
                      [](const CheckFinding& f) { return f.severity == CheckSeverity::error; }));
}

std::string findings_text(const std::vector<CheckFinding>& findings, const std::string& shown) {
    std::string text;
    for (const CheckFinding& finding : findings) {
        text += shown + ':' + std::to_string(finding.line) + ": " +
                severity_text(finding.severity) + ": " + finding.text + '\n';
    }
    return text;
}

std::string findings_summary(const std::vector<CheckFinding>& findings, const std::string& shown) {
    const int errors = error_count(findings);
    // Whatever is not an error counts as a warning, as in severity_text: 3 findings with 2 errors
    // leave 1.
    const int warnings = static_cast<int>(findings.size()) - errors;
    return shown + ": " + counted(errors, "error", "errors") + ", " +
           counted(warnings, "warning", "warnings") + '\n';
}

std::string findings_json(const std::vector<CheckFinding>& findings, const std::string& shown) {
    const int errors = error_count(findings);
    std::string text =
        "{\"file\": " + json_string(shown) + ", \"errors\": " + std::to_string(errors) +
        ", \"warnings\": " + std::to_string(static_cast<int>(findings.size()) - errors) +
        ", \"findings\": [";
    for (std::size_t k = 0; k < findings.size(); ++k) {
        // The comma goes before each finding but the first, since JSON allows none after the last;
        // no findings give an empty array.
        text += (k > 0 ? ",\n " : "\n ");
        text += "{\"line\": " + std::to_string(findings[k].line) + ", \"severity\": \"" +
                severity_text(findings[k].severity) +
                "\", \"text\": " + json_string(findings[k].text) + '}';
    }
    return text + "]}";
}

} // namespace spanrel
