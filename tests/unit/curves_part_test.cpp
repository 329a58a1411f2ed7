// The finished part of spanrel-curves --part, piece by piece: the header's
// fields, the winding of the part's facets through its sub-files, facets
// without area, and the facing chosen for strips that touch only strips.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "curves/inliner.h"
#include "curves/memory_files.h"
#include "curves/part_facets.h"
#include "curves/part_facing.h"
#include "curves/part_header.h"
#include "curves/smooth_joins.h"
#include "curves/strip_contacts.h"
#include "curves/surface_tidy.h"

namespace spanrel {
namespace {

const std::vector<std::string_view> k_source = {
    "0 Brick 2 x 2\tRound",
    "0 Name: 3941.dat",
    "0 Author: Some One [someone]",
    "0 !LDRAW_ORG Part UPDATE 2018-02",
    "0 !LICENSE Redistributable under CCAL version 2.0 : see CAreadme.txt",
    "0 !HISTORY 2018-02-01 {PTadmin} Official Update 2018-02",
};

TEST(PartHeader, FieldsFromTheCommandLineElseTheSourceNeverItsIdentity) {
    const FinishedHeader done = finish_header(PartHeader{}, k_source, "3941-part.dat");
    ASSERT_TRUE(done.ok) << done.problem;
    EXPECT_EQ(done.header.title, "Brick 2 x 2?Round"); // a control character becomes '?'
    EXPECT_EQ(done.header.name, "3941-part.dat");
    EXPECT_EQ(done.header.author, "Some One [someone]");
    EXPECT_EQ(done.header.ldraw_org, "Unofficial_Part");
    EXPECT_EQ(done.header.license, k_default_license);
    ASSERT_EQ(done.notes.size(), 1u); // the licence replaced
    EXPECT_NE(done.notes[0].find("CCAL"), std::string::npos);
    const std::vector<std::string> lines = header_lines(done.header);
    EXPECT_EQ(lines.back(), "0 BFC CERTIFY CCW");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("HISTORY"), std::string::npos);
    }

    PartHeader given;
    given.title = "Brick 2 x 2 Round Filled";
    given.name = "s\\3941s01.dat";
    given.author = "Me [me]";
    given.ldraw_org = "Unofficial_Subpart";
    given.license = "Licensed under CC BY 2.0 and CC BY 4.0 : see CAreadme.txt";
    const FinishedHeader mine = finish_header(given, k_source, "3941-part.dat");
    ASSERT_TRUE(mine.ok) << mine.problem;
    EXPECT_EQ(mine.header.title, given.title);
    EXPECT_EQ(mine.header.name, given.name);
    EXPECT_EQ(mine.header.author, given.author);
    EXPECT_EQ(mine.header.ldraw_org, given.ldraw_org);
    EXPECT_EQ(mine.header.license, given.license);
    EXPECT_TRUE(mine.notes.empty());
}

TEST(PartHeader, FieldsThatCannotBeUsedAreRefused) {
    struct Case {
        const char* option;
        std::string value;
        const char* problem; ///< what the reason begins with
    };
    const Case cases[] = {
        {"--title", "Tile\n2 24 0 0 0 999 0 0", "--title holds a control character"},
        {"--author", "Me\r[me]", "--author holds a control character"},
        {"--name", "x\n.dat", "--name holds a control character"},
        {"--license", std::string("CC\0BY", 5), "--license holds a control character"},
        {"--title", "Escape \x1b[31m", "--title holds a control character"},
        {"--name", "Tile 1 x 1.dat", "--name Tile 1 x 1.dat: the name may hold only"},
        {"--name", "3070B.dat", "--name 3070B.dat: the name may hold only"},
        {"--name", "3070.ldr", "--name 3070.ldr: the name must end in .dat"},
        {"--name", "parts\\3070.dat", "--name parts\\3070.dat: the name may hold only"},
        {"--name", "a-very-long-name-for-a-part.dat",
         "--name a-very-long-name-for-a-part.dat: "
         "the name is longer than 25"},
        {"--ldraw-org", "Part UPDATE 2018-02", ""},
        {"--ldraw-org", "Unofficial_Brick", "--ldraw-org: \"Unofficial_Brick\" is no type"},
        {"--ldraw-org", "Unofficial_Part UPDATE 2018-02", "--ldraw-org: \"Unofficial_Part UPDATE"},
    };
    for (const Case& c : cases) {
        PartHeader given;
        const std::string option = c.option;
        std::string& field = option == "--title"     ? given.title
                             : option == "--author"  ? given.author
                             : option == "--name"    ? given.name
                             : option == "--license" ? given.license
                                                     : given.ldraw_org;
        field = c.value;
        const FinishedHeader done = finish_header(given, k_source, "3941-part.dat");
        if (*c.problem == '\0') {
            EXPECT_TRUE(done.ok) << c.value << ": " << done.problem;
            continue;
        }
        EXPECT_FALSE(done.ok) << c.value;
        EXPECT_EQ(done.problem.rfind(c.problem, 0), 0u) << c.value << ": " << done.problem;
        EXPECT_EQ(done.problem.find('\n'), std::string::npos) << done.problem;
    }
    // No author anywhere, and a name made from the source's own that the
    // library forbids: refused with the way out.
    const FinishedHeader nobody = finish_header(PartHeader{}, {"0 Brick"}, "3941-part.dat");
    EXPECT_FALSE(nobody.ok);
    EXPECT_NE(nobody.problem.find("give --author"), std::string::npos) << nobody.problem;
    const FinishedHeader derived = finish_header(PartHeader{}, k_source, "my part-part.dat");
    EXPECT_FALSE(derived.ok);
    EXPECT_NE(derived.problem.find("give --name"), std::string::npos) << derived.problem;
}

