// JSON strings of text/json_text.cpp: quotes and backslashes escaped, every
// control character as \u00XX, and the bytes of UTF-8 passed as they are.
#include "text/json_text.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace spanrel {
namespace {

struct JsonCase {
    const char* name;
    std::string text;
    std::string json;
};

const JsonCase k_json_cases[] = {
    {"empty", "", R"("")"},
    {"plain", "l1.dat", R"("l1.dat")"},
    {"quote_and_backslash", R"(a "b" \c)", R"("a \"b\" \\c")"},
    {"line_ends", "one\r\ntwo\n", R"("one\u000d\u000atwo\u000a")"},
    {"tab_and_nul", std::string("a\tb\0c", 5), R"("a\u0009b\u0000c")"},
    {"last_control_character", "\x1f", R"("\u001f")"},
    {"space_is_no_control", " ", R"(" ")"},
    {"delete_passes", "\x7f", "\"\x7f\""},
    {"utf8_passes", "\xe6\x9b\xb2 \xf0\x9f\xa7\xb1", "\"\xe6\x9b\xb2 \xf0\x9f\xa7\xb1\""},
    {"slash_passes", "a/b", R"("a/b")"},
};

/// A case shows by its name in a failure.
void PrintTo(const JsonCase& c, std::ostream* out) {
    *out << c.name;
}

class JsonStringTable : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTable, EscapesWhatJsonNeeds) {
    EXPECT_EQ(json_string(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(JsonText, JsonStringTable, testing::ValuesIn(k_json_cases),
                         test::case_name<JsonCase>);

} // namespace
} // namespace spanrel
