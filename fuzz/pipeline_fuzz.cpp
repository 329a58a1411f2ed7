// Feeds arbitrary bytes through every phase of a run and checks what must
// hold whatever the line files contain. The first three bytes pick the
// options; the rest is split at the first NUL byte into line file 1 and
// line file 2.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "lines/line_input.h"
#include "output/surface_writer.h"
#include "refine/refine.h"
#include "sweep/sweep.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace spanrel;
    if (size < 3) {
        return 0;
    }
    RunOptions options;
    options.reverse_second = data[0] & 1;
    options.sequential_sweep = (data[0] >> 1) & 1;
    options.bias = (static_cast<double>(data[1]) - 127.5) * (100.0 / 127.5);
    static constexpr double k_lengths[] = {100000.0, 10.0, 1.5, 0.7, 0.25};
    options.split_length = k_lengths[data[2] % 5];

    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t split = rest.find('\0');
    std::istringstream file1(std::string(rest.substr(0, split)));
    std::istringstream file2(split == std::string_view::npos ? std::string()
                                                             : std::string(rest.substr(split + 1)));

    WorkingSet work;
    std::ostringstream console;
    if (!read_polyline(1, file1, options, work, work.line1, console) ||
        !read_polyline(2, file2, options, work, work.line2, console)) {
        return 0;
    }
    const int n1 = work.line1.count;
    const int n2 = work.line2.count;
    check(n1 >= 1 && n1 <= k_max_sub_segments && n2 >= 1 && n2 <= k_max_sub_segments);

    sweep_triangles(options, work, console);
    check(work.facet_count >= 0 && work.facet_count <= n1 + n2);
    for (int i = 0; i < work.facet_count; ++i) {
        check(work.kinds[static_cast<std::size_t>(i)] == FacetKind::triangle);
    }

    refine_surface(work, console);
    int quads = 0;
    for (int i = 0; i < work.facet_count; ++i) {
        const FacetKind kind = work.kinds[static_cast<std::size_t>(i)];
        check(kind == FacetKind::triangle || kind == FacetKind::quad ||
              kind == FacetKind::absorbed);
        if (kind == FacetKind::quad) {
            // A quad absorbs exactly the next slot, never the closing copy.
            check(i + 1 < work.facet_count &&
                  work.kinds[static_cast<std::size_t>(i) + 1] == FacetKind::absorbed);
            ++quads;
        }
        if (kind == FacetKind::absorbed) {
            check(i > 0 && work.kinds[static_cast<std::size_t>(i) - 1] == FacetKind::quad);
        }
    }

    std::ostringstream surface;
    write_surface_file(work, {"a.dat", "b.dat", "s.dat"}, surface, console);
    const std::string text = surface.str();
    check(text.size() >= 3 && text.compare(text.size() - 3, 3, "0\r\n") == 0);
    check(console.str().find(std::to_string(quads) + " Quad(s) written\n") != std::string::npos);
    return 0;
}
