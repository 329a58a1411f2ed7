// The reading side of spanrel-curves: names, placements, lines, inlining
// with its bounds, and the chains found.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "curves/chains.h"
#include "curves/inliner.h"
#include "curves/ldraw_lines.h"
#include "curves/memory_files.h"
#include "curves/reference_names.h"
#include "curves/transform.h"
#include "tests/unit/test_support.h"
#include "text/decimal_scan.h"

namespace spanrel {
namespace {

// A name is trimmed of spaces and line-end characters at both ends, its backslashes become
// slashes, and its ASCII letters go to lower case. So "  S\3815S01.DAT \r" gives "s/3815s01.dat",
// while the space inside "My Part.dat" stays, being part of the name.
TEST(ReferenceNames, MatchedWhateverTheCaseAndSeparator) {
    struct Case {
        const char* written;
        const char* normal;
    };
    const Case cases[] = {
        {"4-4edge.dat", "4-4edge.dat"},
        {"  S\\3815S01.DAT \r", "s/3815s01.dat"},
        {"48\\4-4EDGE.dat", "48/4-4edge.dat"},
        {"8/1-4Edge.Dat", "8/1-4edge.dat"},
        {"My Part.dat", "my part.dat"},
        {"\xC3\x84rm.DAT", "\xC3\x84rm.dat"}, // bytes outside ASCII stay as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalise_reference_name(c.written), c.normal) << c.written;
    }
}

TEST(Placement, AppliedAndComposedAsTypeOneLinesNest) {
    // A fresh Placement must be the identity, since m[1][1] is left unset here and yet y passes
    // through unscaled. The entries 2 and -2 double lengths as they turn: (0, 1, 1) goes to x = 5
    // + 2*1 = 7, y = -8 + 1 = -7, z = 3 + 0 = 3.
    Placement turn; // a quarter turn about y, then moved
    turn.offset = Point3{5.0, -8.0, 3.0};
    turn.m[0][0] = 0.0;
    turn.m[0][2] = 2.0;
    turn.m[2][0] = -2.0;
    turn.m[2][2] = 0.0;
    EXPECT_TRUE(test::same(apply_placement(turn, Point3{1.0, 0.0, 0.0}), Point3{5.0, -8.0, 1.0}));
    EXPECT_TRUE(test::same(apply_placement(turn, Point3{0.0, 1.0, 1.0}), Point3{7.0, -7.0, 3.0}));

    // A skew and a mirror in y, so that the order of composing shows in the result.
    Placement shear;
    shear.offset = Point3{1.0, 2.0, 4.0};
    shear.m[0][1] = 3.0;
    shear.m[1][1] = -1.0;
    // The second argument acts first, as an inner reference does. For (1, 2, 3) the shear gives
    // (8, 0, 7) and the turn takes that to (19, -8, -13). With the arguments swapped the result
    // would be (-6, 8, 5), so a mix-up cannot pass unnoticed.
    const Placement both = compose_placements(turn, shear);
    for (const Point3& p : {Point3{0.0, 0.0, 0.0}, Point3{1.0, 2.0, 3.0}, Point3{-4.0, 0.5, 8.0}}) {
        const Point3 stepwise = apply_placement(turn, apply_placement(shear, p));
        EXPECT_TRUE(test::same(apply_placement(both, p), stepwise)) << test::text(p);
    }
}

TEST(LdrawLines, KindsAndFields) {
    struct Case {
        const char* text;
        LineKind kind;
    };
    // An edge needs exactly one colour and six finite numbers, with nothing after them but blanks,
    // so 1e999 and nan are refused. The fields of types 3 and 5 are not checked, as "5 24 junk"
    // shows. The type must be the single digit alone: "02" is invalid. In the reference that ends
    // in x.dat, the name stands where the twelfth number should be.
    const Case cases[] = {
        {"", LineKind::blank},
        {"   \t", LineKind::blank},
        {"0 BFC INVERTNEXT", LineKind::comment},
        {"0", LineKind::comment},
        {"3 16 0 0 0 1 0 0 0 0 1", LineKind::other},
        {"5 24 junk", LineKind::other},
        {"2 24 0 0 0 1 0 0", LineKind::edge},
        {" 2\t0x2FF0000 1e2 -.5 +3 1. 0 0 ", LineKind::edge},
        {"2 24 0 0 0 1 0", LineKind::invalid},
        {"2 24 0 0 0 1 0 0 7", LineKind::invalid},
        {"2 24 0 0 0 1 0 x", LineKind::invalid},
        {"2 24 0 0 0 1 0 1e999", LineKind::invalid},
        {"2 24 0 0 0 1 0 nan", LineKind::invalid},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a b.dat", LineKind::reference},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1", LineKind::invalid},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 x.dat", LineKind::invalid},
        {"6 1 2 3", LineKind::invalid},
        {"02 24 0 0 0 1 0 0", LineKind::invalid},
        {"x", LineKind::invalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_ldraw_line(c.text).kind, c.kind) << c.text;
    }
    // Covers the number forms the general reading must accept: an exponent, a bare leading point,
    // a plus sign, and a tab between fields.
    const ParsedLine edge = parse_ldraw_line(" 2\t0x2FF0000 1e2 -.5 +3 1. 0 0 ");
    EXPECT_EQ(edge.colour, "0x2FF0000");
    EXPECT_TRUE(test::same(edge.a, Point3{100.0, -0.5, 3.0}));
    // Every number differs, so a swapped field would show. The first three are the offset and the
    // other nine fill m row by row: 4 5 6, then 7 8 9, then 10 11 12, which puts 9 at m[1][2].
    const ParsedLine reference =
        parse_ldraw_line("1 4 1 2 3 4 5 6 7 8 9 10 11 12  S\\My Sub.dat  ");
    // The name comes back as written, with its case, backslash and inner space. Only the blanks
    // around it are dropped, and normalising is left to normalise_reference_name.
    EXPECT_EQ(reference.name, "S\\My Sub.dat");
    EXPECT_TRUE(test::same(reference.placement.offset, Point3{1.0, 2.0, 3.0}));
    EXPECT_EQ(reference.placement.m[0][0], 4.0);
    EXPECT_EQ(reference.placement.m[1][2], 9.0);
    EXPECT_EQ(reference.placement.m[2][2], 12.0);
}

TEST(LdrawLines, EdgeLinesInTheUsualFormReadAsAnyOther) {
    // "2 COLOUR X Y Z X Y Z" with single spaces is read the quick way; a
    // space before the line type sends the same fields the general way.
    // Lines close to the usual form must come out the same both ways.
    const char* const lines[] = {
        "2 24 0 0 0 1 0 0",
        "2 16 -1.5 2.25 -0 .5 5. -.125",
        "2 4 123456789012345 0 0 0 0 -999999999999999",
        "2 4 1234567890123456 0 0 0 0 1",
        "2 24 0 0 0 1 0 0 ",
        "2 24 0 0 0 1 0 0\t",
        "2 24  0 0 0 1 0 0",
        "2 24 0\t0 0 1 0 0",
        "2 24 +1 0 0 1 0 0",
        "2 24 1e2 0 0 1 0 0",
        "2 0x2FF0000 0 0 0 1 0 0",
        "2 24a 0 0 0 1 0 0",
        "2 24\t0 0 0 1 0 0",
        "2 24 0 0 0 1 0",
        "2 24 0 0 0 1 0 0 7",
        "2 24 0 0 0 1 0 -",
        "2 24 0 0 0 1 0 x",
        "2 24 0 0 0 1 0 1e999",
        "2 24",
        "2 ",
        "2 24 ",
    };
    // Points are compared by their bits because == holds 0 and -0 to be equal, and a lost minus
    // sign on a field such as "-0" would go unseen.
    const auto bits = [](const Point3& p) {
        return std::array<std::uint64_t, 3>{std::bit_cast<std::uint64_t>(p.x),
                                            std::bit_cast<std::uint64_t>(p.y),
                                            std::bit_cast<std::uint64_t>(p.z)};
    };
    for (const char* text : lines) {
        const ParsedLine quick = parse_ldraw_line(text);
        // Kept in a named string because the parsed line's colour is a view into this text and is
        // still read below.
        const std::string spaced = std::string(" ") + text;
        const ParsedLine general = parse_ldraw_line(spaced);
        EXPECT_EQ(quick.kind, general.kind) << text;
        // Compares the message texts, not the pointers, and also accepts a null on both sides.
        EXPECT_STREQ(quick.problem, general.problem) << text;
        EXPECT_EQ(quick.colour, general.colour) << text;
        // The points are compared for refused lines too, so both ways must leave the same values
        // in a and b when a line fails part of the way through.
        EXPECT_EQ(bits(quick.a), bits(general.a)) << text;
        EXPECT_EQ(bits(quick.b), bits(general.b)) << text;
    }
}

TEST(LdrawLines, EdgeLinesReadWhereTheyLieAsAnyOther) {
    // read_usual_edge_line reads a line within its text, up to its line end,
    // and must read what parse_ldraw_line reads from the line split off, or
    // leave the line to it. `usual`: whether it must take the line.
    struct Case {
        std::string text;
        bool usual;
    };
    // A line is taken only in the plain form: single spaces, no plus sign or exponent, and a line
    // end or the end of the text straight after the last number. A number's digits, read as one
    // integer without the point, may go up to 2^53, so 9007199254740992 is taken and
    // 9007199254740993 is left. Strings holding a NUL are given their length, since building from
    // the bare literal would stop at the NUL.
    const Case cases[] = {
        {"2 24 0 0 0 1 0 0", true},
        {"2 24 0 0 0 1 0 0\n2 24 9 9 9 9 9 9", true},
        {"2 24 0 0 0 1 0 0\r\n", true},
        {"2 24 0 0 0 1 0 0\r", true},
        {"2 24 0 0 0 1 0 0\r2 24 1 1 1 1 1 1", false},
        {"2 24 0 0 0 1 0 0\r\r\n", false},
        {"2 24 0 0 0 1 0 0 \n", false},
        {"2 24 0 0 0 1 0 0\t\n", false},
        {std::string("2 24 0 0 0 1 0 0\0\n", 18), false},
        {std::string("2 24 0 0 0 1 0\0 0\n", 19), false},
        {"2 16 -1.5 2.25 -0 .5 5. -.125\n", true},
        {"2 4 123456789012345 0 0 0 0 -999999999999999\n", true},
        {"2 4 9007199254740992 0 0 0 0 0.9007199254740992\n", true},
        {"2 4 9007199254740993 0 0 0 0 1\n", false},
        {"2 4 1 0 0 0 0 1234567890.123456789\n", false},
        {"2 4 1 0 0 0 0 12345678901234567890\n", false},
        {"2 24 +1 0 0 1 0 0\n", false},
        {"2 24 1e2 0 0 1 0 0\n", false},
        {"2 24 1.2.3 0 0 1 0 0\n", false},
        {"2 24 - 0 0 1 0 0\n", false},
        {"2 24 . 0 0 1 0 0\n", false},
        {"2 24 0 0 0 1 0 -\n", false},
        {"2 24 0 0 0 1 0 .\n", false},
        {"2 24 0 0 0 1 0 0.", true},
        {"2 24 0 0 0 1 0\n", false},
        {"2 24 0 0 0 1 0 0 7\n", false},
        {"2 0x2FF0000 0 0 0 1 0 0\n", false},
        {"2  24 0 0 0 1 0 0\n", false},
        {"2 24  0 0 0 1 0 0\n", false},
        {" 2 24 0 0 0 1 0 0\n", false},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n", false},
        {"2", false},
        {"2 ", false},
        {"2 24", false},
        {"2 24 ", false},
        {"2 24 0 0 0 1 0 ", false},
    };
    const auto bits = [](const Point3& p) {
        return std::array<std::uint64_t, 3>{std::bit_cast<std::uint64_t>(p.x),
                                            std::bit_cast<std::uint64_t>(p.y),
                                            std::bit_cast<std::uint64_t>(p.z)};
    };
    for (const Case& c : cases) {
        // Only the first line counts; what follows it in some cases is there to show that the
        // reader stops in time. The view points into c.text, which is what lets its end be
        // compared with the returned pointer below.
        const std::string_view line = split_lines(c.text).at(0);
        EdgeFields quick;
        const char* const end =
            read_usual_edge_line(c.text.data(), c.text.data() + c.text.size(), quick);
        // A null return means the line is left to the general parser, not that it is wrong: "2 24
        // +1 0 0 1 0 0" is a good edge line that is still passed over.
        EXPECT_EQ(end != nullptr, c.usual) << c.text;
        if (end == nullptr) {
            continue;
        }
        // The pointer must stop at the end of the line's content, before any line-end characters,
        // so the caller still has those to step over.
        EXPECT_EQ(end, line.data() + line.size()) << c.text;
        const std::string spaced = " " + std::string(line);
        const ParsedLine general = parse_ldraw_line(spaced);
        // Whatever the quick reader takes, the general parser must accept as well; otherwise a
        // malformed line could slip through as an edge.
        ASSERT_EQ(general.kind, LineKind::edge) << c.text;
        EXPECT_EQ(quick.colour, general.colour) << c.text;
        EXPECT_EQ(bits(quick.a), bits(general.a)) << c.text;
        EXPECT_EQ(bits(quick.b), bits(general.b)) << c.text;
    }
}

// Inlines the text top under the name top.dat. The text is passed in directly, so a test need add
// only the sub-files to files, unless a reference back to the top is what it checks.
InlinedEdges inline_text(MemoryFiles& files, const std::string& top,
                         const InlineLimits& limits = {}) {
    return inline_edges(top, "top.dat", "top.dat", "top.dat", files, limits);
}

// The twelve placement numbers of a reference that changes nothing: a zero offset, then the
// identity matrix. The blanks at both ends let a colour go before it and a name after it, as in "1
// 16" + k_identity + "sub.dat".
const char* const k_identity = " 0 0 0 1 0 0 0 1 0 0 0 1 ";

TEST(LdrawLines, NumbersReadAsTheDecimalScanReadsThem) {
    // The quick reading of plain numbers must give scan_decimal's value bit
    // for bit, and refuse what it refuses.
    std::vector<std::string> numbers = {
        "0", "-0", "+0", "5.", ".5", "-.5", "+.25", ".", "-", "+", "007", "1.2.3", "1e5", "1e",
        "0.1", "0.3", "-123.456", "999999999999999", "9999999999999999", "123456789012345.6",
        "0.000000000000001", "1234567.890123", "1,5", "5x", "--1", "1-", "00000000000000000001",
        // Around the quick reading's bounds: 2^53, 19 digits.
        "9007199254740992", "9007199254740993", "-900719925474099.2", "0.9007199254740993",
        "1234567890123456789", "0.0000000000000000001", "-.1234567890123456789",
        "12345678901234567890", "0.00000000000000000001"};
    // The seed is fixed, and the standard lays down this generator's output, so every run tries
    // the same numbers and a failure can be repeated.
    std::mt19937_64 random(7);
    for (int k = 0; k < 2000; ++k) {
        std::string number = (random() & 1) != 0 ? "-" : "";
        // One to 21 digits, which reaches past the 19-digit bound on both sides.
        const int digits = 1 + static_cast<int>(random() % 21);
        // The place runs from 0 to digits + 1, and the loop below reaches only digits - 1, so the
        // two highest values give a number without a point. With three digits, 0 gives ".123", 1
        // gives "1.23", and 3 or 4 gives "123". A point at the very end never arises here, which
        // is why "5." is in the fixed list.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2));
        for (int d = 0; d < digits; ++d) {
            if (d == point) {
                number += '.';
            }
            number += static_cast<char>('0' + random() % 10);
        }
        numbers.push_back(number);
    }
    for (const std::string& number : numbers) {
        // The number stands both first and last, so it is read once with a space after it and once
        // up against the end of the text.
        const std::string text = "2 24 " + number + " 0 0 0 0 " + number;
        const ParsedLine line = parse_ldraw_line(text);
        const DecimalScan scan = scan_decimal(number);
        // The scan may stop early, so it counts only if it covers the whole field: "5x" starts
        // with a number but is not one.
        const bool is_number = scan.status != DecimalStatus::none && scan.length == number.size();
        ASSERT_EQ(line.kind == LineKind::edge, is_number) << number;
        // Read where it lies, a number is the same, and one of up to 15
        // digits without a plus sign or an exponent is read so.
        EdgeFields marked;
        const bool read_marked =
            read_usual_edge_line(text.data(), text.data() + text.size(), marked) != nullptr;
        const auto digits = std::count_if(number.begin(), number.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
        // Fifteen digits stay below 2^53 whatever they are, so here the quick reading has no
        // ground to refuse. Leading zeros count as digits: "0.000000000000001" has 16 and is not
        // demanded. Longer numbers may go either way, and only their value is checked if they are
        // taken.
        if (is_number && digits <= 15 && number.find_first_of("+e") == std::string::npos) {
            EXPECT_TRUE(read_marked) << number;
        }
        if (read_marked) {
            // The quick reading must never take a field that the decimal scan does not read in
            // full.
            EXPECT_TRUE(is_number) << number;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(marked.a.x),
                      std::bit_cast<std::uint64_t>(scan.value))
                << number;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(marked.b.z),
                      std::bit_cast<std::uint64_t>(scan.value))
                << number;
        }
        if (is_number) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(line.a.x),
                      std::bit_cast<std::uint64_t>(scan.value))
                << number;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(line.b.z),
                      std::bit_cast<std::uint64_t>(scan.value))
                << number;
        }
    }
}

