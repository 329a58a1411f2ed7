#include "curves/end_grid.h"

#include <algorithm>
#include <cmath>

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

std::int64_t cell_of(double value) {
    const double cell = std::floor(value + k_cell_shift);
    if (!(cell > -k_outer_cell)) {
        return cell < 0 ? -static_cast<std::int64_t>(k_outer_cell) : 0;
    }
    return cell < k_outer_cell ? static_cast<std::int64_t>(cell)
                               : static_cast<std::int64_t>(k_outer_cell);
}

/// The cells of one coordinate that a point within k_tolerance may lie in.
void cell_range(double value, std::int64_t& low, std::int64_t& high) {
    if (!(std::fabs(value) < k_exact_range)) {
        low = cell_of(value - 1.0);
        high = cell_of(value + 1.0);
        return;
    }
    // Within the exact range, cell_of is the floor itself.
    const double cell = std::floor(value + k_cell_shift);
    low = static_cast<std::int64_t>(cell);
    high = low;
    // The margin covers the rounding of the position within the cell.
    const double margin = k_tolerance * 1.001;
    const double within = value + k_cell_shift - cell;
    if (within <= margin) {
        low -= 1;
    }
    if (within >= 1.0 - margin) {
        high += 1;
    }
}

std::uint64_t key_of(std::int64_t x, std::int64_t y, std::int64_t z) {
    // A hash of the three cell numbers; cells that share a key only cost a
    // comparison more.
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
    return h;
}

/// The first slot to try for a key: its high bits, mixed once more.
std::size_t slot_start(std::uint64_t key, std::size_t mask) {
    const std::uint64_t mixed = (key ^ (key >> 29U)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(mixed >> 32U) & mask;
}

constexpr std::size_t k_first_slots = 16;
/// Up to this many found, they are sorted by insertion.
constexpr std::size_t k_few = 16;

} // namespace

void EndGrid::reserve(std::size_t count) {
    entries_.reserve(count);
    std::size_t slots = k_first_slots;
    while (slots < 2 * count) {
        slots *= 2;
    }
    if (slots > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(slots, Slot{0, -1});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.last >= 0) {
                std::size_t k = slot_start(slot.key, mask);
                while (slots_[k].last >= 0) {
                    k = (k + 1) & mask;
                }
                slots_[k] = slot;
            }
        }
    }
}

void EndGrid::grow() {
    reserve(slots_.empty() ? k_first_slots / 2 : slots_.size());
}

std::size_t EndGrid::slot_of(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t k = slot_start(key, mask);
    while (slots_[k].last >= 0 && slots_[k].key != key) {
        k = (k + 1) & mask;
    }
    return k;
}

void EndGrid::add(const Point3& p, int id) {
    if (2 * (used_ + 1) > slots_.size()) {
        grow();
    }
    const std::uint64_t key = key_of(cell_of(p.x), cell_of(p.y), cell_of(p.z));
    Slot& slot = slots_[slot_of(key)];
    if (slot.last < 0) {
        slot.key = key;
        ++used_;
    }
    entries_.push_back(Entry{p, id, slot.last});
    slot.last = static_cast<int>(entries_.size() - 1);
}

void EndGrid::near(const Point3& p, std::vector<int>& found) const {
    std::int64_t low[3];
    std::int64_t high[3];
    cell_range(p.x, low[0], high[0]);
    cell_range(p.y, low[1], high[1]);
    cell_range(p.z, low[2], high[2]);
    const std::size_t first = found.size();
    if (slots_.empty()) {
        return;
    }
    for (std::int64_t x = low[0]; x <= high[0]; ++x) {
        for (std::int64_t y = low[1]; y <= high[1]; ++y) {
            for (std::int64_t z = low[2]; z <= high[2]; ++z) {
                for (int k = slots_[slot_of(key_of(x, y, z))].last; k >= 0;) {
                    const Entry& entry = entries_[static_cast<std::size_t>(k)];
                    if (manhattan_distance(entry.point, p) <= k_tolerance) {
                        found.push_back(entry.id);
                    }
                    k = entry.next;
                }
            }
        }
    }
    if (found.size() - first > 1) {
        // A cell's list runs from the last put in; two cells of one key are
        // one list, met twice.
        // Mostly two or three: an insertion sort for a few.
        if (found.size() - first > k_few) {
            std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end());
        }
        for (std::size_t k = first + 1; k < found.size(); ++k) {
            const int id = found[k];
            std::size_t j = k;
            for (; j > first && found[j - 1] > id; --j) {
                found[j] = found[j - 1];
            }
            found[j] = id;
        }
        found.erase(std::unique(found.begin() + static_cast<std::ptrdiff_t>(first), found.end()),
                    found.end());
    }
}

} // namespace spanrel
