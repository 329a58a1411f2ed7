// The finished part of spanrel-curves --part: the header, the source's lines
// that draw the chosen curves (or, whole, the source itself), the strips
// facing as the part's facets beside them, and conditional lines where a
// strip continues smoothly into the part or into another strip.
#pragma once

#include <string>
#include <vector>

#include "curves/chains.h"
#include "curves/inliner.h"
#include "curves/part_facets.h"
#include "curves/part_header.h"
#include "curves/surface_tidy.h"

namespace spanrel {

/// What the part is made of.
struct PartInput {
    const InlinedEdges* part = nullptr;             ///< the source, inlined
    const std::vector<EdgeChain>* chains = nullptr; ///< its chains
    std::vector<int> chosen;                        ///< chain numbers, from 1
    const PartFacets* facets = nullptr;             ///< the source's facets
    std::vector<Strip> strips;                      ///< the surfaces, tidied
    PartHeader header;                              ///< finished
    std::string source;                             ///< the source as shown
    bool whole = false;                             ///< the source's own lines, all of them
    bool flip = false; ///< each strip turned over from the facing chosen
};

/// The part and what to say about it.
struct PartWritten {
    std::string text;               ///< CR LF ended
    std::vector<std::string> notes; ///< lines for standard error, without the program's name
    std::vector<int> shared_lines;  ///< references that also draw edges of other chains
};

PartWritten write_part(const PartInput& input);

} // namespace spanrel