TEST(Inlining, LinesEndedAnyWayReadAsSplitAndParsed) {
    // The top file and a sub-file are read line by line, edge lines in the
    // usual form where they lie: the lines and edges must be those of
    // split_lines and parse_ldraw_line, whatever ends the lines.
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside "0 a\0b", which a plain literal turned into a string would
    // lose. The first text is split after \xBF because a hex escape runs on through any hex digit,
    // and the 2 that follows would be drawn into it.
    const std::string texts[] = {
        "\xEF\xBB\xBF"
        "2 24 0 0 0 1 0 0\r\n2 24 1 0 0 2 0 0\n\n0 note\r\n2 16 -0 0 0 .5 0 0"s,
        "2 24 0 0 0 1 0 0\r"s,
        "2 24 0 0 0 1 0 0\r\r\n2 4 1 1 1 2 2 2\r\n\r\n"s,
        "0 a\0b\n2 24 0 0 0 1 0 0\t\n2 24 3 0 0 4 0 0\n"s,
        "   \n\t\n2 24 +1 0 0 1e0 0 0\n2 24 1 0 0 -2.25 0 0\n2\t24 2 0 0 3 0 0\n\n"s,
        "2 24 0 0 0 1 0 0\n0 end\r"s,
        ""s,
        "\n"s,
    };
    // Adding 0.0 turns -0 into 0 and leaves other values alone. The sub-file's points go through a
    // placement, where adding a zero offset to -0 gives 0, so the sign of a zero cannot be
    // expected to last.
    const auto bits = [](const Point3& p) {
        return std::array<std::uint64_t, 3>{std::bit_cast<std::uint64_t>(p.x + 0.0),
                                            std::bit_cast<std::uint64_t>(p.y + 0.0),
                                            std::bit_cast<std::uint64_t>(p.z + 0.0)};
    };
    for (const std::string& text : texts) {
        const std::vector<std::string_view> lines = split_lines(text);
        std::vector<std::string> spaced;
        std::vector<std::pair<int, ParsedLine>> expected;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // The general way, kept: the colour is a view of its text.
            spaced.push_back(" " + std::string(lines[k]));
        }
        // Parsing waits until spaced has stopped growing. When a vector of strings grows, it may
        // move them, and a short string's characters can move with it, which would leave the
        // colour views kept in expected dangling.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const ParsedLine parsed = parse_ldraw_line(spaced[k]);
            ASSERT_NE(parsed.kind, LineKind::invalid) << text;
            if (parsed.kind == LineKind::edge) {
                // Source lines are counted from one.
                expected.emplace_back(static_cast<int>(k) + 1, parsed);
            }
        }
        MemoryFiles files;
        files.add("sub.dat", text);
        const InlinedEdges top = inline_text(files, text);
        // The same text is read once as the top file and once through a single reference. Colour
        // 16 with the identity placement passes colours and points through unchanged, so one set
        // of expected edges serves for both.
        const InlinedEdges sub = inline_text(files, std::string("1 16") + k_identity + "sub.dat");
        ASSERT_TRUE(top.ok) << top.message;
        ASSERT_TRUE(sub.ok) << sub.message;
        ASSERT_EQ(top.lines.size(), lines.size()) << text;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(top.lines[k], lines[k]) << text;
        }
        ASSERT_EQ(top.edges.size(), expected.size()) << text;
        ASSERT_EQ(sub.edges.size(), expected.size()) << text;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const ParsedLine& parsed = expected[k].second;
            for (const InlinedEdges* part : {&top, &sub}) {
                const SourceEdge& edge = part->edges[k];
                // An edge holds an index into the part's own colour table, so the two parts are
                // compared by colour text and not by index.
                EXPECT_EQ(part->colours[static_cast<std::size_t>(edge.colour)], parsed.colour)
                    << text;
                EXPECT_EQ(bits(edge.a), bits(parsed.a)) << text;
                EXPECT_EQ(bits(edge.b), bits(parsed.b)) << text;
            }
            EXPECT_EQ(top.edges[k].source_line, expected[k].first) << text;
            // Edges from a sub-file carry the line of the top file whose reference brought them
            // in, not their line in the sub-file.
            EXPECT_EQ(sub.edges[k].source_line, 1) << text;
        }
    }
    // A NUL after the last number is no line end: the general way refuses it.
    MemoryFiles files;
    const InlinedEdges stopped = inline_text(files, "2 24 0 0 0 1 0 0\n2 24 0 0 0 1 0 0\0\n"s);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.message, "top.dat line 2: an edge line needs a colour and six numbers");
}

