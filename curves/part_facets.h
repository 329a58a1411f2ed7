// The facets of a part with the side they face: every triangle and quad of
// the file and its sub-files, placed, with the winding that BFC gives them
// (BFC CERTIFY CCW or CW, BFC CCW/CW statements, INVERTNEXT and mirrored
// matrices), collected while the file is inlined.
#pragma once

#include <string_view>
#include <vector>

#include "curves/inliner.h"
#include "curves/ldraw_lines.h"
#include "curves/transform.h"
#include "driver/working_set.h"

namespace spanrel {

/// One triangle or quad of the part, placed.
struct PartFacet {
    Point3 at[4];        ///< corners; in counter-clockwise order seen from the front when `known`
    int corners = 3;     ///< 3 or 4
    bool known = false;  ///< the winding is certified all the way from the top file
    int source_line = 0; ///< line of the top file it comes from, from 1
};

/// A conditional line of the top file itself.
struct TopConditional {
    Point3 a;
    Point3 b;
};

/// What the collector gathered.
struct PartFacets {
    std::vector<PartFacet> facets;
    std::vector<TopConditional> top_conditionals;
    bool top_certified = false; ///< the top file has BFC CERTIFY
    bool top_ccw_at_end = true; ///< the top file's winding after its last line
};

/// Collects the facets of an inlining; hand it to inline_edges.
class PartFacetCollector : public InlinedLineSink {
public:
    explicit PartFacetCollector(PartFacets& result);

    void line(LineKind kind, std::string_view text, const Placement& placement,
              int top_line) override;
    void enter() override;
    void leave() override;

private:
    /// The BFC state of one file being inlined.
    struct Frame {
        bool known_above = true;  ///< every file above it is certified
        bool inverted = false;    ///< INVERTNEXT turned it over an odd number of times
        bool certified = false;   ///< BFC CERTIFY seen
        bool ccw = true;          ///< the winding its facets are written in
        bool clip = true;         ///< BFC CLIP, the default; NOCLIP leaves facets unknown
        bool invert_next = false; ///< BFC INVERTNEXT waits for the next reference
    };

    void statement(std::string_view text);
    void facet(std::string_view text, const Placement& placement, int top_line);

    PartFacets& result_;
    std::vector<Frame> frames_;
    Frame entering_; ///< the frame of the reference that enter() opens
};

} // namespace spanrel
