// The harness of the page's browser tests and of its speed script: a static
// server for the built site on the loopback address, headless Chromium, and
// helpers that drive the page as a user would and wait for the run each
// action started.
//
// Environment: SPANREL_REPO, the source tree (default: two folders up, as
// in the source tree); SPANREL_SITE, the built site folder (default
// build/wasm/site); SPANREL_PAGE_FILE, the one-file page (default
// build/wasm/spanrel.html); SPANREL_NATIVE, a native build of the tool to
// compare with (optional); SPANREL_BROWSER_OUT, where screenshots and
// measurements go (default build/browser-test).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { quoteWord } from '../command_words.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(process.env.SPANREL_REPO || path.join(here, '../..'));
export const site = path.resolve(process.env.SPANREL_SITE || path.join(repo, 'build/wasm/site'));
export const pageFile =
    path.resolve(process.env.SPANREL_PAGE_FILE || path.join(repo, 'build/wasm/spanrel.html'));
export const outDir =
    path.resolve(process.env.SPANREL_BROWSER_OUT || path.join(repo, 'build/browser-test'));
export const e2eDir = path.join(repo, 'tests/e2e');
fs.mkdirSync(outDir, { recursive: true });

const measurements = {};
export function measured(name, value) {
    measurements[name] = value;
    console.log(`# measured: ${name} = ${typeof value === 'number' ? value.toFixed(2) : value}`);
}

// ---- a static server for the site, on the loopback address only ----------------

const TYPES = {
    '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.dat': 'text/plain', '.json': 'application/json', '.png': 'image/png',
};
let server;
export let origin;

/// Serves the built site, as any static server would.
export function serveSite(request, response) {
    const url = new URL(request.url, 'http://localhost');
    const file = path.join(site,
        decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200,
        { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
}

// ---- the browser ------------------------------------------------------------

export function findOnPath(name) {
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
        const candidate = path.join(folder, name);
        if (fs.existsSync(candidate)) return candidate;
    }
    throw new Error(`${name} is not on PATH`);
}

export let context;
let userDataDir;
export const browserArgs = ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

/// Starts the server and the browser.
export async function startBrowser() {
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
}

/// Stops the browser and the server, and writes the measurements.
export async function stopBrowser() {
    if (context) await context.close();
    if (server) server.close();
    if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
    fs.writeFileSync(path.join(outDir, 'measurements.json'),
        JSON.stringify(measurements, null, 2) + '\n');
}

/// A fresh page with the tool loaded; page errors fail the test that opened it.
export async function openPage(url = origin + '/', inContext = context) {
    const page = await inContext.newPage();
    page.errors = [];
    page.failedRequests = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    page.on('response', (response) => {
        if (response.status() >= 400) {
            page.failedRequests.push(`${response.status()} ${response.url()}`);
        }
    });
    page.on('requestfailed', (request) => page.failedRequests.push(`failed ${request.url()}`));
    await page.goto(url);
    await page.waitForFunction(() => window.spanrelPage && window.spanrelPage.ready);
    return page;
}

/// Does `action` and returns the id of the run it started; fails when it
/// starts none.
export async function startedRun(page, action) {
    const before = await page.evaluate(() => window.spanrelPage.lastRequestId);
    await action();
    await page.waitForFunction((id) => window.spanrelPage.lastRequestId > id, before,
        { timeout: 30000 });
    return page.evaluate(() => window.spanrelPage.lastRequestId);
}

/// Does `action`, waits until the page has shown the result of the run it
/// started, checks that run's arguments against `args` and returns its
/// result with its bytes, or with `sizesOnly` only the size of its surface.
/// Runs started before the action (with the same arguments, perhaps on other
/// files) are never taken for it.
export async function resultFor(page, args, action, sizesOnly = false) {
    const id = await startedRun(page, action);
    await page.waitForFunction((wanted) => {
        const state = window.spanrelPage;
        return state.result && state.result.id === wanted;
    }, id, { timeout: 60000 });
    assert.deepEqual(await page.evaluate(() => window.spanrelPage.result.args), args,
        'arguments of the run');
    if (sizesOnly) {
        return page.evaluate(() => {
            const { result } = window.spanrelPage;
            return {
                exitCode: result.exitCode,
                surfaceSize: result.surface ? result.surface.length : 0,
            };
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
export async function giveFiles(page, files) {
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
export function runCommand(page, args, sizesOnly = false) {
    return resultFor(page, ['spanrel', ...args],
        () => page.fill('#command-line', args.map(quoteWord).join(' ')), sizesOnly);
}

/// Loads the bundled example and returns the result of its run.
export function loadExample(page) {
    return resultFor(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'example.dat'],
        () => page.click('#load-example'));
}

// ---- the picture ----------------------------------------------------------

/// Counts the canvas pixels by what they show: the surface's front (blue)
/// and back (orange) shades, the input lines' colours, and the background;
/// `border` counts the surface's pixels in the outermost two pixels of the
/// canvas, `frontShades` the distinct front colours (coarsely), and `cells`
/// is a coarse grid of mean colours to compare two pictures.
export function canvasPixels(page) {
    return page.evaluate(() => {
        const source = document.querySelector('#view canvas');
        const canvas = document.createElement('canvas');
        canvas.width = source.width;
        canvas.height = source.height;
        const context2d = canvas.getContext('2d');
        context2d.drawImage(source, 0, 0);
        const { data, width, height } = context2d.getImageData(0, 0, canvas.width, canvas.height);
        const counts = {
            front: 0, back: 0, line1: 0, line2: 0, background: 0, border: 0,
            total: width * height,
        };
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
                if (surface && (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)) {
                    counts.border++;
                }
                const cell =
                    (Math.floor(y * grid / height) * grid + Math.floor(x * grid / width)) * 3;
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

export function pictureDifference(a, b) {
    let differing = 0;
    for (let i = 0; i < a.cells.length; i += 3) {
        const d = Math.abs(a.cells[i] - b.cells[i]) + Math.abs(a.cells[i + 1] - b.cells[i + 1]) +
            Math.abs(a.cells[i + 2] - b.cells[i + 2]);
        if (d > 12) differing++;
    }
    return differing / (a.cells.length / 3);
}

/// Waits for the frame after the newest result.
export async function frameShown(page) {
    await page.waitForFunction(() => {
        const runs = window.spanrelPage.timings.runs;
        return runs.length > 0 && runs[runs.length - 1].renderedAt !== undefined;
    });
}

/// The files of an end-to-end case, by name.
export function caseFiles(name, ...files) {
    return files.map((file) =>
        ({ name: file, bytes: fs.readFileSync(path.join(e2eDir, name, file)) }));
}

const axePath = path.join(path.dirname(fileURLToPath(import.meta.url)),
    '../node_modules/axe-core/axe.min.js');

/// axe-core's violations in the page's present state, as text lines.
export async function accessibilityViolations(page) {
    await page.addScriptTag({ path: axePath });
    const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
    return violations;
}

// ---- speed, measured and printed -----------------------------------------------

/// Two line files of `count` edge lines each: a lower and an upper helix
/// turn, the second written backwards and shuffled, so that linking works.
export function largeCase(count, scale = 1) {
    const files = [];
    const helices = [['big1.dat', 400 * scale, 0], ['big2.dat', 300 * scale, -240 * scale]];
    for (const [name, radius, height] of helices) {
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

export function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

/// Milliseconds of `frames` orbit frames, each drawn and read back (so that
/// the time is the drawing's, not only the queueing's).
export function orbitFrames(page, frames, interacting) {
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