// Colour 16 takes the colour of the reference around it, through any number of levels: "1 2"
// passes 2 to middle.dat, whose "1 16" hands it on, so inner.dat's "2 16" comes out as 2. Colours
// 24 and 4 are kept as written, and a 16 in the top file stays 16, having nothing to inherit from.
TEST(Inlining, ColoursInheritThroughReferences) {
    MemoryFiles files;
    files.add("inner.dat", "2 16 0 0 0 1 0 0\n2 24 1 0 0 2 0 0\n2 4 2 0 0 3 0 0\n");
    files.add("middle.dat", std::string("1 16") + k_identity + "inner.dat\n");
    const InlinedEdges part =
        inline_text(files, std::string("1 2") + k_identity + "middle.dat\n2 16 9 9 9 8 8 8\n");
    ASSERT_TRUE(part.ok) << part.message;
    ASSERT_EQ(part.edges.size(), 4u);
    const char* colours[] = {"2", "24", "4", "16"};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(part.colours[static_cast<std::size_t>(part.edges[k].colour)], colours[k]) << k;
    }
    EXPECT_EQ(part.edges[0].source_line, 1);
    EXPECT_EQ(part.edges[3].source_line, 2);
}

TEST(Inlining, OwnFolderThenLibraryThenBuiltIn) {
    MemoryFiles files;
    // The folders are searched in the order given here. Each file below holds an edge of a
    // different length, so b.x tells which file was found.
    files.set_library_folders({"lib/p", "lib/parts"});
    files.add("lib/p/4-4edge.dat", "2 24 0 0 0 5 0 0\n");     // a library's own version
    files.add("lib/parts/s/Thing.DAT", "2 24 0 0 0 6 0 0\n"); // an s\ sub-part
    files.add("sub/thing.dat", "2 24 0 0 0 7 0 0\n");
    files.add("sub/holder.dat", std::string("1 16") + k_identity + "S\\THING.dat\n1 16" +
                                    k_identity + "thing.dat\n1 16" + k_identity + "1-4edge.dat\n");
    const InlinedEdges part =
        inline_text(files, std::string("1 16") + k_identity + "4-4EDGE.dat\n1 16" + k_identity +
                               "sub\\holder.dat\n");
    ASSERT_TRUE(part.ok) << part.message;
    // One edge from each of the three added edge files, and four from the built-in quarter circle.
    // They come in the order of the references, with a sub-file's edges put in where it is
    // referenced.
    ASSERT_EQ(part.edges.size(), 7u);
    EXPECT_EQ(part.edges[0].b.x, 5.0);    // the library's file before the built-in one
    EXPECT_EQ(part.edges[1].b.x, 6.0);    // s\ below the library's parts
    EXPECT_EQ(part.edges[2].b.x, 7.0);    // the referencing file's own folder first
    // A quarter circle in four steps turns 22.5 degrees at each, and cos 22.5 degrees is 0.9239 to
    // four places.
    EXPECT_EQ(part.edges[3].b.x, 0.9239); // built in
}

