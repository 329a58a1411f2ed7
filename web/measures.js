// The measures the page takes of a surface, and the limits its hints and the
// explorer judge them by, written once: the worker measures each surface it
// parses (surfaceMeasures), explorer.js words its hints with the limits and
// orders the explorer's candidates (compareMeasures). Tested in Node
// (tests/measures.test.mjs).

/// A fold between two facets sharper than this (degrees) folds the strip
/// back over itself.
export const FOLD_BACK_DEGREES = 150;

/// More facets than this share of all facing against the rest: the strip
/// folds back over itself too.
export const AGAINST_SHARE = 0.2;

/// A triangle with a corner under this (degrees) is thin.
export const THIN_CORNER_DEGREES = 5;
const THIN_CORNER_RADIANS = (THIN_CORNER_DEGREES * Math.PI) / 180;

/// The smallest piece (|dx|+|dy|+|dz|, as the sweep measures) at which a
/// piece of a split edge line still gives triangles; shorter ones give only
/// degenerate triangles, which the tool drops (its tolerance, 0.1).
export const SHORTEST_PIECE = 0.1;

/// Whether the measures show a strip folded back over itself by its
/// sharpest fold.
export function foldsBack(measures) {
    return measures.sharpestFold > FOLD_BACK_DEGREES;
}

/// Orders two measures, the better first: a surface with facets before an
/// empty one, no fold back over itself, fewer facets against the rest, fewer
/// fans and thin triangles, a gentler sharpest fold, more quads.
export function compareMeasures(a, b) {
    return ((a.facets === 0) - (b.facets === 0)) ||
        (foldsBack(a) - foldsBack(b)) || (a.against - b.against) ||
        (a.fans - b.fans) || (a.thin - b.thin) ||
        (Math.round(a.sharpestFold / 10) - Math.round(b.sharpestFold / 10)) || (b.quads - a.quads);
}

/// What the page tells an author about a surface: the triangles (a quad as
/// two) that face against the majority (the area-weighted mean normal), the
/// sharpest fold between two facets sharing an edge (degrees, 180 for a
/// strip folded flat back on itself), the thin triangles (a corner under
/// THIN_CORNER_DEGREES), and the quads and triangles as the file holds them (and,
/// added by the parser, the corners that are hubs of fans).
export function surfaceMeasures(positions, triangles, quads) {
    const count = triangles.length / 3;
    const normals = new Float64Array(count * 3);
    let meanX = 0;
    let meanY = 0;
    let meanZ = 0;
    let thin = 0;
    for (let t = 0; t < count; ++t) {
        const a = triangles[3 * t] * 3;
        const b = triangles[3 * t + 1] * 3;
        const c = triangles[3 * t + 2] * 3;
        const ux = positions[b] - positions[a];
        const uy = positions[b + 1] - positions[a + 1];
        const uz = positions[b + 2] - positions[a + 2];
        const vx = positions[c] - positions[a];
        const vy = positions[c + 1] - positions[a + 1];
        const vz = positions[c + 2] - positions[a + 2];
        const nx = uy * vz - uz * vy;
        const ny = uz * vx - ux * vz;
        const nz = ux * vy - uy * vx;
        normals[3 * t] = nx;
        normals[3 * t + 1] = ny;
        normals[3 * t + 2] = nz;
        meanX += nx;
        meanY += ny;
        meanZ += nz;
        // The smallest corner lies opposite the shortest side: its sine is
        // twice the area over the two longer sides.
        const lu = Math.sqrt(ux * ux + uy * uy + uz * uz);
        const lv = Math.sqrt(vx * vx + vy * vy + vz * vz);
        const lw = Math.sqrt((vx - ux) ** 2 + (vy - uy) ** 2 + (vz - uz) ** 2);
        const longest = Math.max(lu, lv, lw);
        const middle = lu + lv + lw - longest - Math.min(lu, lv, lw);
        const area2 = Math.sqrt(nx * nx + ny * ny + nz * nz);
        const thinnest = Math.asin(Math.min(1, area2 / (middle * longest)));
        if (middle > 0 && thinnest < THIN_CORNER_RADIANS) ++thin;
    }
    const mean = [meanX, meanY, meanZ];
    let against = 0;
    for (let t = 0; t < count; ++t) {
        const along = normals[3 * t] * mean[0] + normals[3 * t + 1] * mean[1] +
            normals[3 * t + 2] * mean[2];
        if (along < 0) ++against;
    }
    // Facets meeting at an edge: the first one seen waits in the map.
    const waiting = new Map();
    let sharpest = 0;
    for (let t = 0; t < count; ++t) {
        for (let k = 0; k < 3; ++k) {
            const a = triangles[3 * t + k];
            const b = triangles[3 * t + (k + 1) % 3];
            const key = a < b ? a * 4294967296 + b : b * 4294967296 + a;
            const other = waiting.get(key);
            if (other === undefined) {
                waiting.set(key, t);
                continue;
            }
            waiting.delete(key);
            const dot = normals[3 * t] * normals[3 * other] +
                normals[3 * t + 1] * normals[3 * other + 1] +
                normals[3 * t + 2] * normals[3 * other + 2];
            const lengths = Math.hypot(normals[3 * t], normals[3 * t + 1], normals[3 * t + 2]) *
                Math.hypot(normals[3 * other], normals[3 * other + 1], normals[3 * other + 2]);
            if (lengths > 0) {
                sharpest = Math.max(sharpest, Math.acos(Math.max(-1, Math.min(1, dot / lengths))));
            }
        }
    }
    return {
        against: Math.min(against, count - against),
        facets: count, sharpestFold: (sharpest * 180) / Math.PI, thin, quads,
        triangles: count - 2 * quads,
    };
}