/// The facets of `top`, with `subs` as its sub-files ([name, text]).
PartFacets facets_of(const std::string& top,
                     const std::vector<std::pair<std::string, std::string>>& subs) {
    MemoryFiles files;
    for (const auto& [name, text] : subs) {
        files.add(name, text);
    }
    PartFacets facets;
    PartFacetCollector collector(facets);
    const InlinedEdges part =
        inline_edges(top, "top.dat", "top.dat", "top", files, InlineLimits{}, &collector);
    EXPECT_TRUE(part.ok) << part.message;
    return facets;
}

/// The z of the normal of facet `f` in the order collected, counter-clockwise
/// seen from the front: which way its front faces.
double facing_z(const PartFacet& f) {
    const double ux = f.at[1].x - f.at[0].x;
    const double uy = f.at[1].y - f.at[0].y;
    const double vx = f.at[2].x - f.at[0].x;
    const double vy = f.at[2].y - f.at[0].y;
    return ux * vy - uy * vx;
}

TEST(PartFacets, WindingThroughSubFilesAsBfcGivesIt) {
    // One triangle in the plane z = 0, counter-clockwise about +z as written.
    const std::string ccw = "0 BFC CERTIFY CCW\n3 16 0 0 0 1 0 0 0 1 0\n";
    const std::string cw = "0 BFC CERTIFY CW\n3 16 0 0 0 1 0 0 0 1 0\n";
    const std::string plain = "3 16 0 0 0 1 0 0 0 1 0\n";
    struct Case {
        const char* what;
        std::string top;
        bool known;
        double z; ///< sign of the front's normal
    };
    const std::string id = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 ";
    const std::string mirror = "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 ";
    const Case cases[] = {
        {"top file", ccw, true, 1.0},
        {"top file CW", cw, true, -1.0},
        {"BFC CW statement", "0 BFC CERTIFY CCW\n0 BFC CW\n3 16 0 0 0 1 0 0 0 1 0\n", true, -1.0},
        {"sub-file", "0 BFC CERTIFY CCW\n" + id + "ccw.dat\n", true, 1.0},
        {"CW sub-file", "0 BFC CERTIFY CCW\n" + id + "cw.dat\n", true, -1.0},
        {"INVERTNEXT", "0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n" + id + "ccw.dat\n", true, -1.0},
        {"INVERTNEXT, once",
         "0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n" + id + "ccw.dat\n" + id + "ccw.dat\n", true, 1.0},
        {"mirrored", "0 BFC CERTIFY CCW\n" + mirror + "ccw.dat\n", true, 1.0},
        {"mirrored and inverted", "0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n" + mirror + "ccw.dat\n",
         true, -1.0},
        {"nested inversions", "0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n" + id + "inv.dat\n", true,
         1.0},
        {"uncertified top", id + "ccw.dat\n", false, 0.0},
        {"uncertified sub-file", "0 BFC CERTIFY CCW\n" + id + "plain.dat\n", false, 0.0},
        {"NOCLIP", "0 BFC CERTIFY CCW\n0 BFC NOCLIP\n3 16 0 0 0 1 0 0 0 1 0\n", false, 0.0},
    };
    const std::vector<std::pair<std::string, std::string>> subs = {
        {"ccw.dat", ccw},
        {"cw.dat", cw},
        {"plain.dat", plain},
        {"inv.dat", "0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n" + id + "ccw.dat\n"},
    };
    for (const Case& c : cases) {
        const PartFacets facets = facets_of(c.top, subs);
        ASSERT_FALSE(facets.facets.empty()) << c.what;
        const PartFacet& f = facets.facets.back();
        EXPECT_EQ(f.known, c.known) << c.what;
        if (c.known) {
            EXPECT_GT(facing_z(f) * c.z, 0.0) << c.what;
        }
    }
}

