// The part-file flow against the built WebAssembly module, in Node: the chains
// it lists, the line files and the part it writes must be what spanrel-curves
// writes on the command line, since the page shows those command lines as the
// way to repeat its run.
//
// Environment: SPANREL_REPO, the checkout (default: two folders up);
// SPANREL_SITE, the built site (default build/wasm/site); SPANREL_NATIVE_CURVES,
// a native spanrel-curves to compare with (default: beside SPANREL_NATIVE).
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { splitCommandLine } from '../command_words.js';
import {
    chainArguments, chainFileName, checkArguments, chooseChain, commandLines, CurvesError,
    isPartFile, libraryPath, listChains, listPairs, listArguments, moduleRunner, pageMessageOf,
    partArguments, neededLibraryFiles, newFlow, partAmong, partCommandLine, partBaseName,
    placeFiles, savedPartName, writeLineFiles, writePart,
} from '../part_file.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(process.env.SPANREL_REPO || path.join(here, '../..'));
const site = path.resolve(process.env.SPANREL_SITE || path.join(repo, 'build/wasm/site'));
const nativeCurves = process.env.SPANREL_NATIVE_CURVES ||
    (process.env.SPANREL_NATIVE
        ? path.join(path.dirname(process.env.SPANREL_NATIVE), 'spanrel-curves') : '');
const casesDir = path.join(repo, 'tests/e2e_curves');
const encoder = new TextEncoder();
const decoder = new TextDecoder();

let module;
let run;
before(async () => {
    // The module is built for the page's worker: all it takes from a worker
    // here is where it was loaded from.
    globalThis.self ??=
        { location: { href: pathToFileURL(path.join(site, 'spanrel_web.js')).href } };
    const createSpanrel = createRequire(import.meta.url)(path.join(site, 'spanrel_web.js'));
    // The WebAssembly handed over as bytes: the module's own loading is the
    // browser's.
    const wasmBinary = fs.readFileSync(path.join(site, 'spanrel_web.wasm'));
    module = await createSpanrel({ wasmBinary, print: () => {}, printErr: () => {} });
    run = moduleRunner(module);
});

const bytes = (text) => encoder.encode(text);
const caseFile = (...names) => fs.readFileSync(path.join(casesDir, ...names));
const ringPlate = () => fs.readFileSync(path.join(repo, 'examples/ringplate.dat'));

/// Runs spanrel in the module on `files` as the page's worker does.
function runSpanrel(args, files) {
    const FS = module.FS;
    FS.mkdir('/spanrel');
    try {
        for (const [name, data] of files) FS.writeFile('/spanrel/' + name, data);
        FS.chdir('/spanrel');
        const blob = encoder.encode(['spanrel', ...args].join('\0') + '\0');
        const exitCode = module.ccall('spanrel_web_run', 'number', ['array', 'number', 'string'],
            [blob, blob.length, '/console']);
        assert.equal(exitCode, 0, FS.readFile('/console', { encoding: 'utf8' }));
        return FS.readFile(args[args.length - 1]);
    } finally {
        FS.chdir('/');
        for (const name of FS.readdir('/spanrel')) {
            if (name !== '.' && name !== '..') FS.unlink('/spanrel/' + name);
        }
        FS.rmdir('/spanrel');
    }
}

