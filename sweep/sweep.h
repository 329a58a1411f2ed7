// Triangle sweep: the strip of triangles between line 1 and line 2.
#pragma once

#include <array>
#include <iosfwd>
#include <string_view>

#include "driver/working_set.h"

namespace spanrel {

/// The sweep's console texts, as formats (%d a count).
namespace sweep_texts {
inline constexpr std::string_view heading = "\nCreating Triangles\n";
inline constexpr std::string_view created = "%d Triangle(s) created\n";
inline constexpr std::string_view suppressed = "(%d degenerated suppressed)\n";
inline constexpr std::array progress{heading, created, suppressed};
} // namespace sweep_texts

/// Sweeps work.line1 and work.line2 (each at least one sub-segment) into
/// facets 0 .. work.facet_count-1 of kind triangle. Sizes work.facets and
/// work.kinds to n1 + n2 + 1 slots, so that refinement has the slot after the
/// last facet. The sweep is the last reader of the two polylines: it empties
/// their points, keeping their counts. Prints the phase's heading and its two
/// count lines.
void sweep_triangles(const RunOptions& options, WorkingSet& work, std::ostream& console);

} // namespace spanrel
