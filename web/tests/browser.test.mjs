// Browser tests of the page, in headless Chromium: every end-to-end row that
// runs the tool on files gives through the page the transcript, exit code and
// files the tables expect; the example renders and -r changes the picture;
// failures show the tool's message; and the speed of the page, measured and
// printed, never asserted.
//
// Environment: SPANREL_REPO, the source tree (default: two folders up, as
// in the source tree); SPANREL_SITE, the built site folder (default
// build/wasm/site); SPANREL_PAGE_FILE, the one-file page (default
// build/wasm/spanrel.html);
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
import { splitCommandLine, quoteWord } from '../command.js';
import { turnedText } from '../explorer.js';

const repo = path.resolve(process.env.SPANREL_REPO || path.join(path.dirname(fileURLToPath(import.meta.url)), '../..'));
const site = path.resolve(process.env.SPANREL_SITE || path.join(repo, 'build/wasm/site'));
const pageFile = path.resolve(process.env.SPANREL_PAGE_FILE || path.join(repo, 'build/wasm/spanrel.html'));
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
const browserArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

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
        args: browserArgs,
    });
});

after(async () => {
    if (context) await context.close();
    if (server) server.close();
    if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
    fs.writeFileSync(path.join(outDir, 'measurements.json'), JSON.stringify(measurements, null, 2) + '\n');
});

/// A fresh page with the tool loaded; page errors fail the test that opened it.
async function openPage(url = origin + '/', inContext = context) {
    const page = await inContext.newPage();
    page.errors = [];
    page.failedRequests = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    page.on('response', (response) => {
        if (response.status() >= 400) page.failedRequests.push(`${response.status()} ${response.url()}`);
    });
    page.on('requestfailed', (request) => page.failedRequests.push(`failed ${request.url()}`));
    await page.goto(url);
    await page.waitForFunction(() => window.spanrelPage && window.spanrelPage.ready);
    return page;
}

/// Does `action` and returns the id of the run it started; fails when it
/// starts none.
async function startedRun(page, action) {
    const before = await page.evaluate(() => window.spanrelPage.lastRequestId);
    await action();
    await page.waitForFunction((id) => window.spanrelPage.lastRequestId > id, before, { timeout: 30000 });
    return page.evaluate(() => window.spanrelPage.lastRequestId);
}

/// Does `action`, waits until the page has shown the result of the run it
/// started, checks that run's arguments against `args` and returns its
/// result with its bytes, or with `sizesOnly` only the size of its surface.
/// Runs started before the action (with the same arguments, perhaps on other
/// files) are never taken for it.
async function resultFor(page, args, action, sizesOnly = false) {
    const id = await startedRun(page, action);
    await page.waitForFunction((wanted) => {
        const state = window.spanrelPage;
        return state.result && state.result.id === wanted;
    }, id, { timeout: 60000 });
    assert.deepEqual(await page.evaluate(() => window.spanrelPage.result.args), args, 'arguments of the run');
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

/// Gives the page these files, as if opened by the user, and waits until
/// the page has taken them.
async function giveFiles(page, files) {
    if (!(await page.isDisabled('#clear-files'))) await page.click('#clear-files');
    if (files.length > 0) {
        const before = await page.evaluate(() => window.spanrelPage.filesTaken);
        await page.setInputFiles('#open-files', files.map(({ name, bytes }) => (
            { name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) })));
        await page.waitForFunction((taken) => window.spanrelPage.filesTaken > taken, before);
    }
}

/// Types the command line of `args` (without the tool's name) and returns
/// the result of its run.
function runCommand(page, args, sizesOnly = false) {
    return resultFor(page, ['spanrel', ...args],
        () => page.fill('#command-line', args.map(quoteWord).join(' ')), sizesOnly);
}

