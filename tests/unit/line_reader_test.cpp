#include "lines/line_reader.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace spanrel {
namespace {

const std::string k_heading1 = "\nRead Line File 1...\n";

std::string incomplete(int line_number, int file_number) {
    return "Line " + std::to_string(line_number) + " of Line file " + std::to_string(file_number) +
           " is incomplete; missing coordinates set to 0\n";
}

struct Read {
    bool ok = false;
    std::vector<Segment> segments;
    std::vector<EndLink> links;
    std::string console;
};

Read read(const std::string& file_text, int file_number = 1) {
    std::istringstream file(file_text);
    std::ostringstream console;
    Read result;
    result.ok = read_line_file(file_number, file, result.segments, result.links, console);
    result.console = console.str();
    return result;
}

void expect_segment(const Segment& actual, const Segment& expected, const std::string& context) {
    EXPECT_EQ(actual.start.x, expected.start.x) << context;
    EXPECT_EQ(actual.start.y, expected.start.y) << context;
    EXPECT_EQ(actual.start.z, expected.start.z) << context;
    EXPECT_EQ(actual.end.x, expected.end.x) << context;
    EXPECT_EQ(actual.end.y, expected.end.y) << context;
    EXPECT_EQ(actual.end.z, expected.end.z) << context;
}

enum class Outcome { passed_over, complete, incomplete };

struct LineCase {
    const char* text;
    Outcome outcome;
    Segment segment; ///< for complete and incomplete lines
};

// One text line, as the whole file, and what the reader must make of it.
TEST(LineReader, OneLine) {
    const Segment k_123456{{1, 2, 3}, {4, 5, 6}};
    const Segment k_zero{{0, 0, 0}, {0, 0, 0}};
    const LineCase cases[] = {
        // Line types.
        {"2 24 0 0 0 10 0 0", Outcome::complete, {{0, 0, 0}, {10, 0, 0}}},
        {"   \t2 16 1 2 3 4 5 6", Outcome::complete, k_123456},
        {"+2 16 1 2 3 4 5 6", Outcome::complete, k_123456},
        {"02 16 1 2 3 4 5 6", Outcome::complete, k_123456},
        {" 2  24\t1 2 3 4 5 6", Outcome::complete, k_123456},
        {"2\t16\v1\f2 3 4 5 6", Outcome::complete, k_123456},
        {"2.5 16 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2", Outcome::incomplete, k_zero},
        {"2x 16 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"", Outcome::passed_over, {}},
        {"   ", Outcome::passed_over, {}},
        {"0 comment 2 16 1 2 3 4 5 6", Outcome::passed_over, {}},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.dat", Outcome::passed_over, {}},
        {"3 16 1 2 3 4 5 6 7 8 9", Outcome::passed_over, {}},
        {"4 16 1 2 3 4 5 6 7 8 9 10 11 12", Outcome::passed_over, {}},
        {"5 24 1 2 3 4 5 6 7 8 9 10 11 12", Outcome::passed_over, {}},
        {"-2 16 1 2 3 4 5 6", Outcome::passed_over, {}},
        {"+ 2 16 1 2 3 4 5 6", Outcome::passed_over, {}},
        {"x2 16 1 2 3 4 5 6", Outcome::passed_over, {}},
        {"20 16 1 2 3 4 5 6", Outcome::passed_over, {}},
        // 2^32 + 2 wraps to 2 in 32-bit arithmetic; out of range is no type 2.
        {"4294967298 16 1 2 3 4 5 6", Outcome::passed_over, {}},
        {"18446744073709551618 16 1 2 3 4 5 6", Outcome::passed_over, {}},
        {"-99999999999999999999999999999999999998 16 1 2 3 4 5 6", Outcome::passed_over, {}},
        // Colours.
        {"2 -1 1 2 3 4 5 6", Outcome::complete, k_123456},
        {"2 0x2FF00FF 1 2 3 4 5 6", Outcome::complete, k_123456},
        {"2 0X3abcdef 1 2 3 4 5 6", Outcome::complete, k_123456},
        {"2 #2ABCDEF 1 2 3 4 5 6", Outcome::complete, k_123456},
        {"2\t#2abcdef\t1 2 3 4 5 6", Outcome::complete, k_123456},
        {"2 0x4FF00FF 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 0x2FF00F 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 0x2FF00FF0 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 #3ABCDEF 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 0x2GG00FF 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 2147483647 1 2 3 4 5 6", Outcome::complete, k_123456},
        {"2 -2147483648 1 2 3 4 5 6", Outcome::complete, k_123456},
        {"2 2147483648 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 -2147483649 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 99999999999999999999999 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 24x 1 2 3 4 5 6", Outcome::incomplete, k_zero},
        // After a decimal colour the next field starts where "%d" stopped.
        {"2 24.5 1 2 3 4 5", Outcome::complete, {{0.5, 1, 2}, {3, 4, 5}}},
        // Coordinates.
        {"2 16 1e2 -2.5E-1 +3. .5 0 -7", Outcome::complete, {{100, -0.25, 3}, {0.5, 0, -7}}},
        {"2 16 1.5.5 2 3 4 5", Outcome::complete, {{1.5, 0.5, 2}, {3, 4, 5}}},
        {"2 16 1 2 3 4 5 6 7 extra text", Outcome::complete, k_123456},
        {"2 16 1 2 3 4 5 6x", Outcome::complete, k_123456},
        {"2 16 1 2 3 4 5", Outcome::incomplete, {{1, 2, 3}, {4, 5, 0}}},
        {"2 16", Outcome::incomplete, k_zero},
        {"2 16 1 2 3 inf 5 6", Outcome::incomplete, {{1, 2, 3}, {0, 0, 0}}},
        {"2 16 1 nan 3 4 5 6", Outcome::incomplete, {{1, 0, 0}, {0, 0, 0}}},
        {"2 16 1 2 3 4 5 -INF", Outcome::incomplete, {{1, 2, 3}, {4, 5, 0}}},
        // A hex float reads as the decimal 0 before its x, which stops the parse.
        {"2 16 1 2 3 4 0x1p3 6", Outcome::incomplete, {{1, 2, 3}, {4, 0, 0}}},
        {"2 16 1e999 2 3 4 5 6", Outcome::incomplete, k_zero},
        {"2 16 1 2 3 4 5 -1e999", Outcome::incomplete, {{1, 2, 3}, {4, 5, 0}}},
        // Too small for a double: the nearest double, zero, as strtod gives it.
        {"2 16 1 2 3 1e-999 5 6", Outcome::complete, {{1, 2, 3}, {0, 5, 6}}},
        {"2 16 1e 2 3 4 5 6", Outcome::incomplete, {{1, 0, 0}, {0, 0, 0}}},
        {"2 16 1 2 3 4 5 .", Outcome::incomplete, {{1, 2, 3}, {4, 5, 0}}},
        {"2 16 1 2 3 4 5 +", Outcome::incomplete, {{1, 2, 3}, {4, 5, 0}}},
    };
    for (const LineCase& c : cases) {
        const std::string context = std::string("line \"") + c.text + "\"";
        const Read result = read(c.text);
        ASSERT_TRUE(result.ok) << context;
        if (c.outcome == Outcome::passed_over) {
            EXPECT_TRUE(result.segments.empty()) << context;
            EXPECT_EQ(result.console, k_heading1) << context;
            continue;
        }
        ASSERT_EQ(result.segments.size(), 1u) << context;
        expect_segment(result.segments[0], c.segment, context);
        EXPECT_EQ(result.console,
                  k_heading1 + (c.outcome == Outcome::incomplete ? incomplete(1, 1) : ""))
            << context;
        ASSERT_EQ(result.links.size(), 2u) << context;
        EXPECT_EQ(result.links[0].partner_segment, k_end_free) << context;
        EXPECT_EQ(result.links[1].partner_segment, k_end_free) << context;
    }
}

TEST(LineReader, CoordinatesKeepTheirBits) {
    const Read result = read("2 16 -0 0.1 99999.99999999999 1.7976931348623157e308 "
                             "4.9406564584124654e-324 -2.5e-3\n");
    ASSERT_EQ(result.segments.size(), 1u);
    const Segment& s = result.segments[0];
    EXPECT_TRUE(std::signbit(s.start.x));
    EXPECT_EQ(s.start.y, 0.1);
    EXPECT_EQ(s.start.z, 99999.99999999999);
    EXPECT_EQ(s.end.x, 1.7976931348623157e308);
    EXPECT_EQ(s.end.y, 4.9406564584124654e-324);
    EXPECT_EQ(s.end.z, -0.0025);
    EXPECT_EQ(result.console, k_heading1);
}

// A coordinate too small for a double reads as the double strtod gives: a
// subnormal, or zero with the number's sign. Only overflow stops the parse.
TEST(LineReader, TinyCoordinatesReadAsTheNearestDouble) {
    const char* const numbers[] = {
        "1e-400",
        "-1e-400",
        "-0e-999",
        "0.0001e-330",
        "-1e-99999999999999999999",
        "2.4703282292062327e-324", // just below half the least subnormal: zero
        "2.4703282292062328e-324", // just above: the least subnormal
        "-3e-324",
        "1e-320",
        "-2.2250738585072011e-308",
        "1e-310",
    };
    for (const char* number : numbers) {
        const std::string context = std::string("z2 = ") + number;
        const Read result = read(std::string("2 16 1 2 3 4 5 ") + number + "\n");
        ASSERT_EQ(result.segments.size(), 1u) << context;
        const double z = result.segments[0].end.z;
        const double expected = std::strtod(number, nullptr);
        EXPECT_EQ(z, expected) << context;
        EXPECT_EQ(std::signbit(z), std::signbit(expected)) << context;
        EXPECT_EQ(result.console, k_heading1) << context;
    }
    // Beyond the double range, both ways: the line is incomplete there.
    for (const char* number : {"1.8e308", "-1e309"}) {
        const Read result = read(std::string("2 16 1 2 3 4 5 ") + number + "\n");
        ASSERT_EQ(result.segments.size(), 1u) << number;
        EXPECT_EQ(result.segments[0].end.z, 0.0) << number;
        EXPECT_EQ(result.console, k_heading1 + incomplete(1, 1)) << number;
    }
}

// Line numbers count every physical line, blank and comment lines too, with
// LF and CR LF ends alike; a lone CR is no line end.
TEST(LineReader, IncompleteMessagesNameThePhysicalLine) {
    const std::string file = "0 Name: curve.dat\r\n"
                             "\r\n"
                             "2 24 0 0 0 1 0 0\r\n"
                             "2 24 1 0 0 2\r\n"
                             "0 a\rb\n"
                             "2 24 2 0 0 3 0 0\n"
                             "2 24 3 0 0\r";
    const Read result = read(file, 2);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.segments.size(), 4u);
    expect_segment(result.segments[0], {{0, 0, 0}, {1, 0, 0}}, "segment 0");
    expect_segment(result.segments[1], {{1, 0, 0}, {2, 0, 0}}, "segment 1");
    expect_segment(result.segments[2], {{2, 0, 0}, {3, 0, 0}}, "segment 2");
    expect_segment(result.segments[3], {{3, 0, 0}, {0, 0, 0}}, "segment 3");
    EXPECT_EQ(result.console, "\nRead Line File 2...\n" + incomplete(4, 2) + incomplete(7, 2));
}

TEST(LineReader, ByteOrderMarkOnlyAtTheStart) {
    const std::string bom = "\xEF\xBB\xBF";
    const Read at_start = read(bom + "2 16 1 2 3 4 5 6\r\n");
    ASSERT_EQ(at_start.segments.size(), 1u);
    expect_segment(at_start.segments[0], {{1, 2, 3}, {4, 5, 6}}, "BOM at the start");
    EXPECT_EQ(at_start.console, k_heading1);

    // Elsewhere the mark is text that begins no integer.
    const Read later = read("0 x\n" + bom + "2 16 1 2 3 4 5 6\n");
    EXPECT_TRUE(later.segments.empty());
}

// A comment longer than any fixed line buffer: its tail must not become an
// edge line of its own.
TEST(LineReader, LongLinesAreReadWhole) {
    const std::string tail = "2 16 1 2 3 4 5 6";
    for (const std::size_t head : {std::size_t{1023}, std::size_t{2046}, std::size_t{5000}}) {
        const std::string comment = "0 " + std::string(head - 2, 'a');
        const Read result = read(comment + tail + "\r\n" + "2 16 7 8 9 10 11 12\n");
        ASSERT_EQ(result.segments.size(), 1u) << "comment of " << head << " characters";
        expect_segment(result.segments[0], {{7, 8, 9}, {10, 11, 12}}, "the real edge line");
    }
    // A long edge line is one line too; its padding is text after the sixth
    // coordinate.
    const Read padded = read("2 16 1 2 3 4 5 6" + std::string(2000, ' ') + tail + "\n");
    ASSERT_EQ(padded.segments.size(), 1u);
    EXPECT_EQ(padded.console, k_heading1);
}

// Lines are parsed from their first k_line_prefix bytes; what lies beyond is
// skipped, however long, and the next line is read as usual.
TEST(LineReader, LongLinesAreParsedFromTheirPrefix) {
    const std::string fields = "2 16 1 2 3 4 5 6";
    const std::string next = "2 16 7 8 9 10 11 12\n";
    const Segment k_123456{{1, 2, 3}, {4, 5, 6}};
    const Segment k_next{{7, 8, 9}, {10, 11, 12}};
    /// Blanks that bring `head` up to `length` bytes.
    auto padded = [](const std::string& head, std::size_t length) {
        return head + std::string(length - head.size(), ' ');
    };
    struct PrefixCase {
        const char* name;
        std::string file;
        std::vector<Segment> segments;
        std::string console;
    };
    const PrefixCase cases[] = {
        // Up to the bound every byte is parsed: the fields end the line.
        {"fields end a line of exactly the prefix",
         padded("2 16", k_line_prefix - 12) + " 1 2 3 4 5 6\n" + next,
         {k_123456, k_next},
         k_heading1},
        {"the same with a CR LF end",
         padded("2 16", k_line_prefix - 12) + " 1 2 3 4 5 6\r\n" + next,
         {k_123456, k_next},
         k_heading1},
        {"the same as the last line, without a line end",
         next + padded("2 16", k_line_prefix - 12) + " 1 2 3 4 5 6",
         {k_next, k_123456},
         k_heading1},
        // One byte more and the last field is cut: "6" is no longer seen.
        {"the last field beyond the prefix",
         padded("2 16", k_line_prefix - 11) + " 1 2 3 4 5 6\n" + next,
         {{{1, 2, 3}, {4, 5, 0}}, k_next},
         k_heading1 + incomplete(1, 1)},
        // The bound falls inside a number: its digits before it are read.
        {"a number cut by the bound",
         padded("2 16", k_line_prefix - 12) + " 1 2 3 4 5 678\n" + next,
         {{{1, 2, 3}, {4, 5, 6}}, k_next},
         k_heading1},
        {"an edge line far longer than the prefix",
         padded(fields, 3 * k_line_prefix + 5) + "2 16 9 9 9 9 9 9\n" + next,
         {k_123456, k_next},
         k_heading1},
        // The tail of a long comment never becomes an edge line, even where
        // it starts right at the bound.
        {"a comment with an edge line at the bound",
         padded("0", k_line_prefix) + fields + "\n" + next,
         {k_next},
         k_heading1},
        {"a comment of several prefixes",
         padded("0", 2 * k_line_prefix) + fields + padded("", k_line_prefix) + fields + "\n" + next,
         {k_next},
         k_heading1},
        {"a long comment as the last line",
         next + padded("0", 2 * k_line_prefix + 1) + fields,
         {k_next},
         k_heading1},
        // Line numbers still count lines, not prefixes.
        {"line numbers after a long line",
         padded("0", 3 * k_line_prefix) + "\n" + "2 16 1\n",
         {{{1, 0, 0}, {0, 0, 0}}},
         k_heading1 + incomplete(2, 1)},
    };
    for (const PrefixCase& c : cases) {
        const Read result = read(c.file);
        ASSERT_TRUE(result.ok) << c.name;
        ASSERT_EQ(result.segments.size(), c.segments.size()) << c.name;
        for (std::size_t k = 0; k < c.segments.size(); ++k) {
            expect_segment(result.segments[k], c.segments[k],
                           std::string(c.name) + ", segment " + std::to_string(k));
        }
        EXPECT_EQ(result.console, c.console) << c.name;
    }
}

// Below the bound every line is read whole, whatever its length: the six
// coordinates at the very end of a line of each length around the sizes a
// reader's buffers might have, with either line end, and a comment of that
// length before an edge line.
TEST(LineReader, LinesOfEveryLengthBelowTheBound) {
    const std::string fields = " 1 2 3 4 5 6";
    const std::string next = "2 16 7 8 9 10 11 12\n";
    std::vector<std::size_t> lengths;
    for (const std::size_t size : {std::size_t{1024}, std::size_t{4096}, std::size_t{8192},
                                   std::size_t{65536}, k_line_prefix}) {
        for (std::size_t length = size - 2; length <= size + 1 && length <= k_line_prefix;
             ++length) {
            lengths.push_back(length);
        }
    }
    for (const std::size_t length : lengths) {
        for (const char* line_end : {"\n", "\r\n"}) {
            const std::string edge =
                "2 16" + std::string(length - 4 - fields.size(), ' ') + fields + line_end;
            const std::string comment = "0" + std::string(length - 1, 'x') + line_end;
            const std::string context = "lines of " + std::to_string(length) + " bytes, " +
                                        (line_end[0] == '\r' ? "CR LF" : "LF");
            const Read result = read(edge + comment + next + edge);
            ASSERT_EQ(result.segments.size(), 3u) << context;
            expect_segment(result.segments[0], {{1, 2, 3}, {4, 5, 6}}, context + ", first");
            expect_segment(result.segments[1], {{7, 8, 9}, {10, 11, 12}}, context + ", after");
            expect_segment(result.segments[2], {{1, 2, 3}, {4, 5, 6}}, context + ", last");
            EXPECT_EQ(result.console, k_heading1) << context;
        }
    }
}

// Bytes that are no text end no line: NUL bytes and other binary bytes in
// an edge line stop its fields where they stand, a line that begins with one
// begins with no integer, and lines go on at the next line feed.
TEST(LineReader, BinaryBytes) {
    const std::string nul(1, '\0');
    const std::string bom = "\xEF\xBB\xBF";
    const Read result = read("2 16 1 2 3" + nul + " 4 5 6\n" +     // line 1
                             nul + "2 16 1 2 3 4 5 6\n" +          // line 2: passed over
                             "2 16 1 2 3 4 5 6" + nul + "\xFF\n" + // line 3
                             "2\x80 16 1 2 3 4 5 6\n" +            // line 4
                             bom + "2 16 1 2 3 4 5 6\n" +          // line 5: passed over
                             "2 16 7 8 9 10 11 12" + nul);         // line 6
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.segments.size(), 4u);
    expect_segment(result.segments[0], {{1, 2, 3}, {0, 0, 0}}, "NUL after the third coordinate");
    expect_segment(result.segments[1], {{1, 2, 3}, {4, 5, 6}}, "bytes after the sixth");
    expect_segment(result.segments[2], {{0, 0, 0}, {0, 0, 0}}, "a byte after the line type");
    expect_segment(result.segments[3], {{7, 8, 9}, {10, 11, 12}}, "NUL at the end of the file");
    EXPECT_EQ(result.console, k_heading1 + incomplete(1, 1) + incomplete(4, 1));
}

