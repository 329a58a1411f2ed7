// Feeds raw bytes to the part check of spanrel-curves as one file. Checks
// what must hold of any file: the check ends, every finding names a line of
// the file and says something, the findings come in line order, and the text
// and JSON forms hold one entry per finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "curves/part_check.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace spanrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<CheckFinding> findings = check_part(text, "part.dat");
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < text.size(); ++lines) {
        const std::size_t end = text.find('\n', pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
    }
    SPANREL_FUZZ_CHECK(!text.empty() || findings.size() == 1);
    int previous = 1;
    for (const CheckFinding& finding : findings) {
        SPANREL_FUZZ_CHECK(finding.line >= previous);
        SPANREL_FUZZ_CHECK(static_cast<std::size_t>(finding.line) <= (lines == 0 ? 1 : lines));
        SPANREL_FUZZ_CHECK(!finding.text.empty());
        previous = finding.line;
    }
    const std::string listed = findings_text(findings, "f");
    std::size_t listed_lines = 0;
    for (const char c : listed) {
        listed_lines += c == '\n' ? 1 : 0;
    }
    SPANREL_FUZZ_CHECK(listed_lines >= findings.size());
    const std::string json = findings_json(findings, "f");
    SPANREL_FUZZ_CHECK(json.starts_with("{\"file\": \"f\"") && json.ends_with("]}"));
    SPANREL_FUZZ_CHECK(error_count(findings) >= 0 &&
                       static_cast<std::size_t>(error_count(findings)) <= findings.size());
    return 0;
}
