// The page reads a typed command line into its controls, and writes its own
// from them, only through the tool's option table and reading (the command
// module). Both readings are run on a table of command lines, the odd ones
// included: the run the native tool makes from a typed line must be, byte
// for byte, the run it makes from the line the page writes for the controls
// it shows; a line the tool refuses must be one the page knows it refuses.
//
// Environment: SPANREL_NATIVE, the native tool (default build/release/spanrel
// of the checkout two folders up).
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { CommandLine, commandArguments } from '../command.js';
import { splitCommandLine } from '../command_words.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(process.env.SPANREL_REPO || path.join(here, '../..'));
const native = process.env.SPANREL_NATIVE || path.join(repo, 'build/release/spanrel');

let commandLine;
let folder;
before(async () => {
    commandLine = await CommandLine.load();
    // Line files on which -r, -s, -b with -s and -l each change the surface.
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-command-'));
    fs.copyFileSync(path.join(repo, 'examples/lower-arc.dat'), path.join(folder, 'a.dat'));
    fs.copyFileSync(path.join(repo, 'examples/upper-arc.dat'), path.join(folder, 'b.dat'));
});

/// A run of the native tool in the folder: exit code, console and surface.
function runNative(args) {
    fs.rmSync(path.join(folder, 's.dat'), { force: true });
    const run = spawnSync(native, args.slice(1), { cwd: folder, input: '', encoding: 'latin1' });
    assert.equal(run.error, undefined, String(run.error));
    const surface = path.join(folder, 's.dat');
    return {
        exitCode: run.status, console: run.stdout,
        surface: fs.existsSync(surface) ? fs.readFileSync(surface) : null,
    };
}

// Typed command lines, odd ones included; the files are a.dat b.dat s.dat.
const TYPED = [
    'a.dat b.dat s.dat',
    'spanrel -r a.dat b.dat s.dat',
    '-sequential a.dat b.dat s.dat',
    '-rx -s a.dat b.dat s.dat',
    '-s -b 40 a.dat b.dat s.dat',
    '-s -b 40 -b x a.dat b.dat s.dat',
    '-s -b 25abc a.dat b.dat s.dat',
    '-s -b5 -40 a.dat b.dat s.dat',
    '-b 50 a.dat b.dat s.dat',
    '-r -b -s a.dat b.dat s.dat',
    '-s -b a.dat b.dat s.dat',
    '-r a.dat b.dat s.dat -b',
    '-l 3 -l x a.dat b.dat s.dat',
    '-l " 2.5e0" -r a.dat b.dat s.dat',
    '-l 1e999 a.dat b.dat s.dat',
    '-l 0 a.dat b.dat s.dat',
    '-s -b 200 a.dat b.dat s.dat',
    '-b nan a.dat b.dat s.dat',
    '-x a.dat b.dat s.dat',
    '- a.dat b.dat s.dat',
    'a.dat b.dat',
];

/// Checks one typed line against the native tool.
function checkLine(text) {
    const args = commandArguments(text);
    const typed = runNative(args);
    const reading = commandLine.read(args);
    const controls = commandLine.controlsFromArguments(args);
    assert.equal(controls.understood, typed.exitCode !== 1,
        'the controls show a line the tool takes');
    if (typed.exitCode !== 0) {
        assert.equal(reading.status, typed.exitCode, 'the page knows the run is refused');
        assert.equal(typed.surface, null);
        return;
    }
    assert.equal(reading.status, -1);
    assert.deepEqual([controls.lineFile1, controls.lineFile2, controls.surfaceFile],
        args.slice(-3));
    // The -b slider shows the bias the tool read.
    const written = commandLine.commandFromControls({ ...controls, bias: reading.options.bias });
    const writtenArgs = commandArguments(written);
    assert.deepEqual(splitCommandLine(written), writtenArgs,
        'the written line reads back as written');
    const shown = runNative(writtenArgs);
    assert.equal(shown.exitCode, 0, `${written}: ${shown.console}`);
    assert.ok(shown.surface.equals(typed.surface), `${written} makes another surface than ${text}`);
}

test('the page and the tool read every command line of the table alike', () => {
    for (const text of TYPED) checkLine(text);
});

test('every option of the tool has its control on the page', () => {
    assert.ok(commandLine.options.length > 0);
    for (const option of commandLine.options) {
        const slot = `-${option.letter}` + (option.takesValue ? ' 7' : '');
        // With -s, so that a value that steers the sequential sweep shows.
        checkLine(`${option.letter === 's' ? '' : '-s '}${slot} a.dat b.dat s.dat`);
    }
});

test('the controls write a command line that reads back to them', () => {
    const controls = {
        reverse: true, sequential: true, bias: -40, lengthText: '12.5',
        lineFile1: 'lower arc.dat', lineFile2: "it's.dat", surfaceFile: 's.dat',
    };
    const text = commandLine.commandFromControls(controls);
    assert.equal(text, "spanrel -r -s -b -40 -l 12.5 'lower arc.dat' 'it'\\''s.dat' s.dat");
    const back = commandLine.controlsFromArguments(commandArguments(text));
    back.bias = Number(back.biasText);
    for (const key of Object.keys(controls)) assert.equal(back[key], controls[key], key);
    // Without -s the bias steers nothing, and the line leaves it out.
    assert.equal(commandLine.commandFromControls({ ...controls, sequential: false }),
        "spanrel -r -l 12.5 'lower arc.dat' 'it'\\''s.dat' s.dat");
});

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