std::string edge_line(int k) {
    return "2 24 " + std::to_string(k) + " 0 0 " + std::to_string(k + 1) + " 0 0\n";
}

// 2000 edge lines among other lines are accepted whole, in file order.
TEST(LineReader, LimitReachedExactly) {
    std::string file;
    for (int k = 0; k < k_max_edge_lines; ++k) {
        file += "0 comment\n" + edge_line(k) + "3 16 0 0 0 1 0 0 0 1 0\n";
    }
    file += "0 after the last\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 p.dat\n";
    const Read result = read(file);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.segments.size(), static_cast<std::size_t>(k_max_edge_lines));
    ASSERT_EQ(result.links.size(), 2 * static_cast<std::size_t>(k_max_edge_lines));
    for (int k = 0; k < k_max_edge_lines; ++k) {
        ASSERT_EQ(result.segments[static_cast<std::size_t>(k)].start.x, k) << "segment " << k;
        ASSERT_EQ(result.links[2 * static_cast<std::size_t>(k) + 1].partner_segment, k_end_free);
    }
    EXPECT_EQ(result.console, k_heading1);
}

TEST(LineReader, LimitPassed) {
    std::string file;
    for (int k = 0; k < k_max_edge_lines; ++k) {
        file += edge_line(k);
    }
    // The 2001st edge line as the very last line, without a line end.
    {
        const Read result = read(file + "0 x\n2 24 0 0 0 1 0");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.segments.size(), static_cast<std::size_t>(k_max_edge_lines));
        EXPECT_EQ(result.console, k_heading1 + "Too many lines in file 1\n");
    }
    // Nothing after the 2001st line is read: the incomplete line behind it
    // prints nothing.
    {
        std::istringstream stream(file + "2\n2 16\n0 rest\n");
        std::ostringstream console;
        std::vector<Segment> segments;
        std::vector<EndLink> links;
        EXPECT_FALSE(read_line_file(2, stream, segments, links, console));
        EXPECT_EQ(console.str(), "\nRead Line File 2...\nToo many lines in file 2\n");
        std::string rest;
        std::getline(stream, rest);
        EXPECT_EQ(rest, "2 16");
    }
}

// The second file takes the places of the first: records and links restart.
TEST(LineReader, SecondFileReplacesTheFirst) {
    std::vector<Segment> segments;
    std::vector<EndLink> links;
    std::ostringstream console;
    std::istringstream file1("2 16 0 0 0 1 0 0\n2 16 1 0 0 2 0 0\n2 16 2 0 0 3 0 0\n");
    ASSERT_TRUE(read_line_file(1, file1, segments, links, console));
    for (EndLink& link : links) {
        link = {k_end_walked, 1};
    }
    std::istringstream file2("2 16 5 5 5 6 6 6\n");
    ASSERT_TRUE(read_line_file(2, file2, segments, links, console));
    ASSERT_EQ(segments.size(), 1u);
    expect_segment(segments[0], {{5, 5, 5}, {6, 6, 6}}, "file 2");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].partner_segment, k_end_free);
    EXPECT_EQ(links[1].partner_segment, k_end_free);
}

TEST(LineReader, EmptyFile) {
    const Read result = read("");
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.segments.empty());
    EXPECT_TRUE(result.links.empty());
    EXPECT_EQ(result.console, k_heading1);
}

} // namespace
} // namespace spanrel
