#include "curves/part_facing.h"

#include <cstddef>

namespace spanrel {

namespace {

/// The votes of strip `s`'s contacts: positive for spanrel's own order,
/// negative for the reverse; `counted` how many contacts voted.
int votes_of(int s, const std::vector<PartFacet>& facets, const std::vector<EdgeContact>& contacts,
             const std::vector<int>& decided, bool& from_part, int& counted) {
    int votes = 0;
    counted = 0;
    from_part = false;
    for (const EdgeContact& contact : contacts) {
        if (contact.edge.strip != s) {
            continue;
        }
        int other = 0; // +1 the other facet as stored, -1 reversed, 0 unknown
        if (contact.other.strip == k_part_owner) {
            other = facets[static_cast<std::size_t>(contact.other.facet)].known ? 1 : 0;
            from_part = from_part || other != 0;
        } else {
            other = decided[static_cast<std::size_t>(contact.other.strip)];
        }
        if (other != 0) {
            votes += contact.opposite ? other : -other;
            ++counted;
        }
    }
    return votes;
}

} // namespace

std::vector<StripFacing> choose_facing(const std::vector<Strip>& strips,
                                       const std::vector<PartFacet>& facets,
                                       const std::vector<EdgeContact>& contacts) {
    const std::size_t count = strips.size();
    std::vector<StripFacing> facing(count);
    std::vector<int> decided(count, 0);
    // Strips that the part decides first, then those that strips already
    // decided reach, until none is left that anything decides; then the
    // first undecided one keeps spanrel's order and the rest follow it.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2 && !changed; ++pass) {
            for (std::size_t s = 0; s < count; ++s) {
                if (decided[s] != 0) {
                    continue;
                }
                bool from_part = false;
                int counted = 0;
                const int votes =
                    votes_of(static_cast<int>(s), facets, contacts, decided, from_part, counted);
                if (pass == 0 && !from_part) {
                    continue;
                }
                if (counted == 0) {
                    continue;
                }
                StripFacing& f = facing[s];
                f.reason = votes == 0  ? FacingReason::tied
                           : from_part ? FacingReason::neighbours
                                       : FacingReason::strips;
                f.reversed = votes < 0;
                f.agree = (counted + (votes < 0 ? -votes : votes)) / 2;
                f.disagree = counted - f.agree;
                decided[s] = f.reversed ? -1 : 1;
                changed = true;
            }
        }
        if (!changed) {
            for (std::size_t s = 0; s < count; ++s) {
                if (decided[s] == 0) {
                    // Nothing decides it: spanrel's order, and the strips it
                    // touches follow.
                    decided[s] = 1;
                    changed = true;
                    break;
                }
            }
        }
    }
    return facing;
}

} // namespace spanrel
