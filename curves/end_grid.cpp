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
    low = cell_of(value);
    high = low;
    if (!(std::fabs(value) < k_exact_range)) {
        low = cell_of(value - 1.0);
        high = cell_of(value + 1.0);
        return;
    }
    // The margin covers the rounding of the position within the cell.
    const double margin = k_tolerance * 1.001;
    const double within = value + k_cell_shift - std::floor(value + k_cell_shift);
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

} // namespace

void EndGrid::add(const Point3& p, int id) {
    cells_[key_of(cell_of(p.x), cell_of(p.y), cell_of(p.z))].push_back(Entry{p, id});
}

void EndGrid::near(const Point3& p, std::vector<int>& found) const {
    std::int64_t low[3];
    std::int64_t high[3];
    cell_range(p.x, low[0], high[0]);
    cell_range(p.y, low[1], high[1]);
    cell_range(p.z, low[2], high[2]);
    const std::size_t first = found.size();
    for (std::int64_t x = low[0]; x <= high[0]; ++x) {
        for (std::int64_t y = low[1]; y <= high[1]; ++y) {
            for (std::int64_t z = low[2]; z <= high[2]; ++z) {
                const auto cell = cells_.find(key_of(x, y, z));
                if (cell == cells_.end()) {
                    continue;
                }
                for (const Entry& entry : cell->second) {
                    if (manhattan_distance(entry.point, p) <= k_tolerance) {
                        found.push_back(entry.id);
                    }
                }
            }
        }
    }
    if (found.size() - first > 1) {
        // Two cells of one key are one list, met twice.
        std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end());
        found.erase(std::unique(found.begin() + static_cast<std::ptrdiff_t>(first), found.end()),
                    found.end());
    }
}

} // namespace spanrel