// A file found in the library resolves its own references from the library folders, not from its
// own folder or the top file's. This keeps a library part the same whatever lies beside the model:
// own.dat means one file to the top and another to lib/parts/holder.dat.
TEST(Inlining, LibraryFilesLookInTheLibraryAlone) {
    MemoryFiles files;
    files.set_library_folders({"lib/p", "lib/parts"});
    files.add("lib/p/4-4edge.dat", "2 24 0 0 0 16 0 0\n");
    files.add("lib/p/8/4-4edge.dat", "2 24 0 0 0 8 0 0\n"); // beside stud6, not meant
    files.add("lib/p/8/stud6.dat", std::string("1 16") + k_identity + "4-4edge.dat\n");
    files.add("lib/p/8/x.dat", std::string("1 16") + k_identity + "8\\4-4edge.dat\n");
    files.add("own.dat", "2 24 0 0 0 3 0 0\n");
    files.add("lib/parts/own.dat", "2 24 0 0 0 4 0 0\n");
    files.add("lib/parts/holder.dat", std::string("1 16") + k_identity + "own.dat\n");
    const InlinedEdges part = inline_text(
        files, std::string("1 16") + k_identity + "8/stud6.dat\n1 16" + k_identity +
                   "8/x.dat\n1 16" + k_identity + "own.dat\n1 16" + k_identity + "holder.dat\n");
    ASSERT_TRUE(part.ok) << part.message;
    ASSERT_EQ(part.edges.size(), 4u);
    EXPECT_EQ(part.edges[0].b.x, 16.0); // p/4-4edge.dat, not p/8/4-4edge.dat
    EXPECT_EQ(part.edges[1].b.x, 8.0);  // 8\ named: p/8/4-4edge.dat
    EXPECT_EQ(part.edges[2].b.x, 3.0);  // the top file's own folder first
    EXPECT_EQ(part.edges[3].b.x, 4.0);  // a library file: parts/own.dat
}

