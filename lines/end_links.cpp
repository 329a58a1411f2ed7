#include "lines/end_links.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace spanrel {

namespace {

struct NearestEnd {
    double distance;
    EndLink link;
};

/// End index q names end q % 2 of segment q / 2: the order of the scan.
const Point3& end_at(const std::vector<Segment>& raw_segments, std::size_t q) {
    return end_point(raw_segments[q / 2], static_cast<int>(q % 2));
}

/// Writes the link an end's search found, "at most" the tolerance: a distance
/// of exactly 0.1 keeps its link. Returns whether the end was linked.
bool set_link(EndLink& link, const NearestEnd& nearest) {
    if (nearest.distance <= k_tolerance) {
        link = nearest.link;
        return true;
    }
    link.partner_segment = k_end_free;
    return false;
}

/// Closed loops only: no end would begin a walk. Opens the loop through
/// segment 0's start, freeing the end it linked to whatever that end's own
/// link is, so the walk starts at segment 0 in its own direction.
void open_closed_loop(std::vector<EndLink>& end_links) {
    const EndLink first = end_links[0];
    end_links[2 * static_cast<std::size_t>(first.partner_segment) +
              static_cast<std::size_t>(first.partner_end)]
        .partner_segment = k_end_free;
    end_links[0].partner_segment = k_end_free;
}

// --- The exhaustive search --------------------------------------------------

/// The end of a segment other than `own` that lies nearest to `p`, searched
/// exhaustively in scan order. Only a strictly smaller distance replaces the
/// best, so of equal candidates the first wins: the lower segment, and its
/// start before its end. An exact zero cannot be beaten and ends the search.
NearestEnd nearest_end(const std::vector<Segment>& raw_segments, std::size_t own, const Point3& p) {
    NearestEnd best{k_far_distance, {k_end_free, 0}};
    const std::size_t count = raw_segments.size();
    for (std::size_t j = 0; j < count; ++j) {
        if (j == own) {
            continue;
        }
        for (int f = 0; f < 2; ++f) {
            const double d = manhattan_distance(p, end_point(raw_segments[j], f));
            if (d < best.distance) {
                best = {d, {static_cast<int>(j), f}};
            }
            if (d == 0.0) {
                return best;
            }
        }
    }
    return best;
}

// --- The grid ---------------------------------------------------------------
//
// What the exhaustive search gives is the first end in scan order (lowest end
// index 2j + f) among those at the smallest distance: no later distance is
// strictly less than the first minimum, and stopping at a zero only skips
// ends that cannot be strictly less. The end is linked when that distance is
// at most the tolerance (the starting best distance, 100000, lies far above
// it and so never decides anything). So the link is the lowest (distance,
// end index) among the candidates at most k_tolerance away, and only those
// need to be found.
//
// A candidate at most 0.1 away differs by less than 1/8 in each coordinate:
// each rounded difference is at most the rounded sum, and a true difference
// of 1/8 or more would round to 1/8 or more. Cells are 1/2 on each axis and
// split into quarters of 1/8; 8 * x is exact in doubles, so the quarter a
// coordinate falls in, floor(8 * x), is exact too. Seen from a point in the
// lowest quarter of its cell, every candidate lies in that cell or the one
// below it on that axis; from the highest quarter, in that cell or the one
// above; from the two middle quarters, in that cell. So one to eight cells
// per end hold every candidate.
//
// That holds for coordinates of magnitude below 2^52, where floor(8 * x) fits
// an int64 with room to spare. At 2^52 and above doubles lie 1 or more apart,
// and just below 2^52 they lie 0.5 apart, so an end with such a coordinate has
// candidates only among ends with exactly the same value there: on that axis
// the cell is the coordinate's bit pattern, with no neighbour. (A bit pattern
// may equal some cell index on that axis; the cell then holds a few ends that
// are too far away, which the distances sort out.) An infinite or NaN
// coordinate makes every distance to or from the end infinite or NaN, never
// at most the tolerance: such an end is free and nobody's candidate.

constexpr double k_exact_limit = 0x1p52;
constexpr double k_quarters_per_unit = 8.0;

/// A cell on each axis.
struct CellKey {
    std::int64_t x;
    std::int64_t y;
    std::int64_t z;
};

bool operator==(const CellKey& a, const CellKey& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

/// Where one end's candidates lie besides its own cell (that of cell_of): on
/// each axis, -1 or +1 towards the neighbour that may hold some, 0 for none.
struct EndSides {
    std::int8_t x;
    std::int8_t y;
    std::int8_t z;
};

/// The ends of one occupied cell: entries first to first + count - 1 of
/// SpatialIndex::entries and of its coordinate arrays, in increasing end index.
struct Cell {
    CellKey key;
    int first;
    int count;
};

/// The grid of one file's ends: an open-addressing table of the occupied
/// cells and, cell by cell, the indices of their ends.
struct SpatialIndex {
    std::vector<EndSides> end_sides; ///< one per end
    std::vector<int> cell_of;        ///< one per end: its index in `cells`, or -1 when in none
    std::vector<int> slots;          ///< index in `cells`, or -1 for an empty slot
    std::uint64_t slot_mask = 0;
    std::vector<Cell> cells;
    std::vector<int> entries; ///< end indices, grouped by cell
    // The coordinates of each entry's point, one array per axis in the order
    // of `entries`, so that a cell's distances are formed a block at a time.
    std::vector<double> entry_x;
    std::vector<double> entry_y;
    std::vector<double> entry_z;
};

/// The cell of one coordinate on its axis and the side of its neighbour.
void axis_cell(double coordinate, std::int64_t& cell, std::int8_t& side) {
    if (std::fabs(coordinate) >= k_exact_limit) {
        // The bits themselves (memcpy rather than bit_cast, which not every
        // standard library of the WebAssembly toolchain has).
        std::uint64_t bits = 0;
        std::memcpy(&bits, &coordinate, sizeof bits);
        cell = static_cast<std::int64_t>(bits);
        side = 0;
        return;
    }
    // floor(8 * coordinate): the truncation, one less where it rounded a
    // negative value up.
    const double scaled = coordinate * k_quarters_per_unit;
    std::int64_t quarter = static_cast<std::int64_t>(scaled);
    if (static_cast<double>(quarter) > scaled) {
        --quarter;
    }
    cell = quarter >> 2;
    switch (quarter & 3) {
    case 0:
        side = -1;
        break;
    case 3:
        side = 1;
        break;
    default:
        side = 0;
        break;
    }
}

std::uint64_t slot_hash(const CellKey& key) {
    // Unsigned, so that the products wrap; odd multipliers spread
    // neighbouring cells over the table.
    std::uint64_t h = static_cast<std::uint64_t>(key.x) * 0x9E3779B97F4A7C15u +
                      static_cast<std::uint64_t>(key.y) * 0xC2B2AE3D27D4EB4Fu +
                      static_cast<std::uint64_t>(key.z) * 0x165667B19E3779F9u;
    return h ^ (h >> 29);
}

/// The index in `cells` of the cell `key`, or -1 when no end lies in it.
int find_cell(const SpatialIndex& index, const CellKey& key) {
    for (std::uint64_t slot = slot_hash(key) & index.slot_mask;;
         slot = (slot + 1) & index.slot_mask) {
        const int cell = index.slots[slot];
        if (cell < 0 || index.cells[static_cast<std::size_t>(cell)].key == key) {
            return cell;
        }
    }
}

/// The index of the cell `key`, added when new.
int add_cell(SpatialIndex& index, const CellKey& key) {
    for (std::uint64_t slot = slot_hash(key) & index.slot_mask;;
         slot = (slot + 1) & index.slot_mask) {
        int& cell = index.slots[slot];
        if (cell < 0) {
            cell = static_cast<int>(index.cells.size());
            index.cells.push_back({key, 0, 0});
            return cell;
        }
        if (index.cells[static_cast<std::size_t>(cell)].key == key) {
            return cell;
        }
    }
}

/// Sorts every end with finite coordinates into its cell. Every store is
/// sized once for the file.
void build_index(const std::vector<Segment>& raw_segments, SpatialIndex& index) {
    const std::size_t end_count = 2 * raw_segments.size();
    index.end_sides.resize(end_count);
    index.cell_of.assign(end_count, -1);

    // At most half the slots in use keeps the probe sequences short.
    std::size_t slot_count = 16;
    while (slot_count < 2 * end_count) {
        slot_count *= 2;
    }
    index.slots.assign(slot_count, -1);
    index.slot_mask = slot_count - 1;
    index.cells.reserve(end_count);

    // Count the ends of each cell, then place them, in increasing end index.
    std::size_t placed = 0;
    for (std::size_t q = 0; q < end_count; ++q) {
        const Point3& p = end_at(raw_segments, q);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            continue;
        }
        EndSides& sides = index.end_sides[q];
        CellKey key{};
        axis_cell(p.x, key.x, sides.x);
        axis_cell(p.y, key.y, sides.y);
        axis_cell(p.z, key.z, sides.z);
        const int cell = add_cell(index, key);
        index.cell_of[q] = cell;
        ++index.cells[static_cast<std::size_t>(cell)].count;
        ++placed;
    }
    int first = 0;
    for (Cell& cell : index.cells) {
        cell.first = first;
        first += cell.count;
        cell.count = 0;
    }
    index.entries.resize(placed);
    index.entry_x.resize(placed);
    index.entry_y.resize(placed);
    index.entry_z.resize(placed);
    for (std::size_t q = 0; q < end_count; ++q) {
        if (index.cell_of[q] >= 0) {
            Cell& cell = index.cells[static_cast<std::size_t>(index.cell_of[q])];
            const std::size_t at =
                static_cast<std::size_t>(cell.first) + static_cast<std::size_t>(cell.count);
            index.entries[at] = static_cast<int>(q);
            const Point3& p = end_at(raw_segments, q);
            index.entry_x[at] = p.x;
            index.entry_y[at] = p.y;
            index.entry_z[at] = p.z;
            ++cell.count;
        }
    }
}

/// Folds the end entries[k], at distance `d` from the searched point, into
/// `best` when it is a candidate and beats it: at most the tolerance away, on
/// another segment than `own`, and nearer, or as near with a lower end index.
/// Returns whether the search of the cell ends here: the entries follow in
/// increasing end index, so none later in the cell beats an exact zero.
bool fold_candidate(int q, double d, std::size_t own, NearestEnd& best, int& best_end) {
    const std::size_t segment = static_cast<std::size_t>(q) / 2;
    if (segment == own) {
        return false;
    }
    if (d <= k_tolerance && (d < best.distance || (d == best.distance && q < best_end))) {
        best = {d, {static_cast<int>(segment), q % 2}};
        best_end = q;
    }
    return d == 0.0;
}

/// The coordinates of one cell's ends, one array per axis, and the point
/// searched from.
struct CellPoints {
    const double* xs;
    const double* ys;
    const double* zs;
    Point3 p;
};

/// |p - end k| in each coordinate, summed left to right: manhattan_distance
/// to end k of the cell, the same double.
double distance_to(const CellPoints& cell, std::size_t k) {
    return std::fabs(cell.xs[k] - cell.p.x) + std::fabs(cell.ys[k] - cell.p.y) +
           std::fabs(cell.zs[k] - cell.p.z);
}

/// Ends compared at a time.
constexpr std::size_t k_block = 8;

/// Whether any of the ends k to k + k_block - 1 lies at most `bound` away.
/// Where the processor has two-double arithmetic (SSE2, on every x86-64) the
/// distances are formed two at a time; each lane is the same operations on the
/// same doubles as distance_to, so the same bits.
bool block_within(const CellPoints& cell, std::size_t k, double bound) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d px = _mm_set1_pd(cell.p.x);
    const __m128d py = _mm_set1_pd(cell.p.y);
    const __m128d pz = _mm_set1_pd(cell.p.z);
    const __m128d limit = _mm_set1_pd(bound);
    __m128d within = _mm_setzero_pd();
    for (std::size_t j = k; j < k + k_block; j += 2) {
        const __m128d dx = _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(cell.xs + j), px), magnitude);
        const __m128d dy = _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(cell.ys + j), py), magnitude);
        const __m128d dz = _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(cell.zs + j), pz), magnitude);
        const __m128d d = _mm_add_pd(_mm_add_pd(dx, dy), dz);
        within = _mm_or_pd(within, _mm_cmple_pd(d, limit));
    }
    return _mm_movemask_pd(within) != 0;
