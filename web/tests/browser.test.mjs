// Browser tests of the page, in headless Chromium: every end-to-end row that
// runs the tool on files gives through the page the transcript, exit code and
// files the tables expect; the example renders and -r changes the picture;
// failures show the tool's message; and the speed of the page, measured and
// printed, never asserted.
//
// Environment: SPANREL_SITE, the built site folder (default build/wasm/site);
// SPANREL_NATIVE, a native build of the tool to time against (optional);
// SPANREL_BROWSER_OUT, where the screenshot and the measurements go (default
// build/browser-test).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { commandArguments, splitCommandLine, quoteWord } from '../command.js';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.SPANREL_SITE || path.join(repo, 'build/wasm/site'));
const outDir = path.resolve(process.env.SPANREL_BROWSER_OUT || path.join(repo, 'build/browser-test'));
const e2eDir = path.join(repo, 'tests/e2e');
fs.mkdirSync(outDir, { recursive: true });

const measurements = {};
function measured(name, value) {
    measurements[name] = value;
    console.log(`# measured: ${name} = ${typeof value === 'number' ? value.toFixed(2) : value}`);
}

// ---- a static server for the site, on the loopback address only ----------------

const TYPES = {
    '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.dat': 'text/plain', '.json': 'application/json', '.png': 'image/png',
};
let server;
let origin;

function serveSite(request, response) {
    const url = new URL(request.url, 'http://localhost');
    const file = path.join(site, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
}

// ---- the browser ------------------------------------------------------------

function findOnPath(name) {
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
        const candidate = path.join(folder, name);
        if (fs.existsSync(candidate)) return candidate;
    }
    throw new Error(`${name} is not on PATH`);
}

let context;
let userDataDir;

before(async () => {
    assert.ok(fs.existsSync(path.join(site, 'spanrel_web.wasm')), `no built site in ${site}`);
    server = http.createServer(serveSite);
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    origin = `http://127.0.0.1:${server.address().port}`;
    userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-chromium-'));
    context = await chromium.launchPersistentContext(userDataDir, {
        executablePath: findOnPath('chromium'),
        headless: true,
        acceptDownloads: true,
        viewport: { width: 1280, height: 800 },
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync', '--use-angle=swiftshader',
            '--enable-unsafe-swiftshader'],
    });
});

after(async () => {
    if (context) await context.close();
    if (server) server.close();
    if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
    fs.writeFileSync(path.join(outDir, 'measurements.json'), JSON.stringify(measurements, null, 2) + '\n');
});

/// A fresh page with the tool loaded; page errors fail the test that opened it.
async function openPage() {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.spanrelPage && window.spanrelPage.ready);
    return page;
}

/// Waits until the page has shown the result of `args` and has nothing more
/// to run; returns that result with its bytes, or with `sizesOnly` only the
/// size of its surface.
async function resultFor(page, args, sizesOnly = false) {
    await page.waitForFunction((wanted) => {
        const state = window.spanrelPage;
        return !state.running && !state.pending && state.result &&
            JSON.stringify(state.result.args) === wanted;
    }, JSON.stringify(args), { timeout: 60000 });
    if (sizesOnly) {
        return page.evaluate(() => {
            const { result } = window.spanrelPage;
            return { exitCode: result.exitCode, surfaceSize: result.surface ? result.surface.length : 0 };
        });
    }
    const result = await page.evaluate(() => {
        // Bytes cross over as base64: a long array of numbers is slow to pass.
        const base64 = (bytes) => {
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000) {
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            }
            return btoa(text);
        };
        const { result } = window.spanrelPage;
        const files = {};
        for (const [name, bytes] of Object.entries(result.files)) files[name] = base64(bytes);
        const message = document.getElementById('tool-message');
        return {
            exitCode: result.exitCode, transcript: base64(result.transcript),
            surface: result.surface ? base64(result.surface) : null, files,
            toolMessage: message.hidden ? null : message.textContent,
        };
    });
    const bytes = (text) => Buffer.from(text, 'base64');
    for (const name of Object.keys(result.files)) result.files[name] = bytes(result.files[name]);
    result.transcript = bytes(result.transcript);
    if (result.surface !== null) result.surface = bytes(result.surface);
    return result;
}

