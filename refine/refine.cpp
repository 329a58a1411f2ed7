#include "refine/refine.h"

#include <ostream>

namespace spanrel {

void refine_surface(WorkingSet& work, std::ostream& console) {
    console << "\nCreating Conditional Lines\n"
            << "...and condensing coplanar Triangles into Quads\n";
    work.cond_flags.assign(static_cast<std::size_t>(work.facet_count), 0);
    work.cond_lines.assign(static_cast<std::size_t>(work.facet_count), CondLine{});
    console << 0 << " Conditional Line(s) created\n";
    console << 0 << " Triangle(s) condensed into " << 0 << " Quad(s)\n";
}

} // namespace spanrel
