// The page's measures of a surface and the order of the explorer's
// candidates (measures.js), in Node: small meshes whose facets against the
// rest, sharpest fold and thin triangles are known.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
    compareMeasures, foldsBack, FOLD_BACK_DEGREES, surfaceMeasures, THIN_CORNER_DEGREES,
} from '../measures.js';

/// The measures of triangles given as corner lists, each corner [x, y, z];
/// equal corners share one index, as the worker's parser makes them.
function measuresOf(triangleCorners, quads = 0) {
    const index = new Map();
    const positions = [];
    const triangles = [];
    for (const corners of triangleCorners) {
        for (const corner of corners) {
            const key = corner.join(' ');
            if (!index.has(key)) {
                index.set(key, positions.length / 3);
                positions.push(...corner);
            }
            triangles.push(index.get(key));
        }
    }
    return surfaceMeasures(Float32Array.from(positions), Uint32Array.from(triangles), quads);
}

test('a flat square: nothing against the rest, no fold, no thin triangle', () => {
    const m = measuresOf([[[0, 0, 0], [10, 0, 0], [10, 10, 0]],
        [[0, 0, 0], [10, 10, 0], [0, 10, 0]]]);
    assert.deepEqual(m,
        { against: 0, facets: 2, sharpestFold: 0, thin: 0, quads: 0, triangles: 2 });
});

test('two facets folded flat onto each other meet at 180 degrees', () => {
    const m = measuresOf([[[0, 0, 0], [10, 0, 0], [10, 10, 0]],
        [[0, 0, 0], [10, 10, 0], [20, 0, 0]]]);
    assert.equal(m.sharpestFold, 180);
    assert.equal(m.against, 1);
    assert.ok(foldsBack(m));
});

test('a right angle is a fold of 90 degrees, which is no fold back', () => {
    const m = measuresOf([[[0, 0, 0], [10, 0, 0], [0, 10, 0]],
        [[0, 0, 0], [0, 0, 10], [10, 0, 0]]]);
    assert.ok(Math.abs(m.sharpestFold - 90) < 1e-9, String(m.sharpestFold));
    assert.ok(!foldsBack(m));
});

test('a corner just under the thin limit is thin, one just over is not', () => {
    const below = (THIN_CORNER_DEGREES - 0.1) * Math.PI / 180;
    const above = (THIN_CORNER_DEGREES + 0.1) * Math.PI / 180;
    const m = measuresOf([
        [[0, 0, 0], [100, 0, 0], [0, 100 * Math.tan(below), 0]],
        [[0, 0, 50], [100, 0, 50], [0, 100 * Math.tan(above), 50]],
    ]);
    assert.equal(m.thin, 1);
});

test('the explorer puts a surface that folds back after one that does not, ' +
    'and an empty one last', () => {
    const base = { facets: 10, against: 0, fans: 0, thin: 0, quads: 2, sharpestFold: 20 };
    const folded = { ...base, sharpestFold: FOLD_BACK_DEGREES + 1 };
    const empty = { ...base, facets: 0 };
    const fewerQuads = { ...base, quads: 1 };
    const sorted = [empty, folded, fewerQuads, base].sort(compareMeasures);
    assert.deepEqual(sorted, [base, fewerQuads, folded, empty]);
});
