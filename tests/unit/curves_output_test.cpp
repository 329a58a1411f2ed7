// What spanrel-curves writes stays on its lines whatever the names and
// files hold, and the lengths it lists do not overflow.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "curves/chain_output.h"
#include "curves/chains.h"
#include "curves/edge_length.h"
#include "curves/inliner.h"
#include "curves/memory_files.h"
#include "curves/part_facets.h"
#include "curves/part_header.h"
#include "curves/part_writer.h"
#include "curves/surface_tidy.h"
#include "text/header_text.h"

namespace spanrel {
namespace {

/// The lines of `text` as a reader would see them that takes any of CR,
/// LF, vertical tab and form feed for a line end (CR LF counted once).
std::vector<std::string> lines_any_end(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '\r' || c == '\n' || c == '\v' || c == '\f') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
                ++k;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

TEST(HeaderText, ControlCharactersOfNamesAndCopiedLines) {
    EXPECT_EQ(header_name("a\nb\rc\td\x1b[1m\x7f"
                          "e\xC3\xA9.dat"),
              "a?b?c?d?[1m?e\xC3\xA9.dat");
    EXPECT_EQ(single_line("2 24\r0 0\v0 1\f0 0\t\x1b"), "2 24 0 0 0 1 0 0\t?");
    EXPECT_TRUE(has_control_character("x\ty"));
    EXPECT_FALSE(has_control_character("Plate 4 x 4 \xC3\xA9"));
}

/// No source name, surface name, header line or line of a file adds a line
/// to the line file or the part: each has the lines a plain input gives.
TEST(CurvesOutput, NoInputAddsALine) {
    struct Case {
        const char* what;
        std::string source;  ///< FILE's name
        std::string top;     ///< FILE's text
        std::string surface; ///< the surface file's text
        std::string surface_name;
    };
    const std::string edges = "2 24 0 0 0 1 0 0\n2 24 1 0 0 1 1 0\n";
    const std::string surface = "0 s\r\n3 16 0 0 0 1 0 0 1 1 0\r\n0\r\n";
    const Case cases[] = {
        {"plain", "p.dat", "0 Title\n0 Name: p.dat\n" + edges, surface, "s.dat"},
        {"file name with line feeds", "x\n2 24 0 0 0 999 0 0\n.dat", edges, surface, "s.dat"},
        {"file name with CR and escape", "x\r2 24 0 0 0 9 9 9\x1b[2J.dat", edges, surface, "s.dat"},
        {"surface name with a line feed", "p.dat", edges, surface,
         "s\n3 16 0 0 0 1 0 0 0 0 1\n.dat"},
        {"header lines with CR, VT and FF", "p.dat",
         "0 Title\r3 16 0 0 0 1 0 0 1 1 0\n0 Name: a\vb.dat\n0 Author: c\fd\n" + edges, surface,
         "s.dat"},
        {"edge lines with CR, VT and FF inside", "p.dat", "2 24 0 0 0\r1 0 0\n2 24 1 0 0\v1 1\f0\n",
         surface, "s.dat"},
        {"surface lines with VT and CR inside", "p.dat", edges,
         "0 s\r\n3 16 0 0 0\v1 0 0 1\r1 0\r\n0\r\n", "s.dat"},
    };
    for (const Case& c : cases) {
        MemoryFiles files;
        const InlinedEdges part = inline_edges(c.top, c.source, "p.dat", "p.dat", files, {});
        ASSERT_TRUE(part.ok) << c.what << ": " << part.message;
        const std::vector<EdgeChain> chains = find_chains(part.edges);
        ASSERT_EQ(chains.size(), 1u) << c.what;
        const std::string line_file = chain_line_file(part, chains, {1}, c.source);
        EXPECT_EQ(lines_any_end(line_file).size(), 3u) << c.what << ":\n" << line_file;
        std::vector<std::string_view> source_lines;
        for (std::size_t k = 0; k < part.lines.size(); ++k) {
            source_lines.push_back(part.lines[k]);
        }
        PartHeader given;
        given.author = "A. Maker";
        const FinishedHeader header = finish_header(given, source_lines, "p-part.dat");
        ASSERT_TRUE(header.ok) << c.what << ": " << header.problem;
        const PartFacets facets;
        PartInput input;
        input.part = &part;
        input.chains = &chains;
        input.chosen = {1};
        input.facets = &facets;
        input.header = header.header;
        input.source = c.source;
        Strip strip;
        std::string message;
        ASSERT_TRUE(read_strip(c.surface, c.surface_name, strip, message))
            << c.what << ": " << message;
        input.strips.push_back(strip);
        const PartWritten written = write_part(input);
        // Five header lines, an empty one, BFC, an empty one, the Edges
        // comment, the source's two edge lines, an empty one, the Surface
        // comment, one facet and the closing 0.
        EXPECT_EQ(lines_any_end(written.text).size(), 15u) << c.what << ":\n" << written.text;
    }
}

TEST(EdgeLength, PlainWhereTheSquaresFitScaledBeyond) {
    // In the plain range: the very bits of euclidean_distance.
    const Point3 plain[][2] = {
        {{0, 0, 0}, {3, 4, 12}},
        {{0.1, 0.2, 0.3}, {-7.5, 1e-3, 2.25}},
        {{1e140, -3e139, 0}, {-1e140, 2e139, 5e139}},
        {{1e-140, 0, 0}, {0, 3e-140, 0}},
    };
    for (const auto& ends : plain) {
        EXPECT_EQ(edge_length(ends[0], ends[1]), euclidean_distance(ends[0], ends[1]));
    }
    // Beyond it: what the plain formula gives for the unscaled edge, scaled.
    EXPECT_EQ(edge_length({0, 0, 0}, {3e200, 4e200, 12e200}), 13e200);
    EXPECT_DOUBLE_EQ(edge_length({0, 0, 0}, {3e-200, 4e-200, 12e-200}), 13e-200);
    EXPECT_DOUBLE_EQ(edge_length({-8e307, 0, 0}, {8e307, 0, 0}), 1.6e308);
    EXPECT_DOUBLE_EQ(edge_length({-1e308, 0, 0}, {0, 1e308, 0}), std::sqrt(2.0) * 1e308);
    // Only a distance beyond the double range is infinite.
    EXPECT_TRUE(std::isinf(edge_length({-1.7e308, 0, 0}, {1.7e308, 0, 0})));
    EXPECT_EQ(edge_length({5, 5, 5}, {5, 5, 5}), 0.0);
}

TEST(EdgeLength, QuickLengthIsTheCarefulOne) {
    // The inline plain length is taken only where careful_edge_length takes
    // the same sum: edges at the bounds of that range, on either side, and
    // those that are not finite.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double sizes[] = {1e-150,   1.0000001e-150, 9.999999e-151, 1e-140, 5.7e-141, 1e-160,
                            1e150,    1.0000001e150,  9.999999e149,  1e140,  1.7e140,  1e160,
                            4.9e-324, 1.7e308,        0.0,           1.0,    inf,      nan};
    for (const double size : sizes) {
        const Point3 ends[][2] = {
            {{0, 0, 0}, {size, 0, 0}},
            {{0, 0, 0}, {size, size, size}},
            {{size, 0, 0}, {0, -size, size / 3}},
            {{-size, 2.5, 0}, {size, 2.5, 1}},
        };
        for (const auto& edge : ends) {
            const double quick = edge_length(edge[0], edge[1]);
            const double careful = careful_edge_length(edge[0], edge[1]);
            EXPECT_TRUE(quick == careful || (std::isnan(quick) && std::isnan(careful)))
                << size << ": " << quick << " against " << careful;
            EXPECT_EQ(std::signbit(quick), std::signbit(careful)) << size;
        }
    }
}

} // namespace
} // namespace spanrel
