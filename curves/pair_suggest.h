// Suggested pairs: the curves of a part that likely bound a strip, ranked,
// each with the spanrel options that span it best, found by running
// spanrel's own phases on the line files spanrel-curves would write.
#pragma once

#include <string>
#include <vector>

#include "curves/selection.h"

namespace spanrel {

/// One suggested pair.
struct PairSuggestion {
    std::string line1;                       ///< selection of line file 1
    std::string line2;                       ///< selection of line file 2
    std::vector<std::string> options;        ///< spanrel's options: "-r", "-s"
    std::vector<std::string> curves_options; ///< for writing line 2: "--align-to", SEL
    int facets = 0;                          ///< facets of the surface so made
    double score = 0.0;                      ///< lower is better
};

/// Pairs offered at most.
inline constexpr std::size_t k_max_pairs = 8;

/// The likely pairs of `index`'s curves, best first. Candidates are the
/// curves of every chain (a chain that is one curve by its chain number,
/// and a closed chain cut into curves also whole) with two edges or more
/// that spanrel, splitting at its default length, turns into 5000
/// sub-segments at most; of more than 300 such, the 300 of most edges.
/// A pair is two open or two closed curves of other chains, or of one chain
/// but not overlapping, whose lengths differ by a factor of 4 at most. Its
/// score adds: twice the difference of the two shapes (each sampled at 32
/// points by length, moved to its centre and scaled to a mean radius of 1,
/// the mean distance of matching samples at the best match of start and
/// direction), a quarter of the logarithm of the ratio of their edge counts
/// and of their lengths, half the offset of the two that keeps them from
/// facing each other (two loops: of the centres across the first loop's
/// normal; two open curves: along the first one's chord; in their mean
/// radius), 1 when two open curves touch at an end, and the
/// faults of the best surface spanrel makes of them (1 for a fold back over
/// itself, the share of triangles against the rest, half the shares of thin
/// triangles and of fan corners; 10 when spanrel makes none). The 3 * k_max_pairs
/// pairs of best shape are run with none, -s (two closed loops, the second
/// lined up with --align-to the first), or none, -r, -s and -r -s (open
/// curves).
std::vector<PairSuggestion> suggest_pairs(const CurveIndex& index, const std::string& shown);

} // namespace spanrel
