#include "curves/end_grid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace spanrel {

namespace {

/// The cell of one coordinate; far and not finite values share the outer cells.
std::int64_t cell_of(double value) {
    const double scaled = std::floor(value / k_tolerance);
    if (!(scaled > -1e15)) {
        return scaled < 0 ? -1'000'000'000'000'000 : 0;
    }
    return scaled < 1e15 ? static_cast<std::int64_t>(scaled) : 1'000'000'000'000'000;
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

namespace {

/// The cells of one coordinate that can hold a point within the tolerance
/// of `value`: at most one either side of its own, and of those only the
/// ones the tolerance reaches (mostly two), widened a little against the
/// rounding of `value` -+ the tolerance; for large values all three.
void cells_within(double value, std::int64_t& low, std::int64_t& high) {
    const std::int64_t own = cell_of(value);
    low = own - 1;
    high = own + 1;
    if (std::fabs(value) < 1e9) {
        const double reach = k_tolerance * 1.001;
        low = std::max(low, cell_of(value - reach));
        high = std::min(high, cell_of(value + reach));
    }
}

} // namespace

void EndGrid::near(const Point3& p, std::vector<int>& found) const {
    std::int64_t low[3];
    std::int64_t high[3];
    cells_within(p.x, low[0], high[0]);
    cells_within(p.y, low[1], high[1]);
    cells_within(p.z, low[2], high[2]);
    const std::size_t first = found.size();
    std::array<std::uint64_t, 27> keys{};
    std::size_t count = 0;
    for (std::int64_t x = low[0]; x <= high[0]; ++x) {
        for (std::int64_t y = low[1]; y <= high[1]; ++y) {
            for (std::int64_t z = low[2]; z <= high[2]; ++z) {
                keys[count++] = key_of(x, y, z);
            }
        }
    }
    // Cells that share a key are looked at once.
    std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
    const auto end = std::unique(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
    for (auto key_at = keys.begin(); key_at != end; ++key_at) {
        const std::uint64_t key = *key_at;
        const auto cell = cells_.find(key);
        if (cell == cells_.end()) {
            continue;
        }
        for (const Entry& entry : cell->second) {
            if (manhattan_distance(entry.point, p) <= k_tolerance) {
                found.push_back(entry.id);
            }
        }
    }
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end());
}

} // namespace spanrel