/// Gives the page these files, as if opened by the user.
async function giveFiles(page, files) {
    await page.click('#clear-files');
    if (files.length > 0) {
        await page.setInputFiles('#open-files', files.map(({ name, bytes }) => (
            { name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) })));
    }
}

async function typeCommand(page, args) {
    await page.fill('#command-line', args.map(quoteWord).join(' '));
}

// ---- the end-to-end tables ---------------------------------------------------

/// Rows of every table: case name, exit code, arguments and the row's comment.
function tableRows() {
    const rows = [];
    for (const table of fs.readdirSync(e2eDir).filter((name) => name.endsWith('.cases')).sort()) {
        for (const line of fs.readFileSync(path.join(e2eDir, table), 'utf8').split('\n')) {
            if (/^\s*(#|$)/.test(line)) continue;
            const comment = /[ \t]+#(.*)$/.exec(line);
            const words = splitCommandLine(comment ? line.slice(0, comment.index) : line);
            const [name, exitCode, ...args] = words;
            rows.push({ table, name, exitCode: Number(exitCode), args, comment: comment ? comment[1] : '' });
        }
    }
    return rows;
}

/// The files a case starts with: the common ones, replaced by the case's own.
function caseInputs(name) {
    const files = new Map();
    for (const folder of [path.join(e2eDir, 'common'), path.join(e2eDir, name)]) {
        for (const file of fs.readdirSync(folder)) {
            const full = path.join(folder, file);
            if (/\.(expected|absent)$/.test(file) || file === 'links' || !fs.statSync(full).isFile()) continue;
            files.set(file, fs.readFileSync(full));
        }
    }
    return [...files].map(([fileName, bytes]) => ({ name: fileName, bytes }));
}

function showBytes(bytes) {
    return Buffer.from(bytes).toString('latin1').replace(/\r/g, '<CR>');
}

test('every end-to-end row that runs on files gives the same through the page', { timeout: 600000 }, async (t) => {
    const page = await openPage();
    for (const row of tableRows()) {
        const mark = /not-web:\s*(.*)$/.exec(row.comment);
        await t.test(`${row.table} ${row.name}`, { skip: mark ? mark[1] : false }, async () => {
            await giveFiles(page, caseInputs(row.name));
            const args = ['spanrel', ...row.args];
            await typeCommand(page, row.args);
            const result = await resultFor(page, args);
            const caseDir = path.join(e2eDir, row.name);
            assert.equal(result.exitCode, row.exitCode, 'exit code');
            const expected = fs.readFileSync(path.join(caseDir, 'stdout.expected'));
            assert.equal(showBytes(result.transcript), showBytes(expected), 'console transcript');
            for (const file of fs.readdirSync(caseDir)) {
                const target = file.replace(/\.(expected|absent)$/, '');
                if (file.endsWith('.expected') && file !== 'stdout.expected') {
                    assert.ok(result.files[target], `file ${target} missing`);
                    const want = fs.readFileSync(path.join(caseDir, file));
                    assert.equal(showBytes(result.files[target]), showBytes(want), `file ${target}`);
                } else if (file.endsWith('.absent')) {
                    assert.equal(result.files[target], undefined, `file ${target} exists`);
                }
            }
            if (row.exitCode === 0) {
                // Save hands over the very bytes the run wrote.
                const surfaceName = args[args.length - 1];
                const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
                const saved = fs.readFileSync(await download.path());
                assert.equal(download.suggestedFilename(), path.basename(surfaceName));
                assert.ok(Buffer.from(result.surface).equals(saved), 'saved bytes differ from the run');
                assert.ok(Buffer.from(result.files[surfaceName] || result.surface).equals(saved));
            } else {
                assert.ok(await page.isDisabled('#save'), 'Save must be off without a surface');
            }
        });
    }
    assert.deepEqual(page.errors, []);
    await page.close();
});

// ---- the picture ----------------------------------------------------------

/// Counts the canvas pixels by what they show: the surface's front (blue)
/// and back (orange) shades, the input lines' colours, and the background;
/// `cells` is a coarse grid of mean colours to compare two pictures.
async function canvasPixels(page) {
    return page.evaluate(() => {
        const source = document.querySelector('#view canvas');
        const canvas = document.createElement('canvas');
        canvas.width = source.width;
        canvas.height = source.height;
        const context2d = canvas.getContext('2d');
        context2d.drawImage(source, 0, 0);
        const { data, width, height } = context2d.getImageData(0, 0, canvas.width, canvas.height);
        const counts = { front: 0, back: 0, line1: 0, line2: 0, background: 0, total: width * height };
        const grid = 24;
        const cells = new Array(grid * grid * 3).fill(0);
        for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) {
                const at = (y * width + x) * 4;
                const [r, g, b] = [data[at], data[at + 1], data[at + 2]];
                if (r > 245 && g > 245 && b > 245) counts.background++;
                else if (b > r + 40 && b > g + 10) counts.front++;
                else if (r > b + 60 && r > g + 25 && g > b) counts.back++;
                else if (g > r + 40 && g > b + 30) counts.line1++;
                else if (r > g + 60 && b > g + 40) counts.line2++;
                const cell = (Math.floor(y * grid / height) * grid + Math.floor(x * grid / width)) * 3;
                cells[cell] += r;
                cells[cell + 1] += g;
                cells[cell + 2] += b;
            }
        }
        const perCell = (width * height) / (grid * grid);
        return { counts, cells: cells.map((sum) => sum / perCell) };
    });
}