/// Runs the native spanrel-curves in a fresh folder holding `files`; null
/// when there is none to run.
function runNative(args, files) {
    if (!nativeCurves || !fs.existsSync(nativeCurves)) return null;
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-curves-'));
    try {
        for (const [name, data] of files) {
            fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
            fs.writeFileSync(path.join(folder, name), data);
        }
        const result = spawnSync(nativeCurves, args, { cwd: folder, env: {}, input: '' });
        return {
            exitCode: result.status, stdout: new Uint8Array(result.stdout),
            stderr: result.stderr.toString(),
        };
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

test('names of the files the flow writes', () => {
    const cases = [
        ['ringplate.dat', 'ringplate', 'ringplate-chain3.dat'],
        ['parts/3001.DAT', '3001', '3001-chain3.dat'],
        ['C:\\ldraw\\my part.ldr', 'my part', 'my part-chain3.dat'],
        ['.dat', 'part', 'part-chain3.dat'],
    ];
    for (const [name, base, chain3] of cases) {
        assert.equal(partBaseName(name), base, name);
        assert.equal(chainFileName(name, 3), chain3, name);
    }
    // A selection's file: curves by their number, lines that draw edges by theirs.
    for (const [selection, name] of [['3.1', 'p-chain3.1.dat'], ['@143', 'p-line143.dat'],
        ['3.1+3.2', 'p-chain3.1+chain3.2.dat'], ['@12+2', 'p-line12+chain2.dat']]) {
        assert.equal(chainFileName('p.dat', selection), name, selection);
    }
    assert.equal(savedPartName('ringplate.dat', {}), 'ringplate-part.dat');
    assert.equal(savedPartName('ringplate.dat', { name: 's\\12345s01.dat' }), '12345s01.dat');
    assert.equal(savedPartName('ringplate.dat', { name: 'a:b.dat' }), 'ringplate-part.dat');
});

test('which files of a picked library folder the runs get, and where', () => {
    const cases = [
        ['ldraw/p/4-4edge.dat', 'p/4-4edge.dat'],
        ['LDraw/P/48/1-4EDGE.DAT', 'P/48/1-4EDGE.DAT'],
        ['ldraw/parts/s/3815s01.dat', 'parts/s/3815s01.dat'],
        ['ldraw/Unofficial/parts/x.dat', 'Unofficial/parts/x.dat'],
        ['ldraw/models/car.ldr', 'models/car.ldr'],
        ['ldraw/LDConfig.ldr', null],
        ['ldraw/p/readme.txt', null],
        ['ldraw/Unofficial/x.dat', null],
        ['4-4edge.dat', null],
    ];
    for (const [picked, inside] of cases) assert.equal(libraryPath(picked), inside, picked);
});

test('which of the files dropped together is a part', () => {
    const ref = (name) => bytes(`1 16 0 0 0 1 0 0 0 1 0 0 0 1 ${name}\n`);
    const edges = bytes('2 24 0 0 0 1 0 0\n');
    const cases = [
        [[['p.dat', ref('4-4edge.dat')]], 'p.dat'],
        [[['l1.dat', edges]], null],
        [[['p.dat', ref('s\\Arc.dat')], ['ARC.DAT', edges]], 'p.dat'],
        [[['arc.dat', ref('zig.dat')], ['p.dat', ref('s\\arc.dat')], ['zig.dat', edges]], 'p.dat'],
        [[['l1.dat', ref('stray.dat')], ['l2.dat', edges]], null],
        [[['p.dat', ref('a.dat')], ['a.dat', ref('b.dat')], ['b.dat', edges]], 'p.dat'],
        [[['p.dat', ref('p.dat')]], null],
        [[['p.dat', ref('a.dat')], ['a.dat', ref('p.dat')]], null],
        [[['l1.dat', edges], ['l2.dat', edges]], null],
    ];
    for (const [files, part] of cases) {
        const found = partAmong(files);
        assert.equal(found && found[0], part, files.map(([name]) => name).join(' '));
    }
});

test('files dropped with a part go where the part and each other refer to them', () => {
    const part = bytes('1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\Arc.dat\r\n' +
        '1 16 0 0 0 1 0 0 0 1 0 0 0 1 48\\1-4edge.dat\n');
    const arc = bytes('1 16 0 0 0 1 0 0 0 1 0 0 0 1 s/zig.dat\n');
    const other = bytes('2 24 0 0 0 1 0 0\n');
    const placed = placeFiles([['p.dat', part], ['arc.dat', arc], ['ZIG.DAT', other],
        ['1-4edge.dat', other], ['x.dat', other]]);
    assert.deepEqual(placed.map(([name]) => name),
        ['p.dat', 'arc.dat', 's/Arc.dat', 'ZIG.DAT', 's/zig.dat', '1-4edge.dat', '48/1-4edge.dat',
            'x.dat']);
    assert.deepEqual(placeFiles([['p.dat', bytes('1 16 0 0 0 1 0 0 0 1 0 0 0 1 ../up.dat\n')],
        ['up.dat', other]])
        .map(([name]) => name), ['p.dat', 'up.dat']);
});

test('only the library files a part may need go into its runs', async () => {
    const text = (t) => bytes(t);
    const library = [
        ['p/4-4edge.dat', text('2 24 1 0 0 0 0 1\n')],
        ['P/48/1-4EDGE.DAT', text('2 24 1 0 0 0 0 1\n')],
        ['parts/3001.dat', text('1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\3001s01.dat\n')],
        ['parts/s/3001s01.dat', text('1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n' +
            '1 16 0 0 0 1 0 0 0 1 0 0 0 1 local.dat\n')],
        ['parts/s/local.dat', text('2 24 0 0 0 1 1 1\n')],
        ['Unofficial/p/stud.dat', text('2 24 0 0 0 1 1 1\n')],
        ['parts/9999.dat', text('2 24 0 0 0 1 1 1\n')],
    ];
    const part = text('1 16 0 0 0 1 0 0 0 1 0 0 0 1 4-4EDGE.dat\n' +
        '1 16 0 0 0 1 0 0 0 1 0 0 0 1 48\\1-4edge.dat\n' +
        '1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.DAT\n');
    const flow = newFlow('p.dat', [['p.dat', part]], library);
    assert.deepEqual((await neededLibraryFiles(flow)).map(([name]) => name).sort(), [
        'P/48/1-4EDGE.DAT', 'Unofficial/p/stud.dat', 'p/4-4edge.dat', 'parts/3001.dat',
        'parts/s/3001s01.dat',
        'parts/s/local.dat',
    ]);
});

test('a dropped file is a part when it refers to sub-files or holds several chains', () => {
    const cases = [
        ['2 24 0 0 0 1 0 0\n', 1, false],
        ['0 x\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 4-4edge.dat\n', 1, true],
        ['\uFEFF1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n', 1, true],
        ['2 24 0 0 0 1 0 0\n2 24 5 5 5 6 6 6\n', 2, true],
        ['0 11 lines of text\n2 24 0 0 0 1 0 0\n', 1, false],
    ];
    for (const [text, chains, part] of cases) assert.equal(isPartFile(text, chains), part, text);
});

test('the ring plate: chains listed, line files and command lines as on the command line', async () => {
    const flow = newFlow('ringplate.dat', [['ringplate.dat', ringPlate()]]);
    const chains = await listChains(flow, run);
    assert.deepEqual(chains.map((c) => [c.number, c.lines, c.shape, c.source_lines]),
        [[1, 4, 'closed', [9, 10, 16, 17]], [2, 16, 'closed', [11]], [3, 16, 'closed', [13]]]);
    assert.deepEqual(chains[1].edges[0], [20, 0, 0, 18.478, 0, 7.654]);
    // Nothing is picked to begin with.
    assert.deepEqual([flow.line1, flow.line2], ['', '']);

    chooseChain(flow, 1, 3);
    chooseChain(flow, 2, '2');
    assert.deepEqual([flow.line1, flow.line2], ['3', '2']);
    const written = await writeLineFiles(flow, run);
    assert.deepEqual(written.map(([name]) => name),
        ['ringplate-chain3.dat', 'ringplate-chain2.dat']);
    assert.deepEqual(written[0][1],
        new Uint8Array(caseFile('ring_plate_chain', 'inner.dat.expected')));
    for (const [k, number] of [[0, 3], [1, 2]]) {
        const native = runNative(['ringplate.dat', String(number)],
            [['ringplate.dat', ringPlate()]]);
        if (native) assert.deepEqual(written[k][1], native.stdout, `chain ${number}`);
    }

    const spanrelArgs =
        ['spanrel', '-s', 'ringplate-chain3.dat', 'ringplate-chain2.dat', 'ring.dat'];
    assert.deepEqual(commandLines(flow, spanrelArgs), [
        'spanrel-curves ringplate.dat 3 -o ringplate-chain3.dat',
        'spanrel-curves ringplate.dat 2 -o ringplate-chain2.dat',
        'spanrel -s ringplate-chain3.dat ringplate-chain2.dat ring.dat',
    ]);

    // The same ring as its two circles typed as edge lines give (radius 10
    // in typed2.dat, 20 in typed1.dat).
    const surface = runSpanrel(spanrelArgs.slice(1), written);
    const typed = runSpanrel(['-s', 'typed2.dat', 'typed1.dat', 'ring.dat'],
        ['typed1.dat', 'typed2.dat'].map((n) => [n, caseFile('surface_ring', n)]));
    const body = (data) => decoder.decode(data).split('\r\n').slice(4).join('\r\n');
    assert.equal(body(surface), body(typed));
});

test('choosing a chain for both lines swaps them; a chain beyond the list is refused', async () => {
    const flow = newFlow('ringplate.dat', [['ringplate.dat', ringPlate()]]);
    await listChains(flow, run);
    chooseChain(flow, 1, 1);
    chooseChain(flow, 2, 2);
    chooseChain(flow, 1, 2);
    assert.deepEqual([flow.line1, flow.line2], ['2', '1']);
    chooseChain(flow, 2, 2);
    assert.deepEqual([flow.line1, flow.line2], ['1', '2']);
    // Chains and curves the listing has, lines that draw edges, joined by "+".
    for (const selection of ['3', '1.4', '@11', '@9+@10', '1.1+1.2']) {
        chooseChain(flow, 1, selection);
    }
    for (const selection of [4, 0, '2.1', '1.5', '@12', '2+', 'x', '@0']) {
        assert.throws(() => chooseChain(flow, 2, selection), RangeError, String(selection));
    }
});

test('curves within a chain, joined, lined up: line files and command lines as on the command line', async () => {
    // Two circles, the second a quarter turn round and 8 below; a circle of
    // radius 20 as two half circles with its diameter across.
    const theta = bytes('0 Theta\n1 16 0 0 0 10 0 0 0 1 0 0 0 10 4-4edge.dat\n' +
        '1 16 0 -8 0 0 0 -10 0 1 0 10 0 0 4-4edge.dat\n' +
        '1 16 0 -16 0 20 0 0 0 1 0 0 0 20 2-4edge.dat\n' +
        '1 16 0 -16 0 -20 0 0 0 1 0 0 0 -20 2-4edge.dat\n2 24 -20 -16 0 20 -16 0\n');
    const flow = newFlow('theta.dat', [['theta.dat', theta]]);
    const chains = await listChains(flow, run);
    assert.equal(flow.selections, true);
    assert.deepEqual(chains.map((c) => c.curves.map((k) => k.number)),
        [[], [], ['3.1', '3.2', '3.3']]);
    assert.deepEqual(flow.pairs, [], 'pairs come from their own listing');
    const pairs = await listPairs(flow, run);
    assert.deepEqual([pairs[0].line1, pairs[0].line2, pairs[0].curves_options],
        ['1', '2', ['--align-to', '1']]);

    chooseChain(flow, 1, '3.1+3.2');
    chooseChain(flow, 2, '@2');
    flow.align = true;
    assert.deepEqual(commandLines(flow, null), [
        'spanrel-curves theta.dat 3.1+3.2 -o theta-chain3.1+chain3.2.dat',
        'spanrel-curves --align-to 3.1+3.2 theta.dat @2 -o theta-line2.dat',
    ]);
    // The part holds the chains the two lines lie in.
    assert.deepEqual(partArguments(flow, 's.dat').slice(-3), ['theta.dat', '3', '1']);
    const written = await writeLineFiles(flow, run);
    const lineWrites = [[0, ['theta.dat', '3.1+3.2']],
        [1, ['--align-to', '3.1+3.2', 'theta.dat', '@2']]];
    for (const [k, args] of lineWrites) {
        const native = runNative(args, [['theta.dat', theta]]);
        if (native) assert.deepEqual(written[k][1], native.stdout, args.join(' '));
    }
    // Lined up with the joined loop, which starts at 20 -16 0: the circle starts at 10 0 0.
    assert.match(decoder.decode(written[1][1]).split('\r\n')[1], /^2 24 10 0 0 /);
});

test('the message of a part that cannot be read names the page\'s library folder', () => {
    const looked = 'cannot find sub-file b.dat; looked in:\n  .\n  the built-in edge primitives';
    const drop = 'Drop the sub-files together with the part, ' +
        'or choose the library folder (Library folder…).';
    const cases = [
        [`spanrel-curves: a.dat line 2: ${looked}`,
            `spanrel-curves: a.dat line 2: ${looked}\n${drop}`],
        ['x: cannot find sub-file b.dat\n  give --library DIR or LDRAWDIR',
            `x: cannot find sub-file b.dat\n${drop}`],
        ['spanrel-curves: a.dat line 3: not an LDraw line',
            'spanrel-curves: a.dat line 3: not an LDraw line'],
    ];
    for (const [text, shown] of cases) assert.equal(pageMessageOf(text), shown);
});

test('Save as part: the part spanrel-curves --part writes, corners reversed when flipped', async () => {
    const flow = newFlow('ringplate.dat', [['ringplate.dat', ringPlate()]]);
    await listChains(flow, run);
    chooseChain(flow, 1, 1);
    chooseChain(flow, 2, 3);
    const written = await writeLineFiles(flow, run);
    const surface = runSpanrel(['-s', ...written.map(([name]) => name), 's.dat'], written);

    const plain = await writePart(flow, run, 's.dat', surface);
    assert.equal(plain.name, 'ringplate-part.dat');
    assert.deepEqual(plain.bytes, new Uint8Array(caseFile('ring_plate_part', 'part.dat.expected')));

    const header = {
        title: 'Plate 4 x 4 with Ring', name: '99999.dat', author: 'A. Maker [amaker]',
        ldrawOrg: 'Unofficial_Part', license: 'Licensed under CC BY 4.0 : see CAreadme.txt',
    };
    const flipped = await writePart(flow, run, 's.dat', surface, header, true);
    assert.equal(flipped.name, '99999.dat');
    assert.deepEqual(flipped.bytes,
        new Uint8Array(caseFile('ring_plate_part_flipped', 'part.dat.expected')));
    // Each part comes with the findings of spanrel-curves --check under the name it is saved as.
    assert.deepEqual(flipped.findings, []);
    assert.ok(Array.isArray(plain.findings));
    assert.equal(partCommandLine(flow, 's.dat', header, true),
        "spanrel-curves --part s.dat --flip --title 'Plate 4 x 4 with Ring' --name 99999.dat " +
        "--author 'A. Maker [amaker]' --ldraw-org Unofficial_Part " +
        "--license 'Licensed under CC BY 4.0 : see CAreadme.txt' ringplate.dat 1 3 -o 99999.dat");
    const native = runNative(partCommandLine(flow, 's.dat', header, true).split(' -o ')[0]
        .match(/'[^']*'|\S+/g).slice(1).map((w) => w.replace(/^'|'$/g, '')),
    [['ringplate.dat', ringPlate()], ['s.dat', surface]]);
    if (native) assert.deepEqual(flipped.bytes, native.stdout);

    // Each facet of the flipped part is the plain part's facet, corners reversed.
    const facets = (data) => decoder.decode(data).split('\r\n').filter((l) => /^[34] /.test(l));
    const reversed = facets(plain.bytes).map((line) => {
        const w = line.split(' ');
        const corners = [];
        for (let k = 2; k < w.length; k += 3) corners.unshift(w.slice(k, k + 3).join(' '));
        return [w[0], w[1], ...corners].join(' ');
    });
    assert.deepEqual(facets(flipped.bytes), reversed);
    const conditionals = (data) => decoder.decode(data).split('\r\n')
        .filter((l) => l.startsWith('5 '));
    assert.deepEqual(conditionals(flipped.bytes), conditionals(plain.bytes));
});

test('sub-files beside the part and in a picked library folder are found; a missing one is named', async () => {
    const part = bytes('0 Arcs\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\arc.dat\n' +
        '1 4 0 5 0 1 0 0 0 1 0 0 0 1 edge.dat\n');
    const arc = bytes('2 24 0 0 0 1 0 0\n2 24 1 0 0 2 0 1\n');
    const edge = bytes('2 16 0 0 0 0 0 3\n');
    const flow = newFlow('arcs.dat', [['arcs.dat', part], ['s/arc.dat', arc]],
        [['P/Edge.DAT', edge]]);
    const chains = await listChains(flow, run);
    assert.deepEqual(chains.map((c) => [c.lines, c.colours, c.first, c.last]),
        [[2, ['24'], [0, 0, 0], [2, 0, 1]], [1, ['4'], [0, 5, 0], [0, 5, 3]]]);
    chooseChain(flow, 1, 1);
    chooseChain(flow, 2, 2);
    const written = await writeLineFiles(flow, run);
    assert.equal(decoder.decode(written[1][1]),
        '0 chain 2 of arcs.dat, by spanrel-curves\r\n2 4 0 5 0 0 5 3\r\n');
    assert.deepEqual(commandLines(flow, null), [
        'spanrel-curves --library ldraw arcs.dat 1 -o arcs-chain1.dat',
        'spanrel-curves --library ldraw arcs.dat 2 -o arcs-chain2.dat',
    ]);
    const native = runNative(['--library', 'ldraw', 'arcs.dat', '2'],
        [['arcs.dat', part], ['s/arc.dat', arc], ['ldraw/P/Edge.DAT', edge]]);
    if (native) assert.deepEqual(written[1][1], native.stdout);

    const lacking = newFlow('arcs.dat', [['arcs.dat', part]]);
    await assert.rejects(listChains(lacking, run), (error) => {
        assert.ok(error instanceof CurvesError);
        assert.equal(error.exitCode, 2);
        assert.match(error.message,
            /^spanrel-curves: arcs\.dat line 2: cannot find sub-file s\\arc\.dat; looked in:/);
        return true;
    });
    // The module's folders are left as they were, whatever the run gave.
    assert.deepEqual(module.FS.readdir('/')
        .filter((n) => n.startsWith('curves') && !n.includes('.')), []);
});

test('every option the page writes into a command line is one that spanrel-curves reads', () => {
    const pointer = module.ccall('spanrel_web_curves_options', 'number', [], []);
    const table = JSON.parse(module.UTF8ToString(pointer));
    module._free(pointer);
    // Each option word of the table, and whether a value follows it.
    const options = new Map();
    for (const row of table) {
        options.set('--' + row.name, row.takesValue);
        if (row.letter !== '') options.set('-' + row.letter, row.takesValue);
    }
    // A flow with every choice the page offers taken: a library, a strip kept,
    // lines lined up, pairs, every header field, the part flipped.
    const flow = newFlow('part.dat', [['part.dat', bytes('2 24 0 0 0 1 0 0\n')]],
        [['ldraw/p/x.dat', bytes('')]]);
    Object.assign(flow, {
        line1: '1', line2: '2', align: true,
        strips: [{ surfaceName: 'a.dat', line1: '1', line2: '3' }],
    });
    const header = {
        title: 'T', name: 'n.dat', author: 'A', ldrawOrg: 'Unofficial_Part', license: 'L',
    };
    const lists = [
        listArguments(flow, true), chainArguments(flow, '1', '2'),
        partArguments(flow, 's.dat', header, true),
        checkArguments('n.dat'),
        ...[...commandLines(flow, null), partCommandLine(flow, 's.dat', header, true)]
            .map(splitCommandLine),
    ];
    const written = new Set();
    for (const args of lists) {
        assert.equal(args[0], 'spanrel-curves');
        for (let k = 1; k < args.length; ++k) {
            if (!args[k].startsWith('-') || args[k] === '-') continue;
            assert.ok(options.has(args[k]), `${args[k]} in ${args.join(' ')}`);
            written.add(args[k]);
            if (options.get(args[k])) ++k;
        }
    }
    // The flow above reaches every option the page writes.
    assert.deepEqual([...written].sort(), ['--align-to', '--author', '--check', '--flip', '--json',
        '--ldraw-org',
        '--library', '--license', '--name', '--pairs', '--part', '--title', '-o']);
});