/// Loads the bundled example and returns the result of its run.
function loadExample(page) {
    return resultFor(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'example.dat'],
        () => page.click('#load-example'));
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
            const result = await runCommand(page, row.args);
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
/// `border` counts the surface's pixels in the outermost two pixels of the
/// canvas, `frontShades` the distinct front colours (coarsely), and `cells`
/// is a coarse grid of mean colours to compare two pictures.
function canvasPixels(page) {
    return page.evaluate(() => {
        const source = document.querySelector('#view canvas');
        const canvas = document.createElement('canvas');
        canvas.width = source.width;
        canvas.height = source.height;
        const context2d = canvas.getContext('2d');
        context2d.drawImage(source, 0, 0);
        const { data, width, height } = context2d.getImageData(0, 0, canvas.width, canvas.height);
        const counts = { front: 0, back: 0, line1: 0, line2: 0, background: 0, border: 0, total: width * height };
        const shades = new Set();
        const grid = 24;
        const cells = new Array(grid * grid * 3).fill(0);
        for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) {
                const at = (y * width + x) * 4;
                const [r, g, b] = [data[at], data[at + 1], data[at + 2]];
                let surface = false;
                if (r > 245 && g > 245 && b > 245) {
                    counts.background++;
                } else if (g > r + 40 && g > b + 30) {
                    counts.line1++;
                } else if (r > g + 60 && b > g + 40) {
                    counts.line2++;
                } else if (b > r + 40 && b > g + 10) {
                    counts.front++;
                    shades.add(`${r >> 3},${g >> 3},${b >> 3}`);
                    surface = true;
                } else if (r > b + 60 && r > g + 25 && g > b) {
                    counts.back++;
                    surface = true;
                }
                if (surface && (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)) counts.border++;
                const cell = (Math.floor(y * grid / height) * grid + Math.floor(x * grid / width)) * 3;
                cells[cell] += r;
                cells[cell + 1] += g;
                cells[cell + 2] += b;
            }
        }
        counts.frontShades = shades.size;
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

/// Waits for the frame after the newest result.
async function frameShown(page) {
    await page.waitForFunction(() => {
        const runs = window.spanrelPage.timings.runs;
        return runs.length > 0 && runs[runs.length - 1].renderedAt !== undefined;
    });
}

/// The files of an end-to-end case, by name.
function caseFiles(name, ...files) {
    return files.map((file) => ({ name: file, bytes: fs.readFileSync(path.join(e2eDir, name, file)) }));
}

const axePath = path.join(path.dirname(fileURLToPath(import.meta.url)), '../node_modules/axe-core/axe.min.js');

/// axe-core's violations in the page's present state, as text lines.
async function accessibilityViolations(page) {
    await page.addScriptTag({ path: axePath });
    const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
    return violations;
}

test('the example renders its surface, and -r changes the picture', { timeout: 600000 }, async () => {
    const page = await openPage();
    const result = await loadExample(page);
    assert.equal(result.exitCode, 0);
    await frameShown(page);
    const picture = await canvasPixels(page);
    const { counts } = picture;
    await page.screenshot({ path: path.join(outDir, 'example.png') });
    // The surface covers a good part of the view and shows mostly its front;
    // both input lines are there too, and nothing is cut at the borders.
    assert.ok(counts.front / counts.total > 0.04, `front pixels ${JSON.stringify(counts)}`);
    assert.ok(counts.line1 > 20 && counts.line2 > 20, `input line pixels ${JSON.stringify(counts)}`);
    assert.ok(counts.background / counts.total > 0.3, `background ${JSON.stringify(counts)}`);
    assert.equal(counts.border, 0, `surface cut at the border ${JSON.stringify(counts)}`);

    const reversed = await resultFor(page, ['spanrel', '-r', 'lower-arc.dat', 'upper-arc.dat', 'example.dat'],
        () => page.check('#option-r'));
    assert.equal(reversed.exitCode, 0);
    assert.ok(!reversed.surface.equals(result.surface), '-r must change the surface');
    await frameShown(page);
    const twisted = await canvasPixels(page);
    await page.screenshot({ path: path.join(outDir, 'example-reversed.png') });
    const difference = pictureDifference(picture, twisted);
    measured('picture cells changed by -r (fraction)', difference);
    assert.ok(difference > 0.05, `only ${difference} of the picture changed`);

    // Reset view brings back the same framing after an orbit.
    await resultFor(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'example.dat'], () => page.uncheck('#option-r'));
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

test('the view reads at a glance: lit, front first, thick curves on top, a grid', { timeout: 600000 }, async (t) => {
    const page = await openPage();
    const cases = [
        ['bundled_example', ['lower-arc.dat', 'upper-arc.dat', 'example.dat']],
        ['example_wing_scrambled', ['wing-leading.dat', 'wing-trailing.dat', 'wing.dat']],
        ['example_ring_sequential', ['-s', 'ring-inner.dat', 'ring-outer.dat', 'ring.dat']],
        ['example_cone', ['cone-base.dat', 'cone-top.dat', 'cone.dat']],
    ];
    for (const [name, args] of cases) {
        await t.test(name, async () => {
            await giveFiles(page, caseFiles(name, ...args.slice(-3, -1)));
            assert.equal((await runCommand(page, args)).exitCode, 0);
            await frameShown(page);
            const { counts } = await canvasPixels(page);
            await page.screenshot({ path: path.join(outDir, `view-${name}.png`) });
            // The default view shows more front than back, in several shades
            // of the light; the curves are thick lines, not hairlines.
            assert.ok(counts.front > counts.back, `front against back ${JSON.stringify(counts)}`);
            assert.ok(counts.frontShades >= 6, `front shades ${JSON.stringify(counts)}`);
            assert.ok(counts.line1 > 400 && counts.line2 > 400, `curve pixels ${JSON.stringify(counts)}`);
            assert.equal(counts.border, 0, `surface cut at the border ${JSON.stringify(counts)}`);
            const grid = await page.evaluate(() => window.spanrelPage.view.grid && window.spanrelPage.view.grid.userData.step);
            assert.ok(grid > 0, 'a ground grid in LDraw units');
        });
    }
    await t.test('the curves stay visible behind the surface', async () => {
        // Seen from below, the example's upper arc runs behind the surface.
        await giveFiles(page, caseFiles('bundled_example', 'lower-arc.dat', 'upper-arc.dat'));
        await runCommand(page, ['lower-arc.dat', 'upper-arc.dat', 'example.dat']);
        await frameShown(page);
        await page.focus('#view canvas');
        for (let i = 0; i < 12; ++i) await page.keyboard.press('ArrowDown');
        const { counts } = await canvasPixels(page);
        assert.ok(counts.line1 > 400 && counts.line2 > 400, `curve pixels ${JSON.stringify(counts)}`);
    });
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
            const result = await runCommand(page, c.args);
            assert.equal(result.exitCode, c.exitCode);
            assert.match(result.toolMessage || '', c.message);
            assert.ok(await page.isDisabled('#save'));
            assert.ok(await page.locator('#console .error').count() > 0, 'the failure is highlighted');
        });
    }
    await t.test('axe-core finds nothing on a failed run', async () => {
        assert.deepEqual(await accessibilityViolations(page), []);
    });
    await t.test('the warning of a run with several paths is highlighted', async () => {
        await giveFiles(page, caseInputs('two_chains'));
        const result = await runCommand(page, ['l1.dat', 'l2.dat', 's.dat']);
        assert.equal(result.exitCode, 0);
        assert.match(await page.textContent('#console .warning'), /distinct paths found/);
        assert.equal(await page.locator('#console .error').count(), 0);
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});

// ---- the defects an author met ------------------------------------------------

/// Drops `files` (made in the page: name -> text, or a size to fill) on the
/// element `selector`, as a user drops files.
async function dropFiles(page, selector, files) {
    const before = await page.evaluate(() => window.spanrelPage.filesTaken);
    await page.evaluate(({ selector: where, files: list }) => {
        const transfer = new DataTransfer();
        for (const [name, content] of list) {
            const body = typeof content === 'number' ? new Uint8Array(content).fill(50) : content;
            transfer.items.add(new File([body], name));
        }
        document.querySelector(where).dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, { selector, files });
    await page.waitForFunction((taken) => window.spanrelPage.filesTaken > taken, before);
}

const exampleText = (name) => fs.readFileSync(path.join(repo, 'examples', name), 'latin1');

test('keyboard users open files, and orbit and zoom the view', { timeout: 300000 }, async () => {
    // A browser of its own: a file chooser opens only in a fresh window of
    // a persistent context that has had other pages.
    const browser = await chromium.launch({ executablePath: findOnPath('chromium'), headless: true, args: browserArgs });
    const page = await openPage(origin + '/', await browser.newContext({ viewport: { width: 1280, height: 800 } }));
    // Tab reaches "Open files…", and Enter on it or on the drop box opens the
    // file chooser.
    const reached = [];
    await page.focus('body');
    for (let i = 0; i < 12; ++i) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
    }
    assert.ok(reached.includes('open-button'), `Tab order: ${reached.join(' ')}`);
    assert.ok(reached.includes('drop-zone'), `Tab order: ${reached.join(' ')}`);
    for (const id of ['open-button', 'drop-zone']) {
        await page.focus(`#${id}`);
        const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: 5000 }), page.keyboard.press('Enter')])
            .catch((error) => { throw new Error(`Enter on #${id}: ${error.message}`); });
        assert.ok(chooser.isMultiple(), 'several files at once');
        // The chooser of the button is closed with no file; the drop box's
        // gives the example's two files.
        const files = id === 'drop-zone' ? ['lower-arc.dat', 'upper-arc.dat'] : [];
        const before = await page.evaluate(() => window.spanrelPage.filesTaken);
        await chooser.setFiles(files.map((name) => path.join(repo, 'examples', name)));
        if (files.length > 0) await page.waitForFunction((taken) => window.spanrelPage.filesTaken > taken, before);
    }
    await page.waitForFunction(() => window.spanrelPage.result && window.spanrelPage.result.exitCode === 0);
    await frameShown(page);
    const framed = await canvasPixels(page);
    await page.focus('#view canvas');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    const turned = await canvasPixels(page);
    assert.ok(pictureDifference(framed, turned) > 0.05, 'arrow keys turn the view');
    await page.keyboard.press('0');
    assert.ok(pictureDifference(framed, await canvasPixels(page)) < 0.01, '0 resets the view');
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    const zoomed = await canvasPixels(page);
    assert.ok(zoomed.counts.background < framed.counts.background, '+ zooms in');
    assert.deepEqual(page.errors, []);
    await browser.close();
});

