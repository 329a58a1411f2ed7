#include "curves/part_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curves/check_geometry.h"
#include "curves/check_header.h"
#include "curves/check_numbers.h"
#include "curves/edge_primitives.h"

namespace spanrel {
namespace {

TEST(PartCheckNumbers, FormOfEachNumber) {
    struct Case {
        const char* text;
        NumberForm form;
    };
    // Some texts fit several forms, and the rows fix which one is reported: "-0.0" counts as a
    // trailing zero, not a negative zero, and "-00.5" as a leading zero. Four decimals are plain,
    // as in "3.1416", and five are a long fraction. "1e999" has the shape of a scientific number
    // but is too large for a double, so it is not a number.
    const Case cases[] = {
        {"0", NumberForm::plain},
        {"-12", NumberForm::plain},
        {"0.5", NumberForm::plain},
        {"-0.0001", NumberForm::plain},
        {"3.1416", NumberForm::plain},
        {"100", NumberForm::plain},
        {"10.05", NumberForm::plain},
        {"-0", NumberForm::negative_zero},
        {"-0.0", NumberForm::trailing_zero},
        {"1.0", NumberForm::trailing_zero},
        {"2.50", NumberForm::trailing_zero},
        {"01", NumberForm::leading_zero},
        {"-00.5", NumberForm::leading_zero},
        {"00", NumberForm::leading_zero},
        {".5", NumberForm::no_integer_digit},
        {"-.5", NumberForm::no_integer_digit},
        {"1.", NumberForm::bare_point},
        {"+1", NumberForm::plus_sign},
        {"1e3", NumberForm::scientific},
        {"-2.5E-7", NumberForm::scientific},
        {"0.12345", NumberForm::long_fraction},
        {"-7.00001", NumberForm::long_fraction},
        {"", NumberForm::not_a_number},
        {"-", NumberForm::not_a_number},
        {"1,5", NumberForm::not_a_number},
        {"nan", NumberForm::not_a_number},
        {"inf", NumberForm::not_a_number},
        {"0x10", NumberForm::not_a_number},
        {"1e999", NumberForm::not_a_number},
        {"1.2.3", NumberForm::not_a_number},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number_form(c.text), c.form) << '"' << c.text << '"';
    }
}

TEST(PartCheckHeader, NamesTheLibraryTakes) {
    // The longest name here has 21 characters before the extension; the list below refuses one
    // with 22. The case of the extension and of the s folder does not matter.
    const char* good[] = {
        "3001.dat",       "s\\3001s01.dat", "S\\3001s01.dat", "48\\4-4cyli.dat",
        "8\\1-4edge.dat", "u9001.dat",      "3626bp_01.dat",  "123456789012345678901.dat",
        "x.DAT"};
    for (const char* name : good) {
        EXPECT_EQ(part_name_problem(name), "") << name;
    }
    // Only a non-empty answer is asked for, so the wording of the problems can change freely. The
    // last name holds a two-byte UTF-8 letter, which is outside ASCII.
    const char* bad[] = {"",
                         "3001",
                         "3001.ldr",
                         "s/3001s01.dat",
                         "p\\x.dat",
                         "a b.dat",
                         "a*b.dat",
                         "1234567890123456789012.dat",
                         "48\\s\\x.dat",
                         ".dat",
                         "caf\xC3\xA9.dat"};
    for (const char* name : bad) {
        EXPECT_NE(part_name_problem(name), "") << name;
    }
}

TEST(PartCheckGeometry, AnglesAndFolds) {
    // The first point is the corner and the other two give the directions of its sides. The next
    // line puts the last point at -2 to show that the length of a side does not count.
    EXPECT_DOUBLE_EQ(corner_degrees({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), 90.0);
    EXPECT_DOUBLE_EQ(corner_degrees({0, 0, 0}, {1, 0, 0}, {-2, 0, 0}), 180.0);
    // A side of no length has no direction; the result must be a plain 0, and a NaN would fail
    // this comparison.
    EXPECT_EQ(corner_degrees({0, 0, 0}, {0, 0, 0}, {1, 0, 0}), 0.0);
    EXPECT_EQ(quad_fold_degrees({Point3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}), 0.0);
    // Corner 3 raised so that the triangles of each split fold by 45 degrees
    // or more: the larger split counts.
    const double fold = quad_fold_degrees({Point3{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 0, 1}});
    // Split from corner 1 to corner 3, the normals are (0, -1, 1) and (1, -1, 0), whose cosine is
    // 1/2: 60 degrees. Split the other way, the cosine is 1/√3, about 54.7 degrees. The larger,
    // 60, lies within the bounds.
    EXPECT_GT(fold, 45.0);
    EXPECT_LT(fold, 90.0);
}

/// A header the check passes, CR LF ended, for file `name`.
std::string header(const std::string& name) {
    // Seven lines, counting the empty one. Tests that name line numbers depend on this, so a line
    // added here shifts their expected messages.
    return "0 Test Part\r\n0 Name: " + name +
           "\r\n0 Author: Test Author [tester]\r\n0 !LDRAW_ORG Unofficial_Primitive\r\n"
           "0 !LICENSE Licensed under CC BY 4.0 : see CAreadme.txt\r\n\r\n0 BFC CERTIFY CCW\r\n";
}

// Joins the findings into one string under the file name "f", so a single comparison covers their
// number, order and wording.
std::string all_findings(const std::vector<CheckFinding>& findings) {
    return findings_text(findings, "f");
}

// The built-in edge primitives are the library's own: with a header, each
// passes the check without a finding.
TEST(PartCheckCalibration, BuiltinEdgePrimitivesPass) {
    const char* names[] = {"4-4edge.dat",     "1-4edge.dat",    "3-16edge.dat",
                           "1-8edge.dat",     "48/1-4edge.dat", "48/4-4edge.dat",
                           "48/5-24edge.dat", "8/3-8edge.dat",  "8/4-4edge.dat"};
    for (const std::string name : names) {
        std::string body;
        ASSERT_TRUE(builtin_edge_primitive(name, body)) << name;
        std::string library_name = name;
        std::string base = name;
        // The built-in names use '/', while the header must carry the library's backslash, and
        // check_part gets the file name without its folder. "48/1-4edge.dat" becomes
        // "48\1-4edge.dat" in the header and "1-4edge.dat" for the call.
        if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
            library_name[slash] = '\\';
            base = name.substr(slash + 1);
        }
        std::string text = header(library_name) + body + "0\r\n";
        if (name.starts_with("48/")) {
            // The 20 is the length of "Unofficial_Primitive". The type in the header has to match
            // the folder of the name, so the 48 and 8 primitives each get their own.
            text.replace(text.find("Unofficial_Primitive"), 20, "Unofficial_48_Primitive");
        } else if (name.starts_with("8/")) {
            text.replace(text.find("Unofficial_Primitive"), 20, "Unofficial_8_Primitive");
        }
        const std::vector<CheckFinding> findings = check_part(text, base);
        EXPECT_TRUE(findings.empty()) << name << '\n' << all_findings(findings);
    }
}

// What a whole run hides: lines that only touch, one finding per problem and
// line, the findings in line order.
TEST(PartCheckDuplicates, TouchingIsNoOverlap) {
    const std::string text = header("a.dat") +
                             "2 24 0 0 0 10 0 0\r\n"              // 8
                             "2 24 10 0 0 20 0 0\r\n"             // 9: continues line 8
                             "2 24 0 0 0 0 10 0\r\n"              // 10: shares an end only
                             "5 24 0 0 0 10 0 0 0 1 0 0 -1 0\r\n" // 11: on edge line 8
                             "2 24 5 0 0 15 0 0\r\n"              // 12: overlaps 8 and 9
                             "0\r\n";
    EXPECT_EQ(all_findings(check_part(text, "a.dat")),
              "f:11: error: a conditional line on the segment of edge line 8\n"
              "f:12: error: an edge line overlapping line 8\n");
}

TEST(PartCheckLines, FindingsInLineOrder) {
    // Fields are counted from 1 with the line type first, so the second corner starts at field 6
    // and the third at field 9. The second -0, in field 10, becomes the "1 more on the line". As
    // -0 equals 0, corners 1 and 2 coincide.
    const std::string text = "\xEF\xBB\xBF" + header("b.dat") +
                             "3 24 0 0 0 -0 0 0 1.50 -0 0\r\n" // 8: colour, -0, 1.50, same corners
                             "0\n";                            // 9: LF alone
    EXPECT_EQ(all_findings(check_part(text, "b.dat")),
              "f:1: warning: a UTF-8 byte order mark before the first line\n"
              "f:8: error: a fraction ending in zeros: field 9 \"1.50\"\n"
              "f:8: error: -0 written for 0: field 6 \"-0\" (and 1 more on the line)\n"
              "f:8: error: colour 24 (the edge colour) on a facet\n"
              "f:8: error: corners 1 and 2 are the same point\n"
              "f:9: error: the line ends in LF alone: every line ends in CR LF\n");
    // Six findings are listed above; the byte order mark is only a warning and is not counted.
    EXPECT_EQ(error_count(check_part(text, "b.dat")), 5);
}

} // namespace
} // namespace spanrel
