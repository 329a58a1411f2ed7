#include "curves/chains.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>
#include <unordered_set>

#include "curves/edge_duplicates.h"
#include "curves/edge_length.h"
#include "curves/union_find.h"

namespace spanrel {

namespace {

/// Up to this many colours a chain, they are looked for in its list.
constexpr std::size_t k_colours_listed = 8;

/// Adds `colour` to the chain's colours unless it is among them. Mostly one
/// colour a chain: the last one met, then the few before it, are compared
/// before a set of them is kept.
void note_colour(EdgeChain& chain, std::unordered_set<int>& seen, int colour) {
    if (!chain.colours.empty() && chain.colours.back() == colour) {
        return;
    }
    if (chain.colours.size() < k_colours_listed) {
        if (std::find(chain.colours.begin(), chain.colours.end(), colour) == chain.colours.end()) {
            chain.colours.push_back(colour);
            if (chain.colours.size() == k_colours_listed) {
                seen.insert(chain.colours.begin(), chain.colours.end());
            }
        }
    } else if (seen.insert(colour).second) {
        chain.colours.push_back(colour);
    }
}

/// Walks the edges `members` (indices into `edges`, in file order) as the
/// path walk of a line file holding them alone does, on `links`, the links
/// of all edges. A chain's links are those link_ends finds on its edges
/// alone: each end's nearest end within the tolerance is an end of the same
/// chain, so only the opening of a chain of closed loops is its own.
/// `meets_one` marks each edge whose ends each meet at most one end, of
/// another edge.
EdgeChain walk_chain(const std::vector<SourceEdge>& edges, std::span<const int> members,
                     std::vector<EndLink>& links, const std::vector<char>& meets_one) {
    const std::size_t count = members.size();
    const auto link_of = [&links](int edge, int end) -> EndLink& {
        return links[2 * static_cast<std::size_t>(edge) + static_cast<std::size_t>(end)];
    };
    EdgeChain chain;
    bool all_linked = true;
    bool in_twos = true;
    std::unordered_set<int> seen;
    for (const int member : members) {
        all_linked = all_linked && link_of(member, 0).partner_segment >= 0 &&
                     link_of(member, 1).partner_segment >= 0;
        in_twos = in_twos && meets_one[static_cast<std::size_t>(member)] != 0;
        note_colour(chain, seen, edges[static_cast<std::size_t>(member)].colour);
    }
    chain.ends_meet_in_twos = in_twos;
    if (all_linked && count > 0) {
        // Closed loops only: opened through the start of the first edge
        // line, as link_ends opens them.
        const EndLink first = link_of(members[0], 0);
        link_of(first.partner_segment, first.partner_end).partner_segment = k_end_free;
        link_of(members[0], 0).partner_segment = k_end_free;
    }

    chain.steps.reserve(count);
    for (const int member : members) {
        for (int e = 0; e < 2; ++e) {
            if (link_of(member, e).partner_segment != k_end_free) {
                continue;
            }
            ++chain.paths;
            int s = member;
            int x = e;
            while (true) {
                chain.steps.push_back(ChainStep{s, x == 1});
                const SourceEdge& edge = edges[static_cast<std::size_t>(s)];
                chain.length += edge_length(edge.a, edge.b);
                const EndLink exit = link_of(s, 1 - x);
                link_of(s, 0).partner_segment = k_end_walked;
                link_of(s, 1).partner_segment = k_end_walked;
                if (exit.partner_segment < 0) {
                    break;
                }
                s = exit.partner_segment;
                x = exit.partner_end;
                if (link_of(s, 0).partner_segment == k_end_walked) {
                    break;
                }
            }
        }
    }
    chain.left_out = static_cast<int>(count - chain.steps.size());
    if (chain.left_out > 0) {
        for (const int member : members) {
            if (link_of(member, 0).partner_segment != k_end_walked) {
                chain.unwalked.push_back(member);
            }
        }
    }
    chain.closed = chain.paths == 1 && chain.left_out == 0 && chain.steps.size() >= 2 &&
                   manhattan_distance(chain_first_point(chain, edges),
                                      chain_last_point(chain, edges)) <= k_tolerance;
    return chain;
}

} // namespace

Point3 chain_first_point(const EdgeChain& chain, const std::vector<SourceEdge>& edges) {
    const ChainStep& step = chain.steps.front();
    const SourceEdge& edge = edges[static_cast<std::size_t>(step.edge)];
    return step.reversed ? edge.b : edge.a;
}

Point3 chain_last_point(const EdgeChain& chain, const std::vector<SourceEdge>& edges) {
    const ChainStep& step = chain.steps.back();
    const SourceEdge& edge = edges[static_cast<std::size_t>(step.edge)];
    return step.reversed ? edge.a : edge.b;
}

LinkedEnds link_ends_of(const std::vector<SourceEdge>& edges, const EndGrid& grid,
                        bool with_duplicates) {
    const std::size_t count = edges.size();
    LinkedEnds linked;
    linked.links.assign(2 * count, EndLink{k_end_free, 0});
    linked.meets_one.assign(count, 1);
    if (with_duplicates) {
        linked.duplicate.assign(count, 0);
    }
    std::vector<EndLink>& links = linked.links;
    // The lowest (distance, end number) among the ends of other edges at
    // most the tolerance away: what link_ends' scan keeps. The distance is
    // the one link_ends forms (|dx| + |dy| + |dz|, either way round the same).
    bool all_linked = true;
    for (std::size_t i = 0; i < count; ++i) {
        const SourceEdge& edge = edges[i];
        bool copy = false; // edge i is a duplicate of a kept edge before it
        for (std::size_t q = 2 * i; q < 2 * i + 2; ++q) {
            const Point3& p = q % 2 == 0 ? edge.a : edge.b;
            const Point3& other_end = q % 2 == 0 ? edge.b : edge.a;
            double best = 0.0;
            std::size_t best_end = links.size();
            bool measured = false; // the distance of best_end, once a second end is met
            int met = 0;
            bool own = false;
            grid.near_end(edges, q, [&](std::size_t end) {
                ++met;
                if (end / 2 == i) {
                    own = true;
                    return;
                }
                copy = copy || (with_duplicates &&
                                starts_a_copy(edges, linked.duplicate, i, other_end, end));
                if (best_end == links.size()) {
                    best_end = end; // alone, as mostly, it needs no distance
                    return;
                }
                if (!measured) {
                    best = manhattan_distance(edge_end(edges, best_end), p);
                    measured = true;
                }
                const double d = manhattan_distance(edge_end(edges, end), p);
                if (d < best || (d == best && end < best_end)) {
                    best = d;
                    best_end = end;
                }
            });
            if (met > 1 || own) {
                linked.meets_one[i] = 0;
            }
            if (best_end < links.size()) {
                links[q] = EndLink{static_cast<int>(best_end / 2), static_cast<int>(best_end % 2)};
            } else {
                all_linked = false;
            }
        }
        if (copy) {
            // The links are of no use once an edge is to be dropped: the
            // rest of the edges are only searched for duplicates.
            linked.duplicate[i] = 1;
            linked.duplicates = 1;
            find_duplicate_edges_from(edges, grid, i + 1, linked.duplicate, linked.duplicates);
            return linked;
        }
    }
    if (all_linked && !links.empty()) {
        const EndLink first = links[0];
        links[2 * static_cast<std::size_t>(first.partner_segment) +
              static_cast<std::size_t>(first.partner_end)]
            .partner_segment = k_end_free;
        links[0].partner_segment = k_end_free;
    }
    return linked;
}

void link_edge_ends(const std::vector<SourceEdge>& edges, const EndGrid& grid,
                    std::vector<EndLink>& links) {
    links = link_ends_of(edges, grid, false).links;
}

std::vector<EdgeChain> find_chains(const std::vector<SourceEdge>& edges) {
    return find_chains(edges, EndGrid(edges));
}

std::vector<EdgeChain> find_chains(const std::vector<SourceEdge>& edges, const EndGrid& grid) {
    LinkedEnds linked = link_ends_of(edges, grid, false);
    return chains_of_links(edges, linked);
}

std::vector<EdgeChain> chains_of_links(const std::vector<SourceEdge>& edges, LinkedEnds& linked) {
    const std::size_t count = edges.size();
    std::vector<EndLink>& links = linked.links;
    const std::vector<char>& meets_one = linked.meets_one;

    // Edges whose ends link belong to one chain, whichever end searched.
    std::vector<int> parent(count);
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t k = 0; k < 2 * count; ++k) {
        const EndLink link = links[k];
        if (link.partner_segment < 0) {
            continue;
        }
        // Mostly two ends link each other: the first of them joined the edges.
        const std::size_t partner = 2 * static_cast<std::size_t>(link.partner_segment) +
                                    static_cast<std::size_t>(link.partner_end);
        if (partner < k && links[partner].partner_segment == static_cast<int>(k / 2) &&
            links[partner].partner_end == static_cast<int>(k % 2)) {
            continue;
        }
        const int a = find_root(parent, static_cast<int>(k / 2));
        const int b = find_root(parent, link.partner_segment);
        if (a != b) {
            parent[static_cast<std::size_t>(a < b ? b : a)] = a < b ? a : b;
        }
    }
    // Every edge's parent lies before it and the root is each chain's
    // lowest edge: in file order each root opens the next chain and every
    // other edge joins its parent's, so the parents become chain numbers
    // in place and the chains come in file order.
    std::vector<int>& chain_of = parent;
    std::vector<std::size_t> first{0};
    for (std::size_t k = 0; k < count; ++k) {
        const int up = parent[k];
        if (up == static_cast<int>(k)) {
            chain_of[k] = static_cast<int>(first.size()) - 1;
            first.push_back(0);
        } else {
            chain_of[k] = chain_of[static_cast<std::size_t>(up)];
        }
        ++first[static_cast<std::size_t>(chain_of[k]) + 1];
    }
    for (std::size_t c = 1; c < first.size(); ++c) {
        first[c] += first[c - 1];
    }
    // Each chain's members, in file order, one run after another.
    std::vector<int> members(count);
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        for (std::size_t k = 0; k < count; ++k) {
            members[next[static_cast<std::size_t>(chain_of[k])]++] = static_cast<int>(k);
        }
    }
    std::vector<int>().swap(parent);
    std::vector<EdgeChain> chains;
    chains.reserve(first.size() - 1);
    for (std::size_t c = 0; c + 1 < first.size(); ++c) {
        chains.push_back(walk_chain(
            edges, std::span<const int>(members.data() + first[c], first[c + 1] - first[c]), links,
            meets_one));
    }
    return chains;
}

} // namespace spanrel
