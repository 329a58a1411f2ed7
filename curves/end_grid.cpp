#include "curves/end_grid.h"

#include <cmath>

#include "text/inline_hints.h"

namespace spanrel {

namespace {

/// Cells are 1 wide and centred on whole numbers, so that points at whole
/// coordinates, as LDraw parts mostly have them, lie far from a border and
/// a search mostly looks at one cell.
constexpr double k_cell_shift = 0.5;
/// Beyond this, a coordinate's spacing is too coarse to tell how near a
/// border it lies: both neighbours are searched.
constexpr double k_exact_range = 1e12;
/// Far and not finite coordinates share the outer cells.
constexpr double k_outer_cell = 1e15;

/// floor(value) for |value| well below 2^63: the truncation, one less where
/// it rounded a negative value up. The same as std::floor there, without
/// the library call.
SPANREL_ALWAYS_INLINE std::int64_t floor_of(double value) {
    const auto truncated = static_cast<std::int64_t>(value);
    return static_cast<double>(truncated) > value ? truncated - 1 : truncated;
}

std::int64_t cell_of(double value) {
    if (std::fabs(value) < k_exact_range) {
        return floor_of(value + k_cell_shift);
    }
    const double cell = std::floor(value + k_cell_shift);
    if (!(cell > -k_outer_cell)) {
        return cell < 0 ? -static_cast<std::int64_t>(k_outer_cell) : 0;
    }
    return cell < k_outer_cell ? static_cast<std::int64_t>(cell)
                               : static_cast<std::int64_t>(k_outer_cell);
}

/// The cells of one coordinate that a point within k_tolerance may lie in.
SPANREL_ALWAYS_INLINE void cell_range(double value, std::int64_t& low, std::int64_t& high) {
    if (!(std::fabs(value) < k_exact_range)) {
        low = cell_of(value - 1.0);
        high = cell_of(value + 1.0);
        return;
    }
    // Within the exact range, cell_of is the floor itself.
    const double shifted = value + k_cell_shift;
    low = floor_of(shifted);
    high = low;
    // The margin covers the rounding of the position within the cell.
    const double margin = k_tolerance * 1.001;
    const double within = shifted - static_cast<double>(low);
    if (within <= margin) {
        low -= 1;
    }
    if (within >= 1.0 - margin) {
        high += 1;
    }
}

/// The first slot to try for a key: its high bits, mixed once more.
std::size_t slot_start(std::uint64_t key, std::size_t mask) {
    const std::uint64_t mixed = (key ^ (key >> 29U)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(mixed >> 32U) & mask;
}

constexpr std::size_t k_first_slots = 16;

/// Neighbours kept, at most, for each end and beyond a few: more, and the
/// lists give way to searching the cells for each question.
constexpr std::size_t k_kept_per_end = 4;
constexpr std::size_t k_kept_extra = 64;

} // namespace

SPANREL_ALWAYS_INLINE bool EndGrid::span_of(const Point3& p, CellSpan& span) {
    cell_range(p.x, span.low[0], span.high[0]);
    cell_range(p.y, span.low[1], span.high[1]);
    cell_range(p.z, span.low[2], span.high[2]);
    // cell_of is monotonic, so one cell searched is cell_of's on each axis.
    return span.low[0] == span.high[0] && span.low[1] == span.high[1] &&
           span.low[2] == span.high[2];
}

bool EndGrid::cell_span(const Point3& p, CellSpan& span) {
    return span_of(p, span);
}

std::uint64_t EndGrid::key_of(std::int64_t x, std::int64_t y, std::int64_t z) {
    // A hash of the three cell numbers; cells that share a key are one cell
    // of the grid, which only costs a comparison more.
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
    return h;
}

int EndGrid::find_cell(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = slot_start(key, mask);; k = (k + 1) & mask) {
        if (slots_[k].cell < 0 || slots_[k].key == key) {
            return slots_[k].cell;
        }
    }
}

SPANREL_ALWAYS_INLINE int EndGrid::add_cell(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t k = slot_start(key, mask);
    while (slots_[k].cell >= 0 && slots_[k].key != key) {
        k = (k + 1) & mask;
    }
    if (slots_[k].cell < 0) {
        slots_[k] = Slot{key, static_cast<int>(first_.size())};
        first_.push_back(0);
        if (2 * first_.size() > slots_.size()) {
            const int cell = slots_[k].cell;
            grow();
            return cell;
        }
    }
    return slots_[k].cell;
}

void EndGrid::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(2 * old.size(), Slot{0, -1});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.cell >= 0) {
            std::size_t k = slot_start(slot.key, mask);
            while (slots_[k].cell >= 0) {
                k = (k + 1) & mask;
            }
            slots_[k] = slot;
        }
    }
}

