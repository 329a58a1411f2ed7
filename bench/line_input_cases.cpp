// Writes the line files on which line input (reading and linking) is
// measured, in the current folder or the one given:
//
//   helix1.dat, helix2.dat    bands of 2000 edge lines of about one unit
//                             around helices of radius 40 and 30, exact joints
//   jitter1.dat, jitter2.dat  the same with every joint 0.005 to 0.05 apart
//   circle1.dat, circle2.dat  closed circles of 2000 edge lines of about one
//                             unit, radius 400 and 300
//
// In every file the lines stand in shuffled order and half of them run from
// end to start, so that linking has to search for every joint.
//
//   line_input_cases [folder]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int k_lines = 2000;
constexpr double k_pi = 3.14159265358979323846;

/// A small deterministic generator, so that every machine writes the same files.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    /// Uniform in [0, 1).
    double unit() {
        return static_cast<double>(next() >> 11) * 0x1p-53;
    }
};

struct Point {
    double x, y, z;
};

/// The joints of a helix: point k at arc length k (about one unit apart),
/// rising 3 units a turn so that neighbouring turns stay far apart.
std::vector<Point> helix(double radius) {
    std::vector<Point> points;
    for (int k = 0; k <= k_lines; ++k) {
        const double angle = static_cast<double>(k) / radius;
        points.push_back(
            {radius * std::cos(angle), radius * std::sin(angle), 3.0 * angle / (2.0 * k_pi)});
    }
    return points;
}

/// The joints of a circle of k_lines edges; the last point is the first.
std::vector<Point> circle(double radius, double z) {
    std::vector<Point> points;
    for (int k = 0; k < k_lines; ++k) {
        const double angle = 2.0 * k_pi * static_cast<double>(k) / k_lines;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle), z});
    }
    points.push_back(points.front());
    return points;
}

/// Writes edge k from points[k] to points[k + 1]. With `jitter`, each edge
/// starts a little away from the end of the one before: 0.005 to 0.05 in
/// Manhattan distance, so that every joint links but none at distance 0.
bool write_file(const std::string& folder, const std::string& name,
                const std::vector<Point>& points, bool jitter, Random& random) {
    std::vector<std::pair<Point, Point>> edges;
    for (int k = 0; k < k_lines; ++k) {
        Point start = points[static_cast<std::size_t>(k)];
        if (jitter && k > 0) {
            const double d = 0.005 + 0.045 * random.unit();
            const double share = random.unit();
            start.x += d * share;
            start.z -= d * (1.0 - share);
        }
        edges.emplace_back(start, points[static_cast<std::size_t>(k) + 1]);
    }
    // Fisher-Yates shuffle, then every second line turned around.
    for (std::size_t k = edges.size() - 1; k > 0; --k) {
        std::swap(edges[k], edges[random.next() % (k + 1)]);
    }
    std::FILE* file = std::fopen((folder + name).c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "0 %s\r\n0 Name: %s\r\n", name.c_str(), name.c_str());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const auto& [a, b] = edges[k];
        const Point& p = k % 2 == 0 ? a : b;
        const Point& q = k % 2 == 0 ? b : a;
        std::fprintf(file, "2 24 %.6f %.6f %.6f %.6f %.6f %.6f\r\n", p.x, p.y, p.z, q.x, q.y, q.z);
    }
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : "";
    Random random{0x9E3779B97F4A7C15u};
    // Written with six decimals: the jitter stays well above that grain.
    const bool ok = write_file(folder, "helix1.dat", helix(40.0), false, random) &&
                    write_file(folder, "helix2.dat", helix(30.0), false, random) &&
                    write_file(folder, "jitter1.dat", helix(40.0), true, random) &&
                    write_file(folder, "jitter2.dat", helix(30.0), true, random) &&
                    write_file(folder, "circle1.dat", circle(400.0, 0.0), false, random) &&
                    write_file(folder, "circle2.dat", circle(300.0, 10.0), false, random);
    if (!ok) {
        std::fprintf(stderr, "line_input_cases: cannot write the files in '%s'\n", folder.c_str());
        return 1;
    }
    return 0;
}
