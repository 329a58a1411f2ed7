#include "sweep/sweep.h"

#include <ostream>

namespace spanrel {

void sweep_triangles(const RunOptions& /*options*/, WorkingSet& work, std::ostream& console) {
    console << "\nCreating Triangles\n";
    work.facet_count = 0;
    work.facets.assign(1, Facet{});
    work.kinds.assign(1, FacetKind::suppressed);
    console << work.facet_count << " Triangle(s) created\n";
    console << "(" << 0 << " degenerated suppressed)\n";
}

} // namespace spanrel
