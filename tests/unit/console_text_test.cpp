// The phases' console texts as formats (text/console_text.cpp): each %d
// takes the next count, and the text around the counts is found again.
#include "text/console_text.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "lines/line_texts.h"
#include "refine/refine.h"

namespace spanrel {
namespace {

// Counts are written in decimal with their sign and nothing between them, so -3 and 12345678901,
// the latter too big for 32 bits, run together as -312345678901. A %d left without a count stays
// in the text.
TEST(ConsoleText, EachCountTakesTheNextPlace) {
    const struct {
        std::string_view format;
        // Braced initialization of the array keeps each list's values alive as long as cases
        // itself.
        std::initializer_list<long long> counts;
        std::string text;
    } cases[] = {
        {"\nWriting output file\n", {}, "\nWriting output file\n"},
        {line_texts::lines_read, {42, 2}, "42 Lines in Line file 2\n"},
        {refine_texts::condensed, {0, 0}, "0 Triangle(s) condensed into 0 Quad(s)\n"},
        {line_texts::too_many_segments,
         {1, 1000000},
         "Too many segments in Line file 1 (more than 1000000); use a larger -l\n"},
        {"%d%d", {-3, 12345678901LL}, "-312345678901"},
        {"no room: %d", {}, "no room: %d"},
    };
    for (const auto& c : cases) {
        // A fresh stream for each case, so str() holds that case's text alone.
        std::ostringstream console;
        write_console_text(console, c.format, c.counts);
        EXPECT_EQ(console.str(), c.text) << c.format;
    }
}

TEST(ConsoleText, TextBeforeTheFirstAndAfterTheLastCount) {
    EXPECT_EQ(console_text_prefix(line_texts::too_many_lines), "Too many lines in file ");
    // Without a %d the whole text is the prefix, newline included.
    EXPECT_EQ(console_text_prefix("no count\n"), "no count\n");
    // The suffix stops before the final newline, so a format whose last count is followed only by
    // a newline has an empty one.
    EXPECT_EQ(console_text_suffix(refine_texts::lines_created), " Conditional Line(s) created");
    EXPECT_EQ(console_text_suffix(line_texts::lines_read), "");
}

} // namespace
} // namespace spanrel