TEST(Inlining, FailuresSayWhereAndStop) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string top;
        InlineLimits limits;
        bool file_missing;
        std::string message;
    };
    // Bounds low enough for a few short files to pass. With a depth of 3, d1 to d3 are read and
    // the reference to d4 is refused, so the message names d3.dat.
    InlineLimits small;
    small.max_depth = 3;
    small.max_lines = 1000;
    small.max_edges = 5;
    small.max_file_bytes = 64;
    // A set of its own, because b.dat with its four references is longer than the 64 bytes that
    // small allows and would fail for its size first.
    InlineLimits few_lines;
    few_lines.max_lines = 1000;
    const std::string ref = std::string("1 16") + k_identity;
    // Messages name the innermost place first, then each reference outwards to the top. In the
    // lines case each b.dat brings 4 + 4*20 = 84 lines, so thirteen copies pass 1000 although the
    // files themselves hold only 37. The large file is one byte over its bound. In the last case
    // both 1e300 values are good numbers, and only their product overflows.
    const Case cases[] = {
        {"itself",
         {},
         ref + "TOP.DAT\n",
         {},
         false,
         "top.dat line 1: sub-file top.dat refers back to itself"},
        {"a cycle below the top",
         {{"a.dat", ref + "b.dat\n"}, {"b.dat", "0 b\n" + ref + "a.dat\n"}},
         "0 top\n" + ref + "a.dat\n",
         {},
         false,
         "b.dat line 2: sub-file a.dat refers back to itself\n  referenced from a.dat line 1\n"
         "  referenced from top.dat line 2"},
        {"too deep",
         {{"d1.dat", ref + "d2.dat\n"},
          {"d2.dat", ref + "d3.dat\n"},
          {"d3.dat", ref + "d4.dat\n"},
          {"d4.dat", "2 24 0 0 0 1 0 0\n"}},
         ref + "d1.dat\n",
         small,
         false,
         "d3.dat line 1: sub-files nested more than 3 deep\n  referenced from d2.dat line 1\n"
         "  referenced from d1.dat line 1\n  referenced from top.dat line 1"},
        {"too many lines, each copy counted",
         {{"b.dat", ref + "c.dat\n" + ref + "c.dat\n" + ref + "c.dat\n" + ref + "c.dat\n"},
          {"c.dat", "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"}},
         ref + "b.dat\n" + ref + "b.dat\n" + ref + "b.dat\n" + ref + "b.dat\n" + ref + "b.dat\n" +
             ref + "b.dat\n" + ref + "b.dat\n" + ref + "b.dat\n" + ref + "b.dat\n" + ref +
             "b.dat\n" + ref + "b.dat\n" + ref + "b.dat\n" + ref + "b.dat\n",
         few_lines,
         false,
         ""},
        {"too many edges",
         {},
         ref + "4-4edge.dat\n",
         small,
         false,
         "4-4edge.dat (built in) line 6: more than 5 edge lines\n  referenced from top.dat line 1"},
        {"a file too large",
         {{"big.dat", std::string(65, '0')}},
         ref + "big.dat\n",
         small,
         false,
         "top.dat line 1: sub-file big.dat is larger than 64 bytes"},
        {"missing",
         {},
         "\n" + ref + "Gone.dat\n",
         {},
         true,
         "top.dat line 2: cannot find sub-file Gone.dat; looked in:\n  .\n  the built-in edge "
         "primitives"},
        {"placed beyond the range",
         {{"far.dat", "2 24 1e300 0 0 0 0 0\n"}},
         "1 16 0 0 0 1e300 0 0 0 1 0 0 0 1 far.dat\n",
         {},
         false,
         "far.dat line 1: the edge line, placed, lies beyond the range of numbers\n"
         "  referenced from top.dat line 1"},
    };
    for (const Case& c : cases) {
        MemoryFiles files;
        for (const auto& [path, text] : c.files) {
            files.add(path, text);
        }
        // The top file is stored as well, so that a reference to itself is refused as a cycle and
        // not as a missing file.
        files.add("top.dat", c.top);
        const InlinedEdges part = inline_text(files, c.top, c.limits);
        EXPECT_FALSE(part.ok) << c.what;
        EXPECT_EQ(part.file_missing, c.file_missing) << c.what;
        // An empty message means that only the kind of failure is checked, not the exact place
        // where the count ran over.
        if (!c.message.empty()) {
            EXPECT_EQ(part.message, c.message) << c.what;
        } else {
            EXPECT_NE(part.message.find("more than 1000 lines"), std::string::npos)
                << c.what << ": " << part.message;
        }
    }
}