#else
    bool within = false;
    for (std::size_t j = k; j < k + k_block; ++j) {
        within |= distance_to(cell, j) <= bound;
    }
    return within;
#endif
}

/// The lowest (distance, end index) among the ends of segments other than
/// `own` in `cell` that lie at most the tolerance from `p`, folded into `best`.
///
/// A crowded cell makes this the whole cost of linking, so the ends are
/// compared a block at a time with the bound (the tolerance, or the best
/// distance found so far), and only a block holding an end within it is
/// looked at end by end.
void search_cell(const SpatialIndex& index, const Cell& cell, std::size_t own, const Point3& p,
                 NearestEnd& best, int& best_end) {
    const std::size_t first = static_cast<std::size_t>(cell.first);
    const std::size_t count = static_cast<std::size_t>(cell.count);
    const CellPoints points{index.entry_x.data() + first, index.entry_y.data() + first,
                            index.entry_z.data() + first, p};
    const int* const entries = index.entries.data() + first;
    std::size_t k = 0;
    for (; k + k_block <= count; k += k_block) {
        const double bound = best.distance < k_tolerance ? best.distance : k_tolerance;
        if (!block_within(points, k, bound)) {
            continue;
        }
        for (std::size_t j = k; j < k + k_block; ++j) {
            const double d = distance_to(points, j);
            if (d <= bound && fold_candidate(entries[j], d, own, best, best_end)) {
                return;
            }
        }
    }
    for (; k < count; ++k) {
        const double d = distance_to(points, k);
        if (d <= k_tolerance && fold_candidate(entries[k], d, own, best, best_end)) {
            return;
        }
    }
}