function pictureDifference(a, b) {
    let differing = 0;
    for (let i = 0; i < a.cells.length; i += 3) {
        const d = Math.abs(a.cells[i] - b.cells[i]) + Math.abs(a.cells[i + 1] - b.cells[i + 1]) +
            Math.abs(a.cells[i + 2] - b.cells[i + 2]);
        if (d > 12) differing++;
    }
    return differing / (a.cells.length / 3);
}

async function frameShown(page) {
    await page.waitForFunction(() => {
        const runs = window.spanrelPage.timings.runs;
        return runs.length > 0 && runs[runs.length - 1].renderedAt !== undefined;
    });
}

test('the example renders its surface, and -r changes the picture', { timeout: 600000 }, async () => {
    const page = await openPage();
    await page.click('#load-example');
    const result = await resultFor(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'example.dat']);
    assert.equal(result.exitCode, 0);
    await frameShown(page);
    const picture = await canvasPixels(page);
    const { counts } = picture;
    await page.screenshot({ path: path.join(outDir, 'example.png') });
    // The surface covers a good part of the view and shows both of its sides
    // from this angle (the skirt is a cone piece seen from above its front);
    // both input lines are there too.
    assert.ok(counts.front / counts.total > 0.04, `front pixels ${JSON.stringify(counts)}`);
    assert.ok(counts.line1 > 20 && counts.line2 > 20, `input line pixels ${JSON.stringify(counts)}`);
    assert.ok(counts.background / counts.total > 0.3, `background ${JSON.stringify(counts)}`);

    await page.check('#option-r');
    const reversed = await resultFor(page, ['spanrel', '-r', 'lower-arc.dat', 'upper-arc.dat', 'example.dat']);
    assert.equal(reversed.exitCode, 0);
    assert.ok(!reversed.surface.equals(result.surface), '-r must change the surface');
    await frameShown(page);
    const twisted = await canvasPixels(page);
    await page.screenshot({ path: path.join(outDir, 'example-reversed.png') });
    const difference = pictureDifference(picture, twisted);
    measured('picture cells changed by -r (fraction)', difference);
    assert.ok(difference > 0.05, `only ${difference} of the picture changed`);

    // Reset view brings back the same framing after an orbit.
    await page.uncheck('#option-r');
    await resultFor(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'example.dat']);
    await frameShown(page);
    const box = await page.locator('#view canvas').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 200, box.y + box.height / 2 + 50, { steps: 5 });
    await page.mouse.up();
    const orbited = await canvasPixels(page);
    assert.ok(pictureDifference(picture, orbited) > 0.05, 'dragging must orbit the view');
    await page.click('#reset-view');
    const reset = await canvasPixels(page);
    assert.ok(pictureDifference(picture, reset) < 0.01, 'reset view must restore the framing');
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('failed runs show the tool\'s message instead of a surface', { timeout: 600000 }, async (t) => {
    const page = await openPage();
    const garbage = Buffer.alloc(4096);
    for (let i = 0; i < garbage.length; ++i) garbage[i] = (i * 151 + 7) % 256;
    const examples = ['lower-arc.dat', 'upper-arc.dat'].map((name) => (
        { name, bytes: fs.readFileSync(path.join(repo, 'examples', name)) }));
    const cases = [
        { name: 'binary file', files: [{ name: 'garbage.dat', bytes: garbage }, examples[1]],
            args: ['garbage.dat', 'upper-arc.dat', 's.dat'], exitCode: 3, message: /No edge lines in Line file 1/ },
        { name: 'empty file', files: [{ name: 'empty.dat', bytes: Buffer.alloc(0) }, examples[1]],
            args: ['upper-arc.dat', 'empty.dat', 's.dat'], exitCode: 3, message: /No edge lines in Line file 2/ },
        { name: 'length 0', files: examples, args: ['-l', '0', 'lower-arc.dat', 'upper-arc.dat', 's.dat'],
            exitCode: 3, message: /^Length \(-l 0\) must be > 0$/ },
        { name: 'length 1e-300', files: examples, args: ['-l', '1e-300', 'lower-arc.dat', 'upper-arc.dat', 's.dat'],
            exitCode: 3, message: /l = 1e-300\s+Read Line File 1\.\.\.\s+Too many segments/ },
        { name: 'usage', files: examples, args: ['-x', 'lower-arc.dat', 'upper-arc.dat', 's.dat'],
            exitCode: 1, message: /^Usage: spanrel/ },
        { name: 'missing file', files: examples, args: ['lower-arc.dat', 'nothing.dat', 's.dat'],
            exitCode: 2, message: /^Can't open file\s+nothing\.dat$/ },
    ];
    for (const c of cases) {
        await t.test(c.name, async () => {
            await giveFiles(page, c.files);
            await typeCommand(page, c.args);
            const result = await resultFor(page, ['spanrel', ...c.args]);
            assert.equal(result.exitCode, c.exitCode);
            assert.match(result.toolMessage || '', c.message);
            assert.ok(await page.isDisabled('#save'));
            assert.ok(await page.locator('#console .error').count() > 0, 'the failure is highlighted');
        });
    }
    await t.test('a dropped file above the size limit gets a page message', async () => {
        await page.click('#clear-files');
        // Made in the page and dropped on the drop zone, as a user drops a file.
        await page.evaluate(() => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(33 * 1024 * 1024).fill(50)], 'huge.dat'));
            transfer.items.add(new File(['2 24 0 0 0 1 0 0\n'], 'small.dat'));
            const zone = document.getElementById('drop-zone');
            zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        });
        await page.waitForSelector('#page-message:not([hidden])');
        assert.match(await page.textContent('#page-message'), /huge\.dat is larger than 32 MiB/);
        // The other file of the drop is there, and runs go on.
        const command = commandArguments(await page.inputValue('#command-line'));
        assert.equal(command[1], 'small.dat');
        await resultFor(page, command);
        assert.match(await page.textContent('#page-message'), /huge\.dat/);
    });
    await t.test('the warning of a run with several paths is highlighted', async () => {
        await giveFiles(page, caseInputs('two_chains'));
        await typeCommand(page, ['l1.dat', 'l2.dat', 's.dat']);
        const result = await resultFor(page, ['spanrel', 'l1.dat', 'l2.dat', 's.dat']);
        assert.equal(result.exitCode, 0);
        assert.match(await page.textContent('#console .warning'), /distinct paths found/);
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('typing a command line sets the controls, and the controls write it', { timeout: 600000 }, async () => {
    const page = await openPage();
    await page.click('#load-example');
    await resultFor(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'example.dat']);
    await page.fill('#command-line', 'spanrel -s -b -40 -l 12.5 upper-arc.dat lower-arc.dat "my surface.dat"');
    const result = await resultFor(page,
        ['spanrel', '-s', '-b', '-40', '-l', '12.5', 'upper-arc.dat', 'lower-arc.dat', 'my surface.dat']);
    assert.equal(result.exitCode, 0);
    assert.equal(await page.isChecked('#option-s'), true);
    assert.equal(await page.isChecked('#option-r'), false);
    assert.equal(await page.inputValue('#option-b'), '-40');
    assert.equal(await page.isDisabled('#option-b'), false);
    assert.equal(await page.inputValue('#option-l'), '12.5');
    assert.equal(await page.inputValue('#line-file1'), 'upper-arc.dat');
    assert.equal(await page.inputValue('#surface-file'), 'my surface.dat');
    await page.check('#option-r');
    assert.equal(await page.inputValue('#command-line'),
        "spanrel -r -s -b -40 -l 12.5 upper-arc.dat lower-arc.dat 'my surface.dat'");
    await page.uncheck('#option-s');
    assert.equal(await page.isDisabled('#option-b'), true);
    assert.equal(await page.inputValue('#command-line'), "spanrel -r -l 12.5 upper-arc.dat lower-arc.dat 'my surface.dat'");
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('a long run gives way to a newer one, and a huge surface is saved undrawn', { timeout: 300000 }, async () => {
    const page = await openPage();
    // Segments of about 110 units split every 0.3: over a million facets, a
    // surface file of about 190 MB.
    await giveFiles(page, largeCase(2000, 100));
    const huge = ['-l', '0.3', 'big1.dat', 'big2.dat', 'big.dat'];
    await typeCommand(page, huge);
    await page.waitForFunction(() => window.spanrelPage.running && window.spanrelPage.running.args.length === 6);
    await page.waitForTimeout(1000);
    // The worker is stopped and a fresh one runs the newer command line.
    const quick = ['big1.dat', 'big2.dat', 'big.dat'];
    await typeCommand(page, quick);
    const result = await resultFor(page, ['spanrel', ...quick], true);
    assert.equal(result.exitCode, 0);
    assert.equal(await page.evaluate(() => window.spanrelPage.timings.runs.length), 2,
        'only the first run and the newer one finish');

    await typeCommand(page, huge);
    const big = await resultFor(page, ['spanrel', ...huge], true);
    assert.equal(big.exitCode, 0);
    assert.ok(big.surfaceSize > 100e6, `surface of ${big.surfaceSize} bytes`);
    assert.match(await page.textContent('#page-message'), /too large to draw here; Save still gives the whole file/);
    assert.equal(await page.isDisabled('#save'), false);
    assert.deepEqual(page.errors, []);
    await page.close();
});

// ---- speed, measured and printed -----------------------------------------------

/// Two line files of `count` edge lines each: a lower and an upper helix
/// turn, the second written backwards and shuffled, so that linking works.
function largeCase(count, scale = 1) {
    const files = [];
    for (const [name, radius, height] of [['big1.dat', 400 * scale, 0], ['big2.dat', 300 * scale, -240 * scale]]) {
        const lines = [`0 ${count} edge lines`];
        const point = (k) => {
            const angle = (2 * Math.PI * 0.9 * k) / count;
            return [radius * Math.cos(angle), height - k * 0.05, radius * Math.sin(angle)]
                .map((v) => v.toFixed(4)).join(' ');
        };
        const order = [...Array(count).keys()];
        for (let i = order.length - 1; i > 0; --i) {
            const j = (i * 7919 + 13) % (i + 1);
            [order[i], order[j]] = [order[j], order[i]];
        }
        for (const k of order) lines.push(`2 24 ${point(k)} ${point(k + 1)}`);
        files.push({ name, bytes: Buffer.from(lines.join('\r\n') + '\r\n') });
    }
    return files;
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

test('speed of the page (measured, not asserted)', { timeout: 240000 }, async () => {
    const start = Date.now();
    const page = await openPage();
    const loadToInteractive = await page.evaluate(() => window.spanrelPage.timings.interactiveMs);
    measured('page interactive after load (ms)', loadToInteractive);
    measured('page open to interactive, as the test saw it (ms)', Date.now() - start);

    const files = largeCase(2000);
    await giveFiles(page, files);
    await typeCommand(page, ['big1.dat', 'big2.dat', 'big.dat']);
    const first = await resultFor(page, ['spanrel', 'big1.dat', 'big2.dat', 'big.dat']);
    assert.equal(first.exitCode, 0);
    await frameShown(page);

    const rerun = [];
    const wasm = [];
    const worker = [];
    const handOver = [];
    const drawing = [];
    const frame = [];
    for (let i = 0; i < 6; ++i) {
        const checked = i % 2 === 0;
        await page.setChecked('#option-s', checked);
        const args = checked ? ['spanrel', '-s', 'big1.dat', 'big2.dat', 'big.dat'] : ['spanrel', 'big1.dat', 'big2.dat', 'big.dat'];
        const result = await resultFor(page, args);
        assert.equal(result.exitCode, 0);
        await frameShown(page);
        const timing = await page.evaluate(() => {
            const runs = window.spanrelPage.timings.runs;
            return runs[runs.length - 1];
        });
        rerun.push(timing.renderedAt - timing.inputAt);
        wasm.push(timing.runMs);
        const { receivedAt, postedAt } = timing.stages;
        worker.push(postedAt - receivedAt);
        handOver.push(timing.resultAt - (postedAt - timing.origin));
        drawing.push(timing.shownAt - timing.resultAt);
        frame.push(timing.renderedAt - timing.shownAt);
    }
    measured('2000+2000 lines: option change to new surface on screen, median (ms)', median(rerun));
    measured('2000+2000 lines: option change to new surface on screen, slowest (ms)', Math.max(...rerun));
    measured('2000+2000 lines: wasm run alone, median (ms)', median(wasm));
    measured('2000+2000 lines: all of the worker\'s part, median (ms)', median(worker));
    measured('2000+2000 lines: worker to page hand-over, median (ms)', median(handOver));
    measured('2000+2000 lines: console and view built, median (ms)', median(drawing));
    measured('2000+2000 lines: drawn, to the next frame, median (ms)', median(frame));

    const native = process.env.SPANREL_NATIVE;
    if (native && fs.existsSync(native)) {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-native-'));
        for (const { name, bytes } of files) fs.writeFileSync(path.join(folder, name), bytes);
        const times = [];
        for (let i = 0; i < 7; ++i) {
            const t0 = process.hrtime.bigint();
            const run = spawnSync(native, ['big1.dat', 'big2.dat', 'big.dat'], { cwd: folder, input: '' });
            times.push(Number(process.hrtime.bigint() - t0) / 1e6);
            assert.equal(run.status, 0);
        }
        assert.ok(fs.readFileSync(path.join(folder, 'big.dat')).equals(Buffer.from(first.surface)),
            'the page and the native tool must write the same surface');
        fs.rmSync(folder, { recursive: true, force: true });
        measured('2000+2000 lines: native run with process start, median (ms)', median(times));
        measured('2000+2000 lines: wasm / native', median(wasm.filter((_, i) => i % 2 === 1)) / median(times));
    }
    assert.deepEqual(page.errors, []);
    await page.close();
});
