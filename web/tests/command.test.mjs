// The page's reading of a command line into its controls must follow the
// tool's own option rules, or the controls would show a run other than the
// one the tool makes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
    commandArguments, commandFromControls, controlsFromArguments, splitCommandLine,
} from '../command.js';

test('command lines split as a shell splits them', () => {
    const cases = [
        ['a b  c', ['a', 'b', 'c']],
        ['"line one.dat" \'it\'\'s\' x\\ y', ['line one.dat', 'its', 'x y']],
        ['"a\\"b" ""', ['a"b', '']],
        ['-b -40', ['-b', '-40']],
        ['"open', null],
    ];
    for (const [text, words] of cases) assert.deepEqual(splitCommandLine(text), words, text);
});

test('the tool\'s name may lead the line or be left out', () => {
    assert.deepEqual(commandArguments('spanrel a b c'), ['spanrel', 'a', 'b', 'c']);
    assert.deepEqual(commandArguments('build/release/spanrel a b c'), ['spanrel', 'a', 'b', 'c']);
    assert.deepEqual(commandArguments('a b c'), ['spanrel', 'a', 'b', 'c']);
});

test('option slots are read the way the tool reads them', () => {
    const cases = [
        // arguments after the name, then what the controls must show
        ['-rx -sequential l1 l2 s', { reverse: true, sequential: true, understood: true }],
        ['-b -r l1 l2 s', { reverse: false, biasText: '-r' }],
        ['-b 5 -b 12.dat l1 l2 s', { biasText: '12.dat' }],
        ['-b5 -40 l1 l2 s', { biasText: '-40' }],
        ['-l l1 l2 s', { lengthText: 'l1', lineFile1: 'l1', lineFile2: 'l2', surfaceFile: 's' }],
        ['-r l2 s', { reverse: false, lineFile1: '-r', lineFile2: 'l2', surfaceFile: 's' }],
        ['-x -r l1 l2 s', { reverse: false, understood: false }],
        ['l1 l2', { understood: false }],
    ];
    for (const [text, expected] of cases) {
        const controls = controlsFromArguments(commandArguments(text));
        for (const [key, value] of Object.entries(expected)) assert.equal(controls[key], value, `${text}: ${key}`);
    }
});

test('the controls write a command line that reads back to them', () => {
    const controls = {
        reverse: true, sequential: true, bias: -40, lengthText: '12.5',
        lineFile1: 'lower arc.dat', lineFile2: "it's.dat", surfaceFile: 's.dat',
    };
    const text = commandFromControls(controls);
    assert.equal(text, "spanrel -r -s -b -40 -l 12.5 'lower arc.dat' 'it'\\''s.dat' s.dat");
    const back = controlsFromArguments(commandArguments(text));
    back.bias = Number(back.biasText);
    for (const key of Object.keys(controls)) assert.equal(back[key], controls[key], key);
    // Without -s the bias steers nothing, and the line leaves it out.
    assert.equal(commandFromControls({ ...controls, sequential: false }),
        "spanrel -r -l 12.5 'lower arc.dat' 'it'\\''s.dat' s.dat");
});