/// The nearest end to end `q`, as the exhaustive search would find it when
/// it lies within the tolerance; a distance above the tolerance otherwise.
NearestEnd nearest_in_grid(const std::vector<Segment>& raw_segments, const SpatialIndex& index,
                           std::size_t q) {
    NearestEnd best{k_far_distance, {k_end_free, 0}};
    const int own_cell = index.cell_of[q];
    if (own_cell < 0) {
        return best;
    }
    int best_end = -1;
    const std::size_t own = q / 2;
    const Point3& p = end_at(raw_segments, q);
    // An end at distance 0 has the same coordinates, so it lies in the same
    // cell; once one is found there, no other cell can hold a better one.
    search_cell(index, index.cells[static_cast<std::size_t>(own_cell)], own, p, best, best_end);
    if (best.distance == 0.0) {
        return best;
    }
    const EndSides& sides = index.end_sides[q];
    const CellKey& cell = index.cells[static_cast<std::size_t>(own_cell)].key;
    for (int k = 1; k < 8; ++k) {
        const bool dx = (k & 1) != 0;
        const bool dy = (k & 2) != 0;
        const bool dz = (k & 4) != 0;
        // No neighbour on that axis.
        if ((dx && sides.x == 0) || (dy && sides.y == 0) || (dz && sides.z == 0)) {
            continue;
        }
        const CellKey key{cell.x + (dx ? sides.x : 0), cell.y + (dy ? sides.y : 0),
                          cell.z + (dz ? sides.z : 0)};
        const int found = find_cell(index, key);
        if (found >= 0) {
            search_cell(index, index.cells[static_cast<std::size_t>(found)], own, p, best,
                        best_end);
        }
    }
    return best;
}

} // namespace

void link_ends(const std::vector<Segment>& raw_segments, std::vector<EndLink>& end_links) {
    SpatialIndex index;
    build_index(raw_segments, index);

    // Each end writes its own entry only; whether the partner links back is
    // decided by the partner's own search.
    bool all_linked = true;
    const std::size_t end_count = 2 * raw_segments.size();
    for (std::size_t q = 0; q < end_count; ++q) {
        if (!set_link(end_links[q], nearest_in_grid(raw_segments, index, q))) {
            all_linked = false;
        }
    }
    if (all_linked && end_count > 0) {
        open_closed_loop(end_links);
    }
}

void link_ends_exhaustive(const std::vector<Segment>& raw_segments,
                          std::vector<EndLink>& end_links) {
    const std::size_t count = raw_segments.size();
    bool all_linked = true;
    for (std::size_t i = 0; i < count; ++i) {
        for (int e = 0; e < 2; ++e) {
            const NearestEnd nearest = nearest_end(raw_segments, i, end_point(raw_segments[i], e));
            if (!set_link(end_links[2 * i + static_cast<std::size_t>(e)], nearest)) {
                all_linked = false;
            }
        }
    }
    if (all_linked && count > 0) {
        open_closed_loop(end_links);
    }
}

} // namespace spanrel
