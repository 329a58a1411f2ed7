// The listing of a part's chains with the curves within them, the
// duplicates dropped and the suggested pairs, as text and as JSON.
#pragma once

#include <string>
#include <vector>

#include "curves/pair_suggest.h"
#include "curves/selection.h"

namespace spanrel {

/// The chain list of chain_list, each chain cut into curves followed by
/// its curves, indented: "  3.1: 12 lines, open, from 0 0 0 to 5 0 0,
/// length 12.5, lines 40-51 of part.dat". Then, when edges were dropped,
/// "N duplicate edges dropped (each drawn again over another edge line)",
/// and with `pairs` given, "Pairs, best first:" and a line per pair: "  1: 2
/// and 3 (3 written with --align-to 2), spanrel -s: 16 facets, score 0.17"
/// ("No pairs of curves that bound a strip" when there is none).
std::string curve_list(const CurveIndex& index, const std::string& shown,
                       const std::vector<PairSuggestion>* pairs);

/// The JSON of chain_list_json with, per chain, "curves": [] when the chain
/// is one curve, else an object per curve with "number" ("3.1"), "lines",
/// "shape" ("open" or "closed"), "first", "last", "length", "source_lines"
/// and "edges" (in walk order and direction); at the top "duplicates" (the
/// count dropped) and, with `pairs` given, "pairs": per pair "line1",
/// "line2" (selections), "options" (spanrel's), "curves_options" (for
/// writing line 2), "facets" and "score", best first.
std::string curve_list_json(const CurveIndex& index, const std::vector<PairSuggestion>* pairs);

} // namespace spanrel