EndGrid::EndGrid(const std::vector<SourceEdge>& edges) {
    const std::size_t count = 2 * edges.size();
    // Ends mostly meet in twos: room for half as many cells as ends at most
    // half used, grown when more are met.
    std::size_t slots = k_first_slots;
    while (slots < count) {
        slots *= 2;
    }
    slots_.assign(slots, Slot{0, -1});
    // Count the ends of each cell (in first_, one ahead), then place them
    // in increasing end order.
    std::vector<std::uint32_t> cell_of_end(count);
    std::vector<char> alone(count); // searched in its own cell alone
    for (std::size_t end = 0; end < count; ++end) {
        const Point3& p = edge_end(edges, end);
        CellSpan span{};
        alone[end] = span_of(p, span) ? 1 : 0;
        const int cell =
            add_cell(alone[end] != 0 ? key_of(span.low[0], span.low[1], span.low[2])
                                     : key_of(cell_of(p.x), cell_of(p.y), cell_of(p.z)));
        cell_of_end[end] = static_cast<std::uint32_t>(cell);
        ++first_[static_cast<std::size_t>(cell)];
    }
    std::uint32_t total = 0;
    for (std::uint32_t& first : first_) {
        const std::uint32_t cell_count = first;
        first = total;
        total += cell_count;
    }
    first_.push_back(total);
    ends_.resize(count);
    // first_[c] walks forward as cell c fills, then is set back.
    for (std::size_t end = 0; end < count; ++end) {
        ends_[first_[cell_of_end[end]]++] = static_cast<std::uint32_t>(end);
    }
    for (std::size_t c = first_.size() - 1; c-- > 0;) {
        first_[c + 1] = first_[c];
    }
    first_[0] = 0;
    first_.shrink_to_fit();
    find_neighbours(edges, cell_of_end, alone);
}

void EndGrid::find_neighbours(const std::vector<SourceEdge>& edges,
                              const std::vector<std::uint32_t>& cell_of_end,
                              const std::vector<char>& alone) {
    const std::size_t count = cell_of_end.size();
    const std::size_t most = k_kept_per_end * count + k_kept_extra;
    near_first_.resize(count + 1);
    near_.reserve(count + k_kept_extra);
    bool crowded = false;
    for (std::size_t end = 0; end < count && !crowded; ++end) {
        near_first_[end] = static_cast<std::uint32_t>(near_.size());
        const Point3& p = edge_end(edges, end);
        if (alone[end] != 0) {
            // Its own cell alone, as near() would search it.
            const std::size_t cell = cell_of_end[end];
            const std::uint32_t last = first_[cell + 1];
            for (std::uint32_t k = first_[cell]; k < last; ++k) {
                const std::uint32_t other = ends_[k];
                if (other != end && manhattan_distance(edge_end(edges, other), p) <= k_tolerance) {
                    near_.push_back(other);
                }
            }
        } else {
            near(edges, p, [this, end](std::size_t other) {
                if (other != end) {
                    near_.push_back(static_cast<std::uint32_t>(other));
                }
            });
        }
        crowded = near_.size() > most;
    }
    if (crowded) {
        std::vector<std::uint32_t>().swap(near_first_);
        std::vector<std::uint32_t>().swap(near_);
        return;
    }
    near_first_[count] = static_cast<std::uint32_t>(near_.size());
    // Every question is answered from the lists: the cells go.
    std::vector<Slot>().swap(slots_);
    std::vector<std::uint32_t>().swap(first_);
    std::vector<std::uint32_t>().swap(ends_);
}

} // namespace spanrel
