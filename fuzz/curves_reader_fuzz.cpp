// Feeds raw bytes to the reader of spanrel-curves as a set of files: the
// text up to the first line "=== <name>" is the top file, and each such line
// starts a sub-file of that name (folders p/ and parts/ serve as the
// library). Checks what must hold of any file set: inlining ends, with a
// message exactly when it fails; every edge is finite and comes from a line
// of the top file; the chains hold every edge once; the line file of all
// chains reads back with as many edges; every facet has 3 or 4 corners and
// a line of the top file; a part holds its strip's facets; the curves of
// each chain hold its edges once and each is written whole.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "curves/chain_output.h"
#include "curves/chains.h"
#include "curves/inliner.h"
#include "curves/memory_files.h"
#include "curves/pair_suggest.h"
#include "curves/part_facets.h"
#include "curves/part_header.h"
#include "curves/part_writer.h"
#include "curves/selection_file.h"
#include "curves/surface_tidy.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace spanrel;

constexpr std::string_view k_file_mark = "\n=== ";
constexpr std::string_view k_surface =
    "0 s\r\n4 16 0 0 0 1 0 0 1 1 0 0 1 0\r\n"
    "3 16 0 0 0 1 0 0 1 1 0\r\n5 24 0 0 0 1 0 0 0 1 0 1 1 0\r\n0\r\n";

bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemoryFiles files;
    files.set_library_folders({"p", "parts"});
    std::size_t mark = bytes.find(k_file_mark);
    const std::string_view top = bytes.substr(0, mark);
    while (mark != std::string_view::npos) {
        const std::size_t name_start = mark + k_file_mark.size();
        const std::size_t name_end = bytes.find('\n', name_start);
        const std::string_view name = bytes.substr(name_start, name_end - name_start);
        mark = name_end == std::string_view::npos ? name_end : bytes.find(k_file_mark, name_end);
        const std::string_view text =
            name_end == std::string_view::npos
                ? std::string_view()
                : bytes.substr(name_end + 1,
                               mark == std::string_view::npos ? mark : mark - name_end - 1);
        files.add(std::string(name), std::string(text));
    }

    InlineLimits limits;
    limits.max_depth = 16;
    limits.max_lines = 200000;
    limits.max_edges = 20000;
    limits.max_file_bytes = 1u << 20;
    PartFacets facets;
    PartFacetCollector collector(facets);
    const InlinedEdges part =
        inline_edges(std::string(top), "top.dat", "top.dat", "top", files, limits, &collector);
    SPANREL_FUZZ_CHECK(part.ok == part.message.empty());
    SPANREL_FUZZ_CHECK(!part.file_missing || !part.ok);
    if (!part.ok) {
        return 0;
    }
    for (const SourceEdge& edge : part.edges) {
        SPANREL_FUZZ_CHECK(finite(edge.a) && finite(edge.b));
        SPANREL_FUZZ_CHECK(edge.source_line >= 1 &&
                           static_cast<std::size_t>(edge.source_line) <= part.lines.size());
        SPANREL_FUZZ_CHECK(edge.colour >= 0 &&
                           static_cast<std::size_t>(edge.colour) < part.colours.size());
    }

    const std::vector<EdgeChain> chains = find_chains(part.edges);
    std::vector<int> seen(part.edges.size(), 0);
    std::size_t walked = 0;
    std::size_t members = 0;
    for (const EdgeChain& chain : chains) {
        SPANREL_FUZZ_CHECK(!chain.steps.empty());
        SPANREL_FUZZ_CHECK(chain.paths >= 1 && chain.left_out >= 0);
        for (const ChainStep& step : chain.steps) {
            SPANREL_FUZZ_CHECK(seen[static_cast<std::size_t>(step.edge)]++ == 0);
        }
        SPANREL_FUZZ_CHECK(chain.unwalked.size() == static_cast<std::size_t>(chain.left_out));
        for (const int edge : chain.unwalked) {
            SPANREL_FUZZ_CHECK(seen[static_cast<std::size_t>(edge)]++ == 0);
        }
        walked += chain.steps.size();
        members += chain.steps.size() + static_cast<std::size_t>(chain.left_out);
    }
    SPANREL_FUZZ_CHECK(members == part.edges.size());
    SPANREL_FUZZ_CHECK(chains.empty() == part.edges.empty());
    if (chains.empty()) {
        return 0;
    }

    const std::string list = chain_list(part, chains);
    std::size_t list_lines = 0;
    for (const char c : list) {
        list_lines += c == '\n' ? 1 : 0;
    }
    SPANREL_FUZZ_CHECK(list_lines == chains.size());

    std::vector<int> chosen;
    for (std::size_t k = 0; k < chains.size() && k < 50; ++k) {
        chosen.push_back(static_cast<int>(k) + 1);
    }
    std::size_t chosen_steps = 0;
    for (const int n : chosen) {
        chosen_steps += chains[static_cast<std::size_t>(n - 1)].steps.size();
    }
    const std::string line_file = chain_line_file(part, chains, chosen, "top.dat");
    MemoryFiles none;
    const InlinedEdges again =
        inline_edges(line_file, "line.dat", "line.dat", "line", none, limits);
    SPANREL_FUZZ_CHECK(again.ok);
    SPANREL_FUZZ_CHECK(again.edges.size() == chosen_steps);
    SPANREL_FUZZ_CHECK(walked >= chosen_steps);

    for (const PartFacet& facet : facets.facets) {
        SPANREL_FUZZ_CHECK(facet.corners == 3 || facet.corners == 4);
        SPANREL_FUZZ_CHECK(facet.source_line >= 1 &&
                           static_cast<std::size_t>(facet.source_line) <= part.lines.size());
    }
    PartHeader given;
    given.author = "Fuzz";
    std::vector<std::string_view> source_lines;
    for (std::size_t k = 0; k < part.lines.size(); ++k) {
        source_lines.push_back(part.lines[k]);
    }
    const FinishedHeader header = finish_header(given, source_lines, "top-part.dat");
    SPANREL_FUZZ_CHECK(header.ok);
    PartInput input;
    input.part = &part;
    input.chains = &chains;
    input.chosen = chosen;
    input.facets = &facets;
    input.header = header.header;
    input.source = "top.dat";
    input.flip = true;
    Strip strip;
    std::string message;
    SPANREL_FUZZ_CHECK(read_strip(k_surface, "s.dat", strip, message));
    input.strips.push_back(strip);
    const PartWritten written = write_part(input);
    SPANREL_FUZZ_CHECK(written.text.ends_with("\r\n0\r\n"));
    // The triangle, facing one way or the other.
    SPANREL_FUZZ_CHECK(written.text.find("3 16 1 1 0 1 0 0 0 0 0\r\n") != std::string::npos ||
                       written.text.find("3 16 0 0 0 1 0 0 1 1 0\r\n") != std::string::npos);

    // Curves: duplicates dropped, each chain cut into curves that hold its
    // edges once; every curve and every line written as a selection, a loop
    // lined up with the first curve keeps its edges.
    const CurveIndex index = index_curves(part, k_default_corner);
    SPANREL_FUZZ_CHECK(index.part.edges.size() + static_cast<std::size_t>(index.duplicates) ==
                       part.edges.size());
    SPANREL_FUZZ_CHECK(index.curves.size() == index.chains.size());
    std::vector<SelectionPiece> first_curve;
    for (std::size_t c = 0; c < index.chains.size() && c < 50; ++c) {
        const EdgeChain& chain = index.chains[c];
        std::vector<int> in_curves(index.part.edges.size(), 0);
        std::size_t count = 0;
        for (std::size_t k = 0; k < index.curves[c].size(); ++k) {
            const ChainCurve& curve = index.curves[c][k];
            SPANREL_FUZZ_CHECK(!curve.steps.empty());
            for (const ChainStep& step : curve.steps) {
                SPANREL_FUZZ_CHECK(in_curves[static_cast<std::size_t>(step.edge)]++ == 0);
            }
            count += curve.steps.size();
            std::vector<SelectionPiece> pieces;
            SPANREL_FUZZ_CHECK(
                parse_selection(std::to_string(c + 1) + '.' + std::to_string(k + 1), pieces));
            const WrittenSelection curve_file =
                written_selection(index, pieces, first_curve, "top.dat");
            SPANREL_FUZZ_CHECK(curve_file.ok && curve_file.path.size() == curve.steps.size());
            if (first_curve.empty()) {
                first_curve = pieces;
            }
        }
        SPANREL_FUZZ_CHECK(count == chain.steps.size() + chain.unwalked.size());
        const int line =
            index.part.edges[static_cast<std::size_t>(chain.steps[0].edge)].source_line;
        std::vector<SelectionPiece> by_line;
        SPANREL_FUZZ_CHECK(parse_selection('@' + std::to_string(line), by_line));
        const WrittenSelection line_file_of = written_selection(index, by_line, {}, "top.dat");
        SPANREL_FUZZ_CHECK(line_file_of.ok == line_file_of.problems.empty());
        SPANREL_FUZZ_CHECK(!line_file_of.ok || !line_file_of.path.empty());
    }
    if (index.part.edges.size() <= 200) {
        for (const PairSuggestion& pair : suggest_pairs(index, "top.dat")) {
            SPANREL_FUZZ_CHECK(!pair.line1.empty() && !pair.line2.empty() &&
                               pair.line1 != pair.line2);
        }
    }
    return 0;
}
