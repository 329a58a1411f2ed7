#include "curves/end_grid.h"

#include <algorithm>
#include <cmath>

#include "text/inline_hints.h"

namespace spanrel {

namespace {

/// Room for `count` values left uninitialised, each written before it is
/// read: what std::make_unique_for_overwrite gives, which the page's
/// standard library lacks.
template <typename T> std::unique_ptr<T[]> uninitialised(std::size_t count) {
    return std::unique_ptr<T[]>(new T[count]);
}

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

/// The groups of one cell an end is compared with to find the ends at its
/// point; a cell of more points makes more groups, each searched alone.
constexpr std::uint32_t k_groups_compared = 16;

SPANREL_ALWAYS_INLINE bool same_point(const Point3& p, const Point3& q) {
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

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

struct EndGrid::Scratch {
    std::vector<std::uint32_t> group_of; ///< for each of the cell's ends, its group
    std::vector<std::uint32_t> leader;   ///< each group's first end, within the cell
    std::vector<std::uint32_t> members;  ///< each group's count of ends
    std::vector<std::uint32_t> found;    ///< one group's search
    std::vector<std::uint32_t> answer;   ///< each group's near_ value, or its first end found
    std::vector<std::uint32_t> other;    ///< the end found that is not the first
    std::size_t most = 0;                ///< the neighbours kept at most, over all ends
    std::size_t total = 0;               ///< the neighbours found so far, over all ends
};

EndGrid::EndGrid(const std::vector<SourceEdge>& edges) {
    const std::size_t count = 2 * edges.size();
    // Ends mostly meet in twos: room for half as many cells as ends at most
    // half used, grown when more are met.
    std::size_t slots = k_first_slots;
    while (slots < count) {
        slots *= 2;
    }
    slots_.assign(slots, Slot{0, -1});
    const auto alone = uninitialised<char>(count);
    place_ends(edges, alone.get());
    kept_ = count < k_shared && find_neighbours(edges, alone.get());
    if (kept_) {
        // Every question is answered from the lists: the cells go.
        std::vector<Slot>().swap(slots_);
        std::vector<std::uint32_t>().swap(first_);
        ends_.reset();
    } else {
        near_.reset();
        std::vector<std::uint32_t>().swap(shared_first_);
        std::vector<std::uint32_t>().swap(shared_);
    }
}

SPANREL_ALWAYS_INLINE std::uint32_t EndGrid::cell_at(const Point3& p, char& alone) {
    CellSpan span{};
    alone = span_of(p, span) ? 1 : 0;
    return static_cast<std::uint32_t>(
        add_cell(alone != 0 ? key_of(span.low[0], span.low[1], span.low[2])
                            : key_of(cell_of(p.x), cell_of(p.y), cell_of(p.z))));
}

void EndGrid::place_ends(const std::vector<SourceEdge>& edges, char* alone) {
    const std::size_t count = 2 * edges.size();
    // Count the ends of each cell (in first_, one ahead), then place them
    // in increasing end order. Consecutive edges of a chain mostly meet: an
    // end at the point of the end before it is in its cell.
    const auto cell_of_end = uninitialised<std::uint32_t>(count);
    std::uint32_t cell = 0;
    char one = 0;
    const auto place = [&](std::size_t end) {
        alone[end] = one;
        cell_of_end[end] = cell;
        ++first_[cell];
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const SourceEdge& edge = edges[i];
        if (i == 0 || !same_point(edge.a, edges[i - 1].b)) {
            cell = cell_at(edge.a, one);
        }
        place(2 * i);
        cell = cell_at(edge.b, one);
        place(2 * i + 1);
    }
    std::uint32_t total = 0;
    for (std::uint32_t& first : first_) {
        const std::uint32_t cell_count = first;
        first = total;
        total += cell_count;
    }
    first_.push_back(total);
    ends_ = uninitialised<std::uint32_t>(count);
    // first_[c] walks forward as cell c fills, then is set back.
    for (std::size_t end = 0; end < count; ++end) {
        ends_[first_[cell_of_end[end]]++] = static_cast<std::uint32_t>(end);
    }
    for (std::size_t c = first_.size() - 1; c-- > 0;) {
        first_[c + 1] = first_[c];
    }
    first_[0] = 0;
    first_.shrink_to_fit();
}

SPANREL_ALWAYS_INLINE bool EndGrid::one_point(const std::vector<SourceEdge>& edges,
                                              std::uint32_t first, std::size_t count) const {
    const Point3& p = edge_end(edges, ends_[first]);
    for (std::uint32_t k = 1; k < count; ++k) {
        if (!same_point(edge_end(edges, ends_[first + k]), p)) {
            return false;
        }
    }
    return true;
}

SPANREL_ALWAYS_INLINE bool EndGrid::point_neighbours(const std::vector<SourceEdge>& edges,
                                                     std::uint32_t first, std::size_t count,
                                                     Scratch& scratch) {
    // A cell searched alone whose ends all lie at one point: each end's
    // neighbours are all the others, or none where the point is not finite.
    const Point3& p = edge_end(edges, ends_[first]);
    const std::size_t each = manhattan_distance(p, p) <= k_tolerance ? count - 1 : 0;
    scratch.total += count * each;
    if (scratch.total > scratch.most) {
        return false;
    }
    if (each == 1) {
        near_[ends_[first]] = ends_[first + 1];
        near_[ends_[first + 1]] = ends_[first];
        return true;
    }
    std::uint32_t answer = k_none;
    if (each > 1) {
        answer = k_shared + static_cast<std::uint32_t>(shared_first_.size() - 1);
        shared_.insert(shared_.end(), &ends_[first], &ends_[first + count]);
        shared_first_.push_back(static_cast<std::uint32_t>(shared_.size()));
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        near_[ends_[first + k]] = answer;
    }
    return true;
}

bool EndGrid::find_neighbours(const std::vector<SourceEdge>& edges, const char* alone) {
    const std::size_t count = 2 * edges.size();
    near_ = uninitialised<std::uint32_t>(count);
    shared_first_.assign(1, 0);
    Scratch scratch;
    scratch.most = k_kept_per_end * count + k_kept_extra;
    for (std::size_t cell = 0; cell + 1 < first_.size(); ++cell) {
        const std::uint32_t first = first_[cell];
        const std::size_t ends = first_[cell + 1] - first;
        const bool one = alone[ends_[first]] != 0 && one_point(edges, first, ends);
        if (!(one ? point_neighbours(edges, first, ends, scratch)
                  : cell_neighbours(edges, cell, alone, scratch))) {
            return false;
        }
    }
    shared_first_.shrink_to_fit();
    shared_.shrink_to_fit();
    return true;
}

bool EndGrid::cell_neighbours(const std::vector<SourceEdge>& edges, std::size_t cell,
                              const char* alone, Scratch& scratch) {
    const std::uint32_t first = first_[cell];
    const std::uint32_t count = first_[cell + 1] - first;
    if (scratch.group_of.size() < count) {
        scratch.group_of.resize(count);
        scratch.leader.resize(count);
        scratch.members.resize(count);
        scratch.answer.resize(count);
        scratch.other.resize(count);
    }
    // The cell's ends in groups of one point each.
    std::uint32_t groups = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const Point3& p = edge_end(edges, ends_[first + k]);
        const std::uint32_t compared = std::min(groups, k_groups_compared);
        std::uint32_t group = 0;
        while (group < compared &&
               !same_point(edge_end(edges, ends_[first + scratch.leader[group]]), p)) {
            ++group;
        }
        if (group == compared) {
            group = groups++;
            scratch.leader[group] = k;
            scratch.members[group] = 0;
        }
        scratch.group_of[k] = group;
        ++scratch.members[group];
    }
    // One search a group, from the point all its ends share.
    std::vector<std::uint32_t>& found = scratch.found;
    if (found.size() < count) {
        found.resize(count);
    }
    for (std::uint32_t group = 0; group < groups; ++group) {
        const std::uint32_t end = ends_[first + scratch.leader[group]];
        const Point3& p = edge_end(edges, end);
        std::size_t size = 0;
        std::size_t own = 0; // times each end of the group is found
        if (alone[end] != 0) {
            // Its own cell alone, as near() would search it.
            own = manhattan_distance(p, p) <= k_tolerance ? 1 : 0;
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::uint32_t other = ends_[first + k];
                if (scratch.group_of[k] == group
                        ? own != 0
                        : manhattan_distance(edge_end(edges, other), p) <= k_tolerance) {
                    found[size++] = other;
                }
            }
        } else {
            near(edges, p, [&found, &size](std::size_t other) {
                if (size == found.size()) {
                    found.resize(2 * size);
                }
                found[size++] = static_cast<std::uint32_t>(other);
            });
            for (std::size_t k = 0; k < size; ++k) {
                own += found[k] == end ? 1 : 0;
            }
        }
        const std::size_t each = size - own;
        scratch.total += scratch.members[group] * each;
        if (scratch.total > scratch.most) {
            return false;
        }
        // An end of the group whose one neighbour is found[0] is given the
        // first other one found.
        scratch.answer[group] = k_none;
        if (each == 1) {
            scratch.answer[group] = found[0];
            std::size_t k = 1;
            while (k < size && found[k] == found[0]) {
                ++k;
            }
            scratch.other[group] = k < size ? found[k] : k_none;
        } else if (each > 1) {
            scratch.answer[group] = k_shared + static_cast<std::uint32_t>(shared_first_.size() - 1);
            shared_.insert(shared_.end(), found.data(), found.data() + size);
            shared_first_.push_back(static_cast<std::uint32_t>(shared_.size()));
        }
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t group = scratch.group_of[k];
        const std::uint32_t member = ends_[first + k];
        const std::uint32_t answer = scratch.answer[group];
        near_[member] = answer == member ? scratch.other[group] : answer;
    }
    return true;
}

} // namespace spanrel
