// Refinement: conditional lines on folds, flat convex triangle pairs into quads.
#pragma once

#include <array>
#include <iosfwd>
#include <string_view>

#include "driver/working_set.h"

namespace spanrel {

/// The refinement's console texts, as formats (%d a count).
namespace refine_texts {
inline constexpr std::string_view heading =
    "\nCreating Conditional Lines\n...and condensing coplanar Triangles into Quads\n";
inline constexpr std::string_view lines_created = "%d Conditional Line(s) created\n";
inline constexpr std::string_view condensed = "%d Triangle(s) condensed into %d Quad(s)\n";
inline constexpr std::array progress{heading, lines_created, condensed};
} // namespace refine_texts

/// Walks the pairs (i, i + 1) of facets 0 .. facet_count-1, the last facet
/// paired with a copy of facet 0 placed in slot facet_count. Records
/// conditional lines in work.cond_lines (sized here to one slot per facet) and turns pairs into
/// quads through work.kinds and work.facets. Expects work.facets and work.kinds to hold facet_count
/// + 1 slots. Prints the phase's heading and its two count lines. Measures the pairs on
/// machine_thread_count() threads.
void refine_surface(WorkingSet& work, std::ostream& console);

/// The same, measuring the pairs on up to `thread_count` threads (a strip of
/// a few thousand facets on the calling thread alone); the result is the same
/// for every thread count.
void refine_surface(WorkingSet& work, std::ostream& console, int thread_count);

} // namespace spanrel
