#include "curves/end_grid.h"

#include <algorithm>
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

void EndGrid::near(const Point3& p, std::vector<int>& found) const {
    const std::int64_t cx = cell_of(p.x);
    const std::int64_t cy = cell_of(p.y);
    const std::int64_t cz = cell_of(p.z);
    const std::size_t first = found.size();
    std::vector<std::uint64_t> keys;
    keys.reserve(27);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                keys.push_back(key_of(cx + dx, cy + dy, cz + dz));
            }
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const std::uint64_t key : keys) {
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
