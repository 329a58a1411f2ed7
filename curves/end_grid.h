// A grid over the ends of a part's edges for the "same point" search of the
// curve rooms: which ends lie within k_tolerance (Manhattan) of a given
// point. Built once a run and shared by the duplicate edges, the chains and
// the curves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "curves/inliner.h"
#include "driver/working_set.h"

namespace spanrel {

/// End e (0 its start a, 1 its end b) of edge k is end number 2k + e.
inline const Point3& edge_end(const std::vector<SourceEdge>& edges, std::size_t end) {
    const SourceEdge& edge = edges[end / 2];
    return end % 2 == 0 ? edge.a : edge.b;
}

/// The ends of a list of edges in cells of 1 a side, and for each end the
/// other ends at the same point: those at most k_tolerance (Manhattan)
/// away. A search looks at the cells within k_tolerance of the end, mostly
/// its own cell alone. Ends at exactly the same point (the joints of a
/// chain, the crossings of many lines) share one search, made when the grid
/// is made; each end keeps its one neighbour, or the shared list of the
/// ends at its point, unless the ends crowd so that the lists would grow
/// far beyond the ends' count: then each question searches the cells again.
/// The grid keeps end numbers only; each question is given the edges again.
class EndGrid {
public:
    /// Sorts every end of `edges` into its cell and finds its neighbours.
    explicit EndGrid(const std::vector<SourceEdge>& edges);

    /// Calls visit(other) for each end `other` of `edges` (those the grid
    /// was made on) but `end` that lies at most k_tolerance from it (an end
    /// with a coordinate that is infinite or not a number has none), in
    /// increasing end order within a cell of the grid; an end may be
    /// visited twice when two cells searched share a key.
    template <typename Visit>
    void near_end(const std::vector<SourceEdge>& edges, std::size_t end, Visit&& visit) const {
        if (kept_) {
            const std::uint32_t near = near_[end];
            if (near < k_shared) {
                visit(static_cast<std::size_t>(near));
                return;
            }
            if (near == k_none) {
                return;
            }
            // The search from its point, shared by the ends there: all of
            // them but this one.
            const std::size_t list = near - k_shared;
            for (std::uint32_t k = shared_first_[list]; k < shared_first_[list + 1]; ++k) {
                if (shared_[k] != end) {
                    visit(static_cast<std::size_t>(shared_[k]));
                }
            }
            return;
        }
        near(edges, edge_end(edges, end), [end, &visit](std::size_t other) {
            if (other != end) {
                visit(other);
            }
        });
    }

    /// Whether each end's neighbours were found once and kept (false when
    /// the ends crowd).
    bool kept_lists() const {
        return kept_;
    }

private:
    /// Calls visit(end) for each end in the cells that lies at most
    /// k_tolerance from `p`, `p` itself among them when it is an end.
    template <typename Visit>
    void near(const std::vector<SourceEdge>& edges, const Point3& p, Visit&& visit) const {
        CellSpan span{};
        cell_span(p, span);
        for (std::int64_t x = span.low[0]; x <= span.high[0]; ++x) {
            for (std::int64_t y = span.low[1]; y <= span.high[1]; ++y) {
                for (std::int64_t z = span.low[2]; z <= span.high[2]; ++z) {
                    const int cell = find_cell(key_of(x, y, z));
                    if (cell >= 0) {
                        visit_cell(edges, static_cast<std::size_t>(cell), p, visit);
                    }
                }
            }
        }
    }

    /// Calls visit(end) for each end of cell `cell` at most k_tolerance from `p`.
    template <typename Visit>
    void visit_cell(const std::vector<SourceEdge>& edges, std::size_t cell, const Point3& p,
                    Visit&& visit) const {
        const std::size_t last = first_[cell + 1];
        for (std::size_t k = first_[cell]; k < last; ++k) {
            const std::size_t end = ends_[k];
            if (manhattan_distance(edge_end(edges, end), p) <= k_tolerance) {
                visit(end);
            }
        }
    }

    /// The cells a search looks at, from low to high on each axis.
    struct CellSpan {
        std::int64_t low[3];
        std::int64_t high[3];
    };
    /// One slot of the open-addressed table of cell keys: the key and its
    /// cell's number (-1: the slot is free).
    struct Slot {
        std::uint64_t key;
        int cell;
    };
    /// The cells searched from `p`; true when that is one cell, the one `p` is in.
    static bool cell_span(const Point3& p, CellSpan& span);
    /// cell_span, inlined where the grid is made.
    static bool span_of(const Point3& p, CellSpan& span);
    static std::uint64_t key_of(std::int64_t x, std::int64_t y, std::int64_t z);
    int find_cell(std::uint64_t key) const;
    int add_cell(std::uint64_t key);
    void grow();
    /// What the search of one cell's ends works in (end_grid.cpp).
    struct Scratch;
    /// The cell of `p`, added when new; `alone`: whether a search from `p`
    /// looks at that cell alone.
    std::uint32_t cell_at(const Point3& p, char& alone);
    /// Sorts the ends into their cells, in increasing end order within each.
    void place_ends(const std::vector<SourceEdge>& edges, char* alone);
    /// Fills near_ and the shared lists, cell by cell; false when the ends crowd.
    bool find_neighbours(const std::vector<SourceEdge>& edges, const char* alone);
    /// Whether the `count` ends of a cell from ends_[first] on lie at one point.
    bool one_point(const std::vector<SourceEdge>& edges, std::uint32_t first,
                   std::size_t count) const;
    /// The answers of a cell searched alone whose ends lie at one point.
    bool point_neighbours(const std::vector<SourceEdge>& edges, std::uint32_t first,
                          std::size_t count, Scratch& scratch);
    /// The answers of any other cell: one search for each point in it.
    bool cell_neighbours(const std::vector<SourceEdge>& edges, std::size_t cell, const char* alone,
                         Scratch& scratch);

    /// near_[q] below k_shared: end q's one neighbour; k_none: it has none;
    /// from k_shared on: its point's search, shared list near_[q] - k_shared.
    static constexpr std::uint32_t k_shared = 0x80000000U;
    static constexpr std::uint32_t k_none = 0xFFFFFFFFU;

    std::vector<Slot> slots_; ///< a power of two long, at most half used
    std::vector<std::uint32_t>
        first_; ///< cell c's ends are ends_[first_[c]] to ends_[first_[c + 1] - 1]
    std::unique_ptr<std::uint32_t[]> ends_; ///< end numbers, cell by cell, increasing within a cell
    /// Whether the neighbours were found once and kept in near_ and shared_.
    bool kept_ = false;
    std::unique_ptr<std::uint32_t[]> near_;
    /// Shared list s: shared_[shared_first_[s]] to shared_[shared_first_[s + 1] - 1].
    std::vector<std::uint32_t> shared_first_;
    std::vector<std::uint32_t> shared_;
};

} // namespace spanrel
