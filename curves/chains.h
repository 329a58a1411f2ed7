// Edge chains: the edge lines of a part grouped into the runs that spanrel
// would walk, linked by the same rule (ends within k_tolerance, Manhattan).
#pragma once

#include <vector>

#include "curves/end_grid.h"
#include "curves/inliner.h"
#include "driver/working_set.h"

namespace spanrel {

/// One edge of a chain in walk order.
struct ChainStep {
    int edge = 0;          ///< index into the inlined edges
    bool reversed = false; ///< walked from its end point to its start point
};

/// One chain: edge lines whose ends link, directly or through others.
struct EdgeChain {
    std::vector<ChainStep> steps; ///< walk order, as spanrel walks these lines alone
    int paths = 0;                ///< paths the walk began; 1 for a plain chain
    int left_out = 0;             ///< edges no path reached
    std::vector<int> unwalked;    ///< those edges, in file order
    bool closed = false;          ///< one path whose last point meets its first
    double length = 0.0;          ///< sum of the edges' lengths
    std::vector<int> colours;     ///< colour indices, in order of first use
    /// Each end of its edges lies within k_tolerance of at most one edge
    /// end, and that of another edge (false where not known).
    bool ends_meet_in_twos = false;
};

/// The chains of `edges`, numbered by their first edge in file order. Each
/// chain is linked by link_ends on its own edges (so a closed loop opens at
/// the start of its first edge line) and walked as spanrel walks a line file
/// that holds these edges alone, from the first free end in file order.
std::vector<EdgeChain> find_chains(const std::vector<SourceEdge>& edges);

/// The same, with `grid` holding the ends of `edges`.
std::vector<EdgeChain> find_chains(const std::vector<SourceEdge>& edges, const EndGrid& grid);

/// The links link_ends writes for `edges` taken as segments (a to b), found
/// in `grid`, which holds the ends of `edges`: each end's nearest end of
/// another edge at most k_tolerance away, ties to the lower end number, and
/// a loop of closed loops alone opened at the start of edge 0. `links` holds
/// two entries per edge.
void link_edge_ends(const std::vector<SourceEdge>& edges, const EndGrid& grid,
                    std::vector<EndLink>& links);

/// What one search of each end of a list of edges tells.
struct LinkedEnds {
    std::vector<EndLink> links; ///< as link_edge_ends writes them, two an edge
    /// Per edge, 1 when each of its ends lies within k_tolerance of at most
    /// one end, and that of another edge.
    std::vector<char> meets_one;
    std::vector<char> duplicate; ///< find_duplicate_edges' marks, where asked for
    /// How many are marked; then links and meets_one are left unfinished.
    int duplicates = 0;
};

/// The links of `edges` in `grid` (which holds their ends), and with
/// `with_duplicates` the edges find_duplicate_edges marks, in the same
/// search of each end.
LinkedEnds link_ends_of(const std::vector<SourceEdge>& edges, const EndGrid& grid,
                        bool with_duplicates);

/// The chains of find_chains, from `linked`, made on `edges` with no
/// duplicate marked; its links are used up in the walk.
std::vector<EdgeChain> chains_of_links(const std::vector<SourceEdge>& edges, LinkedEnds& linked);

/// The first and last point of a chain in walk order.
Point3 chain_first_point(const EdgeChain& chain, const std::vector<SourceEdge>& edges);
Point3 chain_last_point(const EdgeChain& chain, const std::vector<SourceEdge>& edges);

} // namespace spanrel