TEST(SurfaceTidy, FacetsWithoutArea) {
    struct Case {
        Point3 a;
        Point3 b;
        Point3 c;
        bool none;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, true},          // two corners on one point
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, true},          // on a line
        {{0, 0, 0}, {100, 0, 0}, {50, 0.02, 0}, true},    // a corner of 179.95 degrees
        {{0, 0, 0}, {100, 0, 0}, {50, 0.2, 0}, false},    // 179.5 degrees
        {{0, 0, 0}, {1000, 0, 0}, {1000, 0.3, 0}, true},  // a corner of 0.017 degrees
        {{0, 0, 0}, {1000, 0, 0}, {1000, 0.5, 0}, false}, // 0.029 degrees
    };
    for (const Case& c : cases) {
        EXPECT_EQ(no_area(c.a, c.b, c.c), c.none) << c.b.x << ' ' << c.c.x << ' ' << c.c.y;
    }
}

TEST(SurfaceTidy, RepeatsAndMinusZero) {
    const std::string surface = "0 s\r\n"
                                "3 16 0 0 0 1 0 0 0 1 -0\r\n"
                                "3 16 1 0 0 0 1 0 0 0 0\r\n" // the same facet, corners turned
                                "5 24 1 0 0 0 1 0 0 0 0 1 1 0\r\n"
                                "5 24 0 1 0 1 0 0 0 0 0 1 1 0\r\n" // the same segment
                                "5 24 0 1 0 1 1 0 2 2 0 2 2 0\r\n" // one control point twice
                                "0\r\n";
    Strip strip;
    std::string message;
    ASSERT_TRUE(read_strip(surface, "s.dat", strip, message)) << message;
    ASSERT_EQ(strip.facets.size(), 1u);
    EXPECT_EQ(strip.facets[0].fields[8], "0");
    EXPECT_EQ(strip.minus_zero, 1);
    EXPECT_EQ(strip.conditionals.size(), 1u);
    EXPECT_EQ(strip.repeated, 2);
    EXPECT_EQ(strip.unusable, 1);
}

/// A strip of one quad from (x0, 0, 0) to (x1, 0, 1), written as spanrel
/// would, or turned over.
Strip quad_strip(const std::string& name, double x0, double x1, bool turned) {
    Strip strip;
    strip.name = name;
    StripFacet facet;
    facet.corners = 4;
    facet.at[0] = Point3{x0, 0, 0};
    facet.at[1] = Point3{x1, 0, 0};
    facet.at[2] = Point3{x1, 0, 1};
    facet.at[3] = Point3{x0, 0, 1};
    if (turned) {
        std::swap(facet.at[0], facet.at[3]);
        std::swap(facet.at[1], facet.at[2]);
    }
    strip.facets.push_back(facet);
    return strip;
}

TEST(PartFacing, StripsThatTouchOnlyStripsFollowTheFirst) {
    // Three strips in a row, the middle one turned: nothing of the part
    // touches them, so the first keeps spanrel's order and the others agree
    // with it across the curves they share.
    const std::vector<Strip> strips = {quad_strip("a", 0, 1, false), quad_strip("b", 1, 2, true),
                                       quad_strip("c", 2, 3, false)};
    const std::vector<PartFacet> none;
    const std::vector<EdgeContact> contacts = find_contacts(strips, none);
    const std::vector<StripFacing> facing = choose_facing(strips, none, contacts);
    ASSERT_EQ(facing.size(), 3u);
    EXPECT_FALSE(facing[0].reversed);
    EXPECT_EQ(facing[0].reason, FacingReason::untouched);
    EXPECT_TRUE(facing[1].reversed);
    EXPECT_EQ(facing[1].reason, FacingReason::strips);
    EXPECT_FALSE(facing[2].reversed);
    // In one plane: both shared curves are smooth joins, each written once.
    const StripJoins joins = find_joins(strips, none, contacts);
    EXPECT_EQ(joins.smooth.size(), 2u);
    EXPECT_TRUE(joins.hard.empty());

    // The part's facet of known winding beside the last strip decides for
    // all three: it runs along their common edge the same way as c does.
    PartFacet beside;
    beside.corners = 3;
    beside.known = true;
    beside.at[0] = Point3{3, 0, 0};
    beside.at[1] = Point3{3, 0, 1};
    beside.at[2] = Point3{4, 0, 0};
    const std::vector<PartFacet> part = {beside};
    const std::vector<EdgeContact> with_part = find_contacts(strips, part);
    const std::vector<StripFacing> decided = choose_facing(strips, part, with_part);
    EXPECT_TRUE(decided[2].reversed);
    EXPECT_EQ(decided[2].reason, FacingReason::neighbours);
    EXPECT_FALSE(decided[1].reversed);
    EXPECT_TRUE(decided[0].reversed);
}

} // namespace
} // namespace spanrel