/// Chains of edges given as (x1, y1, z1, x2, y2, z2).
std::vector<EdgeChain> chains_of(const std::vector<Segment>& segments) {
    // Each edge gets the same colour and source line, as only its ends matter to the linking; its
    // index is its place in segments.
    std::vector<SourceEdge> edges;
    for (const Segment& s : segments) {
        edges.push_back(SourceEdge{s.start, s.end, 0, 1});
    }
    return find_chains(edges);
}

TEST(Chains, LinkedAsSpanrelLinks) {
    // Ends 0.1 apart link; ends 0.06 apart in two coordinates (0.12) do not.
    const std::vector<EdgeChain> near = chains_of(
        {{{0, 0, 0}, {10, 0, 0}}, {{10.1, 0, 0}, {20, 0, 0}}, {{20.06, 0.06, 0}, {30, 0, 0}}});
    // The gap is the sum of the coordinate differences: 0.06 + 0.06 = 0.12 is too far, although
    // the straight distance, about 0.085, would be within 0.1. The third edge therefore makes a
    // chain of its own.
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].steps.size(), 2u);
    EXPECT_FALSE(near[0].closed);
    // Two chains, numbered by their first line; the second drawn backwards
    // is walked from its first free end.
    const std::vector<EdgeChain> two = chains_of({{{0, 5, 0}, {0, 6, 0}},
                                                  {{10, 0, 0}, {20, 0, 0}},
                                                  {{0, 7, 0}, {0, 6, 0}},
                                                  {{10, 0, 0}, {0, 0, 0}}});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].steps[0].edge, 0);
    EXPECT_EQ(two[0].steps[1].edge, 2);
    // Edge 2 is drawn from y = 7 to y = 6 but is entered at 6, where edge 0 ends, so it is walked
    // backwards.
    EXPECT_TRUE(two[0].steps[1].reversed);
    EXPECT_EQ(two[1].steps[0].edge, 1);
    EXPECT_TRUE(two[1].steps[0].reversed); // from 20, the free end met first
    // A closed loop opens at the start of its first line.
    const std::vector<EdgeChain> loop = chains_of({{{10, 0, 0}, {10, 0, 10}},
                                                   {{0, 0, 0}, {10, 0, 0}},
                                                   {{0, 0, 10}, {10, 0, 10}},
                                                   {{0, 0, 0}, {0, 0, 10}}});
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_TRUE(loop[0].closed);
    EXPECT_EQ(loop[0].paths, 1);
    EXPECT_EQ(loop[0].steps[0].edge, 0);
    EXPECT_FALSE(loop[0].steps[0].reversed);
    // Four sides of 10. The sum is exact in doubles, so plain equality will do.
    EXPECT_EQ(loop[0].length, 40.0);
    // Three ends on one point: one chain that spanrel walks as two paths.
    const std::vector<EdgeChain> fork =
        chains_of({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}});
    ASSERT_EQ(fork.size(), 1u);
    // Three lines meet at (1, 0, 0) and leave three free ends. One path has only two ends, so it
    // cannot cover them all.
    EXPECT_GT(fork[0].paths, 1);
    // An edge outside the walked path must still be listed in unwalked, so that none is lost from
    // the chain.
    EXPECT_EQ(fork[0].steps.size() + fork[0].unwalked.size(), 3u);
    EXPECT_FALSE(fork[0].closed);
}

TEST(Chains, ColoursInOrderOfFirstUse) {
    // A run of one colour, a few, and more than a short list holds.
    struct Case {
        std::vector<int> colours; ///< of the edges, in file order
        std::vector<int> expected;
    };
    // The last case has 16 edges in 13 colours, and its repeats come after many others, so a
    // colour must be recognised however far back it was first seen.
    const Case cases[] = {
        {{5, 5, 5}, {5}},
        {{3, 1, 3, 2, 1}, {3, 1, 2}},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 10, 0, 9, 12, 11},
         {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 10, 12}},
    };
    for (const Case& c : cases) {
        std::vector<SourceEdge> edges;
        for (std::size_t k = 0; k < c.colours.size(); ++k) {
            // Edge k runs from x = k to k + 1, so each begins where the last one ended and all of
            // them fall into one chain, walked in file order.
            const double x = static_cast<double>(k);
            edges.push_back(SourceEdge{{x, 0, 0}, {x + 1, 0, 0}, c.colours[k], 1});
        }
        const std::vector<EdgeChain> chains = find_chains(edges);
        ASSERT_EQ(chains.size(), 1u);
        EXPECT_EQ(chains[0].colours, c.expected);
    }
}

} // namespace
} // namespace spanrel
