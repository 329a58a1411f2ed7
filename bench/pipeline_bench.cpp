// Times every phase of a run on generated line files of growing size: up to
// the 2000 edge lines a file may hold, and up to a million sub-segments a line
// once -l splits them. Prints the fastest, slowest and mean time of each phase.
//
//   pipeline_bench [repetitions]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lines/line_input.h"
#include "output/surface_writer.h"
#include "refine/refine.h"
#include "sweep/sweep.h"

namespace {

using spanrel::Polyline;
using spanrel::RunOptions;
using spanrel::WorkingSet;

/// An arc of `edges` edge lines around the z axis at height `z`, written in
/// scrambled order and alternating direction so that linking has work to do.
std::string arc_file(int edges, double radius, double z) {
    std::ostringstream text;
    text.precision(17);
    text << "0 generated arc\n";
    for (int i = 0; i < edges; ++i) {
        const int k = (i * 7919) % edges; // 7919 is prime, so this visits every edge
        const double a0 = 1.5 * k / edges;
        const double a1 = 1.5 * (k + 1) / edges;
        const double x0 = radius * std::cos(a0), y0 = radius * std::sin(a0);
        const double x1 = radius * std::cos(a1), y1 = radius * std::sin(a1);
        if (i % 2 == 0) {
            text << "2 24 " << x0 << ' ' << y0 << ' ' << z << ' ' << x1 << ' ' << y1 << ' ' << z
                 << '\n';
        } else {
            text << "2 24 " << x1 << ' ' << y1 << ' ' << z << ' ' << x0 << ' ' << y0 << ' ' << z
                 << '\n';
        }
    }
    return text.str();
}

struct Timing {
    std::vector<double> seconds;
    void add(double s) {
        seconds.push_back(s);
    }
    void print(const char* name) const {
        const auto [lo, hi] = std::minmax_element(seconds.begin(), seconds.end());
        double sum = 0;
        for (double s : seconds) {
            sum += s;
        }
        std::printf("  %-10s min %9.4f s  max %9.4f s  avg %9.4f s\n", name, *lo, *hi,
                    sum / static_cast<double>(seconds.size()));
    }
};

double time_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run_size(int edges, double split_length, int repetitions) {
    const std::string file1 = arc_file(edges, 100000.0, 0.0);
    const std::string file2 = arc_file(edges, 70000.0, 4000.0);
    Timing read, sweep, refine, write;
    int n1 = 0, n2 = 0, facets = 0;
    for (int r = 0; r < repetitions; ++r) {
        RunOptions options;
        options.split_length = split_length;
        WorkingSet work;
        std::ostringstream console;
        std::istringstream in1(file1), in2(file2);
        read.add(time_of([&] {
            spanrel::read_polyline(1, in1, options, work, work.line1, console);
            spanrel::read_polyline(2, in2, options, work, work.line2, console);
        }));
        sweep.add(time_of([&] { spanrel::sweep_triangles(options, work, console); }));
        refine.add(time_of([&] { spanrel::refine_surface(work, console); }));
        std::ostringstream surface;
        write.add(time_of([&] {
            spanrel::write_surface_file(work, {"a.dat", "b.dat", "s.dat"}, surface, console);
        }));
        n1 = work.line1.count;
        n2 = work.line2.count;
        facets = work.facet_count;
    }
    std::printf("%d edge lines per file, -l %g: n1 %d, n2 %d, %d facets\n", edges, split_length, n1,
                n2, facets);
    read.print("lines");
    sweep.print("sweep");
    refine.print("refine");
    write.print("write");
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    run_size(20, 100000.0, repetitions);
    run_size(2000, 100000.0, repetitions);
    // Edges of the outer arc are about 75 long, of the inner one 52.5; the
    // pieces stay longer than the 0.1 at which triangles are dropped.
    run_size(2000, 1.505, repetitions);  // about 100000 sub-segments on the outer line
    run_size(2000, 0.1505, repetitions); // 998000 on the outer line, near the limit
    return 0;
}
