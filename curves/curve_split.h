// Curves within chains: a chain cut at its branch points and at its sharp
// corners into the runs an author draws as one curve (an arc inside an
// outline, one side of a frame).
#pragma once

#include <vector>

#include "curves/chains.h"
#include "curves/end_grid.h"
#include "curves/inliner.h"

namespace spanrel {

/// The corner, in degrees, above which a chain is cut when none is given: an
/// 8-segment circle turns 45 degrees a segment and stays whole, a
/// rectangle's corners cut it.
inline constexpr double k_default_corner = 60.0;

/// One curve of a chain.
struct ChainCurve {
    std::vector<ChainStep> steps; ///< walk order and direction
    bool closed = false;          ///< its last point is its first point
    double length = 0.0;          ///< sum of the edges' lengths
};

/// The curves of `chain` (edges indexed into `edges`). Ends within
/// k_tolerance (Manhattan) of one another, directly or through others, meet
/// at one point. A curve ends where three or more edge ends meet, where one
/// end meets none, and where the direction of travel turns by more than
/// `corner_degrees` between the two edges that meet. Each curve is walked in
/// the direction of its lowest edge in file order, from the cut before that
/// edge; a loop without a cut opens at the start of its lowest edge.
/// Curves are numbered by their lowest edge. A chain that is one curve,
/// whole and walked as spanrel walks it (one path, nothing left out), gives
/// exactly the chain's own steps.
std::vector<ChainCurve> split_chain(const EdgeChain& chain, const std::vector<SourceEdge>& edges,
                                    double corner_degrees);

/// split_chain for the chains of one list of edges, which share the grid of
/// their ends.
class ChainSplitter {
public:
    /// `grid` holds the ends of `edges`; both must outlive the splitter.
    ChainSplitter(const std::vector<SourceEdge>& edges, const EndGrid& grid);

    /// split_chain(chain, edges, corner_degrees).
    std::vector<ChainCurve> split(const EdgeChain& chain, double corner_degrees);

private:
    const std::vector<SourceEdge>& edges_;
    const EndGrid& grid_;
    /// -1, but during a split its edges' places in the chain; made when a
    /// chain is first split through the meetings of its ends.
    std::vector<int> local_of_edge_;
};

/// Whether a chain's curves are the chain itself: then the listing shows no
/// curves below it.
bool chain_is_one_curve(const EdgeChain& chain, const std::vector<ChainCurve>& curves);

/// The first and last point of steps in walk order.
Point3 steps_first_point(const std::vector<ChainStep>& steps, const std::vector<SourceEdge>& edges);
Point3 steps_last_point(const std::vector<ChainStep>& steps, const std::vector<SourceEdge>& edges);

} // namespace spanrel