test('a phone-width window neither scrolls sideways nor cuts the example', { timeout: 300000 }, async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 390, height: 844 });
    await loadExample(page);
    await frameShown(page);
    const layout = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        return {
            scrollWidth: document.documentElement.scrollWidth, copyRight: box('copy-command').right,
            selectRight: box('line-file1').right, viewTop: box('view').top, viewRight: box('view').right,
        };
    });
    assert.ok(layout.scrollWidth <= 390, `page ${layout.scrollWidth} px wide`);
    assert.ok(layout.copyRight <= 390 && layout.selectRight <= 390 && layout.viewRight <= 390, JSON.stringify(layout));
    assert.ok(layout.viewTop < 844 / 2, `the view starts at ${layout.viewTop} px`);
    const { counts } = await canvasPixels(page);
    assert.ok(counts.front > 1000, JSON.stringify(counts));
    assert.equal(counts.border, 0, `the example is cut at the border ${JSON.stringify(counts)}`);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the page says what is missing, and runs only the pair asked for', { timeout: 300000 }, async (t) => {
    const page = await openPage();
    await t.test('first load: a call to action, nothing to remove, no failed request', async () => {
        assert.equal(await page.isVisible('#empty-view'), true);
        assert.equal(await page.isVisible('#empty-example'), true);
        assert.equal(await page.isDisabled('#clear-files'), true);
        assert.equal(await page.isDisabled('#save'), true);
        assert.deepEqual(await accessibilityViolations(page), []);
    });
    await t.test('one file only: no run, and the page asks for line file 2', async () => {
        const before = await page.evaluate(() => window.spanrelPage.lastRequestId);
        await giveFiles(page, [{ name: 'wing-le.dat', bytes: Buffer.from(exampleText('lower-arc.dat'), 'latin1') }]);
        assert.equal(await page.evaluate(() => window.spanrelPage.lastRequestId), before, 'a run was started');
        assert.match(await page.textContent('#status'), /Choose line file 2/);
        assert.equal(await page.isDisabled('#clear-files'), false);
    });
    await t.test('Remove files takes the surface, the console and Save away', async () => {
        await loadExample(page);
        await page.click('#clear-files');
        assert.equal(await page.isDisabled('#save'), true);
        assert.equal(await page.textContent('#console'), '');
        assert.equal(await page.evaluate(() => window.spanrelPage.view.stats.triangles), 0);
        assert.equal(await page.isDisabled('#clear-files'), true);
        assert.equal(await page.isVisible('#empty-view'), true);
    });
    await t.test('a refused file starts no run of another pair', async () => {
        await loadExample(page);
        const before = await page.evaluate(() => window.spanrelPage.lastRequestId);
        await dropFiles(page, '#drop-zone', [['huge.dat', 33 * 1024 * 1024], ['wing-te.dat', exampleText('upper-arc.dat')]]);
        assert.match(await page.textContent('#page-message'), /huge\.dat is larger than 32 MiB/);
        assert.equal(await page.evaluate(() => window.spanrelPage.lastRequestId), before, 'a run was started');
        assert.match(await page.textContent('#status'), /huge\.dat, is not loaded/);
        assert.equal(await page.isDisabled('#save'), true);
        assert.equal(await page.evaluate(() => window.spanrelPage.view.stats.triangles), 0);
    });
    await t.test('files dropped on the view are taken', async () => {
        await page.click('#clear-files');
        await dropFiles(page, '#view canvas', [['a.dat', exampleText('lower-arc.dat')], ['b.dat', exampleText('upper-arc.dat')]]);
        await page.waitForFunction(() => window.spanrelPage.result && window.spanrelPage.result.exitCode === 0);
        assert.equal(await page.inputValue('#line-file1'), 'a.dat');
    });
    await t.test('Swap exchanges the line files with one run', async () => {
        await frameShown(page);
        const runs = await page.evaluate(() => window.spanrelPage.timings.runs.length);
        const [name, first, second, surface] = await page.evaluate(() => window.spanrelPage.result.args);
        assert.deepEqual([first, second], ['a.dat', 'b.dat']);
        const result = await resultFor(page, [name, second, first, surface], () => page.click('#swap-files'));
        assert.equal(result.exitCode, 0);
        assert.equal(await page.evaluate(() => window.spanrelPage.timings.runs.length), runs + 1);
        assert.equal(await page.inputValue('#line-file1'), 'b.dat');
    });
    await t.test('the -b slider says why it is off, and shows the value the tool reads', async () => {
        await page.uncheck('#option-s');
        assert.equal(await page.isDisabled('#option-b'), true);
        assert.match(await page.textContent('#bias-note'), /turn on -s/);
        await runCommand(page, ['-s', '-b', '-r', 'b.dat', 'a.dat', 's.dat']);
        assert.equal(await page.textContent('#bias-value'), '0');
        await runCommand(page, ['-s', '-b', ' 12.5x', 'b.dat', 'a.dat', 's.dat']);
        assert.equal(await page.textContent('#bias-value'), '12.5');
        assert.equal(await page.isDisabled('#option-b'), false);
    });
    await t.test('the command line is never cut', async () => {
        await page.setViewportSize({ width: 1920, height: 1000 });
        const long = ['-s', '-b', '12.5', '-l', '3', 'b.dat', 'a.dat', 'a surface with a long name of many words.dat'];
        await runCommand(page, long);
        const fits = await page.evaluate(() => {
            const box = document.getElementById('command-line');
            return box.scrollWidth <= box.clientWidth && box.scrollHeight <= box.clientHeight + 2;
        });
        assert.ok(fits, 'the command line shows whole');
        assert.deepEqual(await accessibilityViolations(page), []);
    });
    assert.deepEqual(page.failedRequests, []);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('choosing another pair reframes the view, an option change does not', { timeout: 300000 }, async () => {
    const page = await openPage();
    await giveFiles(page, [...caseFiles('bundled_example', 'lower-arc.dat', 'upper-arc.dat'),
        ...caseFiles('example_ring_default', 'ring-inner.dat', 'ring-outer.dat')]);
    await runCommand(page, ['lower-arc.dat', 'upper-arc.dat', 'surface.dat']);
    await frameShown(page);
    const camera = () => page.evaluate(() => window.spanrelPage.view.camera.position.toArray());
    const before = await camera();
    await page.selectOption('#line-file1', 'ring-inner.dat');
    await resultFor(page, ['spanrel', 'ring-inner.dat', 'ring-outer.dat', 'surface.dat'],
        () => page.selectOption('#line-file2', 'ring-outer.dat'));
    await frameShown(page);
    const { counts } = await canvasPixels(page);
    assert.notDeepEqual(await camera(), before, 'the camera must frame the rings');
    assert.equal(counts.border, 0, `the rings are cut ${JSON.stringify(counts)}`);
    const framed = await camera();
    await resultFor(page, ['spanrel', '-s', 'ring-inner.dat', 'ring-outer.dat', 'surface.dat'], () => page.check('#option-s'));
    await frameShown(page);
    assert.deepEqual(await camera(), framed, 'an option change keeps the camera');
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('typing a command line sets the controls, and the controls write it', { timeout: 600000 }, async () => {
    const page = await openPage();
    await loadExample(page);
    const result = await resultFor(page,
        ['spanrel', '-s', '-b', '-40', '-l', '12.5', 'upper-arc.dat', 'lower-arc.dat', 'my surface.dat'],
        () => page.fill('#command-line', 'spanrel -s -b -40 -l 12.5 upper-arc.dat lower-arc.dat "my surface.dat"'));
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
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('a long run gives way to a newer one, and a huge surface is saved undrawn', { timeout: 300000 }, async () => {
    const page = await openPage();
    // Segments of about 110 units split every 0.3: over a million facets, a
    // surface file of about 190 MB.
    await giveFiles(page, largeCase(2000, 100));
    const huge = ['-l', '0.3', 'big1.dat', 'big2.dat', 'big.dat'];
    await page.fill('#command-line', huge.join(' '));
    await page.waitForFunction(() => window.spanrelPage.running && window.spanrelPage.running.args.length === 6);
    await page.waitForTimeout(1000);
    // The worker is stopped and a fresh one runs the newer command line.
    const quick = ['big1.dat', 'big2.dat', 'big.dat'];
    const runsBefore = await page.evaluate(() => window.spanrelPage.timings.runs.length);
    const result = await runCommand(page, quick, true);
    assert.equal(result.exitCode, 0);
    assert.equal(await page.evaluate(() => window.spanrelPage.timings.runs.length), runsBefore + 1,
        'only the newer run finishes');

    const big = await runCommand(page, huge, true);
    assert.equal(big.exitCode, 0);
    assert.ok(big.surfaceSize > 100e6, `surface of ${big.surfaceSize} bytes`);
    assert.match(await page.textContent('#page-message'), /too large to draw here; Save still gives the whole file/);
    assert.equal(await page.isDisabled('#save'), false);
    assert.deepEqual(page.errors, []);
    await page.close();
});

// ---- hints and the explorer ---------------------------------------------------

/// The hints on show, by id.
function shownHints(page) {
    return page.evaluate(() => [...document.querySelectorAll('#hints li')].map((item) => item.dataset.hint));
}

test('hints say in plain words what to try, and their buttons apply it', { timeout: 300000 }, async (t) => {
    const page = await openPage();
    await t.test('a strip that folds over itself: try -r', async () => {
        await giveFiles(page, caseFiles('example_mudguard_unreversed', 'guard-front.dat', 'guard-back.dat'));
        await runCommand(page, ['guard-front.dat', 'guard-back.dat', 'guard.dat']);
        assert.ok((await shownHints(page)).includes('folds'), `hints ${await shownHints(page)}`);
        await resultFor(page, ['spanrel', '-r', 'guard-front.dat', 'guard-back.dat', 'guard.dat'],
            () => page.click('#hints li[data-hint="folds"] button'));
        assert.ok(!(await shownHints(page)).includes('folds'), 'the -r surface does not fold');
    });
    await t.test('a ring whose default sweep drifts: try -s', async () => {
        await giveFiles(page, caseFiles('example_ring_default', 'ring-inner.dat', 'ring-outer.dat'));
        await runCommand(page, ['ring-inner.dat', 'ring-outer.dat', 'ring.dat']);
        assert.ok((await shownHints(page)).includes('thin'), `hints ${await shownHints(page)}`);
        await resultFor(page, ['spanrel', '-s', 'ring-inner.dat', 'ring-outer.dat', 'ring.dat'],
            () => page.click('#hints li[data-hint="thin"] button'));
        assert.ok(!(await shownHints(page)).includes('thin'), 'the -s surface has no fans');
    });
    await t.test('two loops started far apart: turn loop 2', async () => {
        const outer = fs.readFileSync(path.join(e2eDir, 'example_ring_default', 'ring-outer.dat'), 'latin1');
        await giveFiles(page, [...caseFiles('example_ring_default', 'ring-inner.dat'),
            { name: 'ring-apart.dat', bytes: Buffer.from(turnedText(outer, 24), 'latin1') }]);
        await runCommand(page, ['-s', 'ring-inner.dat', 'ring-apart.dat', 'ring.dat']);
        assert.ok((await shownHints(page)).includes('loops-apart'), `hints ${await shownHints(page)}`);
        await page.click('#hints li[data-hint="loops-apart"] button');
        await page.waitForFunction(() => /turned/.test(document.getElementById('line-file2').value), null, { timeout: 120000 });
        await page.waitForFunction(() => window.spanrelPage.result && /turned/.test(window.spanrelPage.result.args.at(-2)));
        assert.ok(!(await shownHints(page)).includes('loops-apart'), `hints ${await shownHints(page)}`);
        assert.equal(await page.evaluate(() => window.spanrelPage.result.exitCode), 0);
    });
    await t.test('-b without -s has no effect: add -s', async () => {
        await giveFiles(page, caseFiles('example_ring_default', 'ring-inner.dat', 'ring-outer.dat'));
        const result = await runCommand(page, ['-b', '30', 'ring-inner.dat', 'ring-outer.dat', 's.dat']);
        assert.equal(result.exitCode, 0);
        assert.ok((await shownHints(page)).includes('bias-without-s'), `hints ${await shownHints(page)}`);
        await resultFor(page, ['spanrel', '-s', '-b', '30', 'ring-inner.dat', 'ring-outer.dat', 's.dat'],
            () => page.click('#hints li[data-hint="bias-without-s"] button'));
    });
    await t.test('-l: pieces per curve', async () => {
        await runCommand(page, ['-l', '1', 'ring-inner.dat', 'ring-outer.dat', 's.dat']);
        assert.match(await page.textContent('#hints li[data-hint="length"]'), /-l 1 cuts line 1 into \d+ pieces/);
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the explorer runs the four combinations side by side and adopts one', { timeout: 300000 }, async () => {
    const page = await openPage();
    await giveFiles(page, caseFiles('example_mudguard_unreversed', 'guard-front.dat', 'guard-back.dat'));
    await runCommand(page, ['guard-front.dat', 'guard-back.dat', 'guard.dat']);
    await page.click('#explore');
    await page.waitForFunction(() => window.spanrelPage.explorer.done, null, { timeout: 120000 });
    const entries = await page.evaluate(() => window.spanrelPage.explorer.entries.map((e) => e.candidate.label));
    assert.deepEqual(entries, ['no -r, no -s', '-r', '-s', '-r -s']);
    const best = await page.textContent('#explorer-list li.best h3');
    assert.match(best, /-r/, `best: ${best}`);
    assert.equal(await page.locator('#explorer-list img').count(), 4);
    await page.screenshot({ path: path.join(outDir, 'explorer.png'), fullPage: true });
    assert.deepEqual(await accessibilityViolations(page), []);
    const switches = best.replace(' (best)', '').split(' ');
    await resultFor(page, ['spanrel', ...switches, 'guard-front.dat', 'guard-back.dat', 'guard.dat'],
        () => page.click('#explorer-list li.best button'));
    assert.equal(await page.isChecked('#option-r'), true);
    assert.deepEqual(page.errors, []);
    await page.close();
});

// ---- the one-file page ---------------------------------------------------------

/// The native tool's surface for the bundled example, or the table's.
function nativeExample() {
    const native = process.env.SPANREL_NATIVE;
    if (!native || !fs.existsSync(native)) {
        return fs.readFileSync(path.join(e2eDir, 'bundled_example', 'example.dat.expected'));
    }
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-native-'));
    for (const name of ['lower-arc.dat', 'upper-arc.dat']) fs.copyFileSync(path.join(repo, 'examples', name), path.join(folder, name));
    const run = spawnSync(native, ['lower-arc.dat', 'upper-arc.dat', 'example.dat'], { cwd: folder, input: '' });
    assert.equal(run.status, 0);
    const bytes = fs.readFileSync(path.join(folder, 'example.dat'));
    fs.rmSync(folder, { recursive: true, force: true });
    return bytes;
}

test('spanrel.html opens from disk with no network and saves the tool\'s bytes', { timeout: 300000 }, async () => {
    assert.ok(fs.existsSync(pageFile), `no one-file page at ${pageFile}`);
    // A copy alone in a folder: nothing beside it to load.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-page-'));
    const copy = path.join(folder, 'spanrel.html');
    fs.copyFileSync(pageFile, copy);
    const requests = [];
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    page.on('request', (request) => {
        if (!/^(file|blob|data):/.test(request.url())) requests.push(request.url());
    });
    await page.route(/^https?:/, (route) => route.abort());
    await page.goto('file://' + copy);
    await page.waitForFunction(() => window.spanrelPage && window.spanrelPage.ready, null, { timeout: 60000 });
    const result = await loadExample(page);
    assert.equal(result.exitCode, 0);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    const saved = fs.readFileSync(await download.path());
    assert.equal(download.suggestedFilename(), 'example.dat');
    assert.ok(saved.equals(nativeExample()), 'the saved surface differs from the command line\'s');
    await frameShown(page);
    const { counts } = await canvasPixels(page);
    assert.ok(counts.front > 1000, `the view draws the surface ${JSON.stringify(counts)}`);
    assert.deepEqual(requests, []);
    assert.deepEqual(page.errors, []);
    await page.close();
    fs.rmSync(folder, { recursive: true, force: true });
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

/// Milliseconds of `frames` orbit frames, each drawn and read back (so that
/// the time is the drawing's, not only the queueing's).
function orbitFrames(page, frames, interacting) {
    return page.evaluate(([count, dragging]) => {
        const { view } = window.spanrelPage;
        view.setInteracting(dragging);
        const gl = view.renderer.getContext();
        const pixel = new Uint8Array(4);
        const times = [];
        for (let i = 0; i < count; ++i) {
            const start = performance.now();
            view.controls.target.copy(view.sphere.center);
            view.camera.position.applyAxisAngle({ x: 0, y: 1, z: 0, isVector3: true }, 0.05);
            view.camera.lookAt(view.controls.target);
            view.render();
            gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
            times.push(performance.now() - start);
        }
        view.setInteracting(false);
        return times;
    }, [frames, interacting]);
}

test('speed of the page (measured, not asserted)', { timeout: 600000 }, async () => {
    const start = Date.now();
    const page = await openPage();
    const loadToInteractive = await page.evaluate(() => window.spanrelPage.timings.interactiveMs);
    measured('page interactive after load (ms)', loadToInteractive);
    measured('page open to interactive, as the test saw it (ms)', Date.now() - start);
    let siteBytes = 0;
    for (const name of ['index.html', 'style.css', 'page.js', 'worker.js', 'spanrel_web.js', 'spanrel_web.wasm']) {
        siteBytes += fs.statSync(path.join(site, name)).size;
    }
    measured('page download, all files (bytes)', siteBytes);
    if (fs.existsSync(pageFile)) measured('one-file page spanrel.html (bytes)', fs.statSync(pageFile).size);

    const files = largeCase(2000);
    await giveFiles(page, files);
    const first = await runCommand(page, ['big1.dat', 'big2.dat', 'big.dat']);
    assert.equal(first.exitCode, 0);
    await frameShown(page);

    // Option changes with the -b slider under -s: each a new run and a new
    // picture.
    await resultFor(page, ['spanrel', '-s', 'big1.dat', 'big2.dat', 'big.dat'], () => page.check('#option-s'));
    const rerun = [];
    const wasm = [];
    const worker = [];
    const handOver = [];
    const drawing = [];
    const frame = [];
    for (let i = 0; i < 8; ++i) {
        const bias = i % 2 === 0 ? 40 : -40;
        const args = ['spanrel', '-s', '-b', String(bias), 'big1.dat', 'big2.dat', 'big.dat'];
        const result = await resultFor(page, args, () => page.fill('#option-b', String(bias)));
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
    measured('2000+2000 lines, -b slider: option change to new surface on screen, median (ms)', median(rerun));
    measured('2000+2000 lines, -b slider: option change to new surface on screen, slowest (ms)', Math.max(...rerun));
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
        measured('2000+2000 lines: wasm / native', median(wasm) / median(times));
    }

    // A surface of about 25 MB and 140 000 triangles (helix turns of 2000
    // lines, split finely): its first frame, orbit frames, and Save.
    const split = largeCase(2000, 25);
    await giveFiles(page, split);
    const large = await runCommand(page, ['-l', '0.72', 'big1.dat', 'big2.dat', 'big.dat'], true);
    assert.equal(large.exitCode, 0);
    await frameShown(page);
    measured('large surface: bytes', large.surfaceSize);
    measured('large surface: triangles drawn', await page.evaluate(() => window.spanrelPage.view.stats.triangles));
    const timing = await page.evaluate(() => window.spanrelPage.timings.runs.at(-1));
    measured('large surface: worker\'s part, run and parse (ms)', timing.stages.postedAt - timing.stages.receivedAt);
    // The first frame, as drawn: the view built, framed and drawn again, and
    // a pixel read back, which waits for the drawing to end.
    const firstFrame = await page.evaluate(() => {
        const { view, result } = window.spanrelPage;
        const curves = view.curves.map(({ points, name, material }) => ({ points, name, colour: material.color.getHex() }));
        const start = performance.now();
        view.show(result.geometry, curves, true);
        view.renderer.getContext().readPixels(0, 0, 1, 1, 0x1908, 0x1401, new Uint8Array(4));
        return performance.now() - start;
    });
    measured('large surface: first frame, view built, framed and drawn (ms)', firstFrame);
    const orbit = await orbitFrames(page, 10, false);
    measured('large surface: orbit frame at full resolution, median (ms)', median(orbit));
    const dragged = await orbitFrames(page, 10, true);
    measured('large surface: orbit frame while dragging (half resolution), median (ms)', median(dragged));
    const saveStart = Date.now();
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(fs.statSync(await download.path()).size, large.surfaceSize);
    measured('large surface: Save click to download (ms)', Date.now() - saveStart);
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.close();
});
