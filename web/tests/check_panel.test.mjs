// The part check's findings on the page, in Node: where each finding's line
// lies in the view, and the summary of the findings.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findingPlace, findingsSummary } from '../check_panel.js';

test('a finding on a drawing line has the place of that line; others have none', () => {
    const part = [
        '0 Title', '0 Name: a.dat', '',
        '1 16 5 6 7 1 0 0 0 1 0 0 0 1 4-4edge.dat',
        '2 24 0 0 0 10 0 0',
        '3 16 0 0 0 1 0 0 0 1 0',
        '4 16 0 0 0 1 0 0 1 1 0 0 1 0',
        '5 24 0 0 0 0 1 0 1 0 0 -1 0 0',
        '2 24 0 0 0 ten 0 0',
        '3 16 0 0 0 1 0',
        '0',
    ].join('\r\n') + '\r\n';
    const cases = [
        [1, null], [2, null], [3, null],
        [4, [5, 6, 7]],
        [5, [0, 0, 0, 10, 0, 0]],
        [6, [0, 0, 0, 1, 0, 0, 0, 1, 0]],
        [7, [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0]],
        [8, [0, 0, 0, 0, 1, 0]],   // a conditional line: its two ends
        [9, null],                 // a number that does not read
        [10, null],                // too few numbers
        [11, null], [12, null], [40, null],
    ];
    for (const [line, points] of cases) {
        const place = findingPlace(part, line);
        assert.deepEqual(place && [...place], points, `line ${line}`);
    }
});

test('the summary counts errors and warnings', () => {
    assert.equal(findingsSummary([]), '0 errors, 0 warnings');
    assert.equal(findingsSummary([{ severity: 'error' }, { severity: 'warning' }]),
        '1 error, 1 warning');
    assert.equal(findingsSummary([{ severity: 'error' }, { severity: 'error' },
        { severity: 'warning' }, { severity: 'warning' }]), '2 errors, 2 warnings');
});
