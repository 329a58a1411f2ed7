// Browser tests of the page's part mode, in headless Chromium: a part file
// drawn with 4-4edge references at two radii is dropped, its chains chosen
// from the list and by clicking them in the view; the line files the page
// writes, its surface and the part it saves must be what the command lines it
// shows write when run with the native tools, and the saved part must be a
// valid LDraw file with the surface's facets, turned over where asked.
//
// Environment: as for harness.mjs; SPANREL_NATIVE, a native spanrel with
// spanrel-curves beside it (default build/release/spanrel). The page has a
// browser and a server of its own here: the harness's write the speed
// figures of the other tests.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { splitCommandLine } from '../command_words.js';
import {
    accessibilityViolations, browserArgs, findOnPath, outDir, pageFile, repo, serveSite, site,
} from './harness.mjs';

const native = path.resolve(process.env.SPANREL_NATIVE || path.join(repo, 'build/release/spanrel'));
const nativeCurves = path.join(path.dirname(native), 'spanrel-curves');
const ringPlate = fs.readFileSync(path.join(repo, 'examples/ringplate.dat'));

// ---- the site and the browser ---------------------------------------------------

let server;
let origin;
let browser;

before(async () => {
    assert.ok(fs.existsSync(path.join(site, 'spanrel_web.wasm')), `no built site in ${site}`);
    assert.ok(fs.existsSync(nativeCurves), `no native spanrel-curves at ${nativeCurves}`);
    server = http.createServer(serveSite);
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    origin = `http://127.0.0.1:${server.address().port}`;
    browser = await chromium.launch({
        executablePath: findOnPath('chromium'), headless: true, args: browserArgs,
    });
});

after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
});

async function openPage() {
    const context = await browser.newContext({
        viewport: { width: 1280, height: 900 }, acceptDownloads: true,
    });
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.spanrelPage && window.spanrelPage.ready);
    return page;
}

/// Drops `files` ([name, bytes]) on the drop box, as a user drops files.
async function dropFiles(page, files) {
    const before = await page.evaluate(() => window.spanrelPage.filesTaken);
    await page.evaluate((list) => {
        const transfer = new DataTransfer();
        for (const [name, base64] of list) {
            const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            transfer.items.add(new File([data], name));
        }
        const drop = new DragEvent('drop',
            { dataTransfer: transfer, bubbles: true, cancelable: true });
        document.querySelector('#drop-zone').dispatchEvent(drop);
    }, files.map(([name, bytes]) => [name, Buffer.from(bytes).toString('base64')]));
    await page.waitForFunction((taken) => window.spanrelPage.filesTaken > taken, before,
        { timeout: 30000 });
}

/// Picks selections `line1` and `line2` from the list, as a user does.
async function pick(page, line1, line2) {
    await page.check(`#part-chains tr[data-selection="${line1}"] input[name="part-line1"]`);
    await page.check(`#part-chains tr[data-selection="${line2}"] input[name="part-line2"]`);
}

/// Waits for the page to show a run with these arguments, and returns its
/// exit code, surface and the page's folder.
async function shownRun(page, args) {
    await page.waitForFunction((wanted) => {
        const { result } = window.spanrelPage;
        return result && JSON.stringify(result.args) === JSON.stringify(wanted);
    }, args, { timeout: 30000 });
    const shown = await page.evaluate(() => {
        const base64 = (bytes) => {
            let text = '';
            for (const byte of bytes) text += String.fromCharCode(byte);
            return btoa(text);
        };
        const { result, folder } = window.spanrelPage;
        return {
            exitCode: result.exitCode, surface: result.surface ? base64(result.surface) : null,
            folder: Object.fromEntries([...folder].map(([name, bytes]) => [name, base64(bytes)])),
        };
    });
    const bytes = (text) => Buffer.from(text, 'base64');
    return {
        exitCode: shown.exitCode, surface: shown.surface && bytes(shown.surface),
        folder: Object.fromEntries(Object.entries(shown.folder)
            .map(([name, text]) => [name, bytes(text)])),
    };
}

/// Does `action` and returns the run it started, as shownRun; the run must
/// have the arguments `args`.
async function runAfter(page, action, args) {
    const before = await page.evaluate(() => window.spanrelPage.lastRequestId);
    await action();
    await page.waitForFunction((id) => {
        const { lastRequestId, result } = window.spanrelPage;
        return lastRequestId > id && result && result.id === lastRequestId;
    }, before, { timeout: 30000 });
    return shownRun(page, args);
}

/// A point of the view (client pixels) on a curve of part mode with the
/// selection `key`, and the index of the curve there; or null.
function spotOn(page, key) {
    return page.evaluate((wanted) => {
        const { view, partMode } = window.spanrelPage;
        const rect = view.renderer.domElement.getBoundingClientRect();
        // Within the window: the page may have scrolled a picked row into sight.
        const bottom = Math.min(rect.bottom, window.innerHeight);
        for (let y = Math.max(rect.top, 0) + 4; y < bottom - 4; y += 3) {
            for (let x = rect.left + 4; x < rect.right - 4; x += 3) {
                const index = view.curveAt(x, y);
                if (index >= 0 && partMode.curveKeys[index] === wanted) return { x, y, index };
            }
        }
        return null;
    }, key);
}

/// The command lines the page shows for its run (the two line files, then
/// spanrel), run natively on `files`: the line files and the surface must
/// be the page's, byte for byte.
async function sameNatively(page, shown, files) {
    const lines = (await page.inputValue('#part-commands')).split('\n');
    assert.ok(lines[2].startsWith('spanrel '), lines.join('\n'));
    const native = runNatively(lines.slice(0, 3), files);
    for (const name of Object.keys(shown.folder)) {
        assert.deepEqual(shown.folder[name], native[name], name);
    }
    assert.deepEqual(shown.surface, native['surface.dat'], 'surface');
    return { lines, native };
}

/// Runs command lines as a console does, with the native tools, in a fresh
/// folder holding `files`; returns the folder's files afterwards.
function runNatively(lines, files) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-part-'));
    try {
        for (const [name, bytes] of Object.entries(files)) {
            fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
            fs.writeFileSync(path.join(folder, name), bytes);
        }
        for (const line of lines) {
            const words = splitCommandLine(line);
            const redirect = words.indexOf('>');
            const output = redirect >= 0 ? words[redirect + 1] : null;
            const args = redirect >= 0 ? words.slice(0, redirect) : words;
            const program = { spanrel: native, 'spanrel-curves': nativeCurves }[args[0]];
            assert.ok(program, `a command of another program: ${line}`);
            const run = spawnSync(program, args.slice(1), { cwd: folder, input: '', env: {} });
            assert.equal(run.status, 0, `${line}: ${run.stderr}`);
            if (output) fs.writeFileSync(path.join(folder, output), run.stdout);
        }
        return Object.fromEntries(fs.readdirSync(folder)
            .filter((name) => fs.statSync(path.join(folder, name)).isFile())
            .map((name) => [name, fs.readFileSync(path.join(folder, name))]));
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

/// The lines of an LDraw file that are not what an LDraw file may hold:
/// each line a comment or meta command (0), or a line type 1 to 5 with its
/// colour and its numbers.
function invalidLdrawLines(text) {
    const number = '-?(\\d+\\.?\\d*|\\.\\d+)(e[-+]?\\d+)?';
    const numbers = (count) => new RegExp(`^\\S+( ${number}){${count}}$`, 'i');
    const shapes = { 2: numbers(6), 3: numbers(9), 4: numbers(12), 5: numbers(12) };
    return text.split('\r\n').slice(0, -1).filter((line) => {
        const type = line.split(' ')[0];
        if (line === '' || type === '0') return false;
        if (type === '1') return !/^1 \S+( -?[\d.e+-]+){12} \S.*$/.test(line);
        return !(shapes[type] && shapes[type].test(line.slice(2)));
    });
}

/// The corners of each facet line in reverse order.
function reversedFacet(line) {
    const words = line.split(' ');
    const corners = [];
    for (let k = 2; k < words.length; k += 3) corners.unshift(words.slice(k, k + 3).join(' '));
    return [words[0], words[1], ...corners].join(' ');
}

/// Saves with `click`; where the part's check has findings, the page lists
/// them first and the part is saved as it stands.
async function savedDownload(page, click) {
    const downloaded = page.waitForEvent('download');
    await click();
    await page.waitForFunction(() => !document.querySelector('#part-check').hidden ||
        document.querySelector('#part-save-note').textContent.startsWith('Saved'));
    if (await page.isVisible('#part-check')) await page.click('#part-check-save');
    const download = await downloaded;
    return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

// ---- the tests ------------------------------------------------------------------

test('part mode: the ring plate through the page and through its command lines', { timeout: 240000 }, async (t) => {
    const page = await openPage();
    await dropFiles(page, [['ringplate.dat', ringPlate]]);
    await page.waitForFunction(() => document.querySelectorAll('#part-chains tr').length === 7);
    assert.equal(await page.isVisible('#part-panel'), true);
    // The plate's outline with its four sides below it, each side drawn by a line of its own.
    assert.deepEqual(await page.$$eval('#part-chains tr', (rows) =>
        rows.map((row) => `${row.cells[0].textContent}: ${row.cells[1].textContent}`)), [
        '1: 4 lines, closed, colour 24, length 240',
        '1.1: 1 line, open, length 60line9', '1.2: 1 line, open, length 60line10',
        '1.3: 1 line, open, length 60line16', '1.4: 1 line, open, length 60line17',
        '2: 16 lines, closed, colour 24, length 124.859line11',
        '3: 16 lines, closed, colour 24, length 62.4295line13',
    ]);
    // Nothing is picked to begin with: the curves are drawn, no surface is made.
    await page.waitForFunction(() => window.spanrelPage.view.curves.length === 6);
    assert.equal(await page.evaluate(() => window.spanrelPage.result), null);
    assert.equal(await page.evaluate(() => window.spanrelPage.lastRequestId), 0);
    assert.equal(await page.isDisabled('#save'), true);
    assert.equal(await page.isVisible('#empty-view'), false);
    assert.equal(await page.textContent('#part-picked'),
        'Line 1: none; line 2: none (next click: line 1)');
    assert.deepEqual(await page.evaluate(() =>
        window.spanrelPage.view.curves.map((c) => c.faint)), Array(6).fill(true));
    // Chain 3 as line 1 and chain 2 as line 2 from the list, by keyboard, and -s.
    await page.check('#option-s');
    await page.focus('input[aria-label="Chain 3 as line 1"]');
    await page.keyboard.press('Space');
    assert.equal(await page.textContent('#part-picked'),
        'Line 1: 3; line 2: none (next click: line 2)');
    await page.focus('input[aria-label="Chain 2 as line 2"]');
    await page.keyboard.press('Space');
    const args = ['spanrel', '-s', 'ringplate-chain3.dat', 'ringplate-chain2.dat', 'surface.dat'];
    const shown = await shownRun(page, args);
    assert.equal(shown.exitCode, 0);

    await t.test('the command lines shown write the same line files and surface', async () => {
        const lines = (await page.inputValue('#part-commands')).split('\n');
        assert.deepEqual(lines, [
            'spanrel-curves ringplate.dat 3 -o ringplate-chain3.dat',
            'spanrel-curves ringplate.dat 2 -o ringplate-chain2.dat',
            'spanrel -s ringplate-chain3.dat ringplate-chain2.dat surface.dat',
            'spanrel-curves --part surface.dat ringplate.dat 3 2 -o ringplate-part.dat',
        ]);
        const files = runNatively(lines.slice(0, 3), { 'ringplate.dat': ringPlate });
        for (const name of ['ringplate-chain3.dat', 'ringplate-chain2.dat']) {
            assert.deepEqual(shown.folder[name], files[name], name);
        }
        assert.deepEqual(shown.surface, files['surface.dat']);
        // The part's folder holds only the line files: the part stays the part mode's.
        assert.deepEqual(Object.keys(shown.folder).sort(),
            ['ringplate-chain2.dat', 'ringplate-chain3.dat']);
    });

    await t.test('the same ring as the two circles typed as edge lines', () => {
        const typedFiles = Object.fromEntries(['typed1.dat', 'typed2.dat'].map((name) =>
            [name, fs.readFileSync(path.join(repo, 'tests/e2e_curves/surface_ring', name))]));
        const typed = runNatively(['spanrel -s typed2.dat typed1.dat t.dat'], typedFiles);
        const body = (bytes) => bytes.toString('latin1').split('\r\n').slice(4).join('\r\n');
        assert.equal(body(shown.surface), body(typed['t.dat']));
        assert.match(body(shown.surface), /^4 16 /);
    });

    await t.test('the view: unpicked chains thin and faint, the two lines bold and on top', async () => {
        const curves = await page.evaluate(() => window.spanrelPage.view.curves.map((c) => ({
            faint: c.faint, width: c.material.linewidth, depthTest: c.material.depthTest,
            parts: c.group.children.length,
        })));
        // The part's six curves, then the run's two lines with arrow and ball.
        assert.deepEqual(curves.map((c) => c.faint), [...Array(6).fill(true), false, false]);
        for (const curve of curves.slice(0, 6)) {
            assert.ok(curve.width <= 2 && curve.depthTest && curve.parts === 1,
                JSON.stringify(curve));
        }
        for (const curve of curves.slice(6)) {
            assert.ok(curve.width >= 4 && !curve.depthTest && curve.parts === 3,
                JSON.stringify(curve));
        }
    });

    await t.test('keyboard picking: arrow keys move through the list, the focus stays and the list is not rebuilt', async () => {
        await page.evaluate(() => {
            for (const row of document.querySelectorAll('#part-chains tr')) row.kept = true;
        });
        await page.focus('input[aria-label="Chain 3 as line 1"]');
        await page.keyboard.press('ArrowUp');
        // Chain 2 was line 2: the two change places.
        await shownRun(page,
            ['spanrel', '-s', 'ringplate-chain2.dat', 'ringplate-chain3.dat', 'surface.dat']);
        assert.equal(await page.evaluate(() =>
            document.activeElement.getAttribute('aria-label')), 'Chain 2 as line 1');
        assert.equal(await page.evaluate(() =>
            [...document.querySelectorAll('#part-chains tr')].every((row) => row.kept)), true);
        await page.keyboard.press('ArrowDown');
        await shownRun(page, args);
        assert.equal(await page.evaluate(() =>
            document.activeElement.getAttribute('aria-label')), 'Chain 3 as line 1');
        assert.equal(await page.isChecked('input[aria-label="Chain 2 as line 2"]'), true);
    });

    await t.test('a curve under the pointer is highlighted and a click makes it a line', async () => {
        // Curve 1.2, a side of the plate's outline, is drawn grey; find a pixel on it.
        const spot = await spotOn(page, '1.2');
        assert.ok(spot, 'curve 1.2 is drawn in the view');
        await page.mouse.move(spot.x, spot.y);
        await page.waitForFunction((index) => window.spanrelPage.view.hovered === index,
            spot.index);
        // Line 1 was picked last: a click picks line 2.
        assert.equal(await page.getAttribute('#view canvas', 'title'),
            'Curve 1.2 (click to make it line 2): 1 line, open, length 60, in chain 1');
        await page.mouse.down();
        await page.mouse.up();
        const shown12 = await shownRun(page,
            ['spanrel', '-s', 'ringplate-chain3.dat', 'ringplate-chain1.2.dat', 'surface.dat']);
        assert.equal(await page.isChecked('input[aria-label="Curve 1.2 as line 2"]'), true);
        assert.equal(shown12.folder['ringplate-chain1.2.dat'].toString('latin1'),
            '0 curve 1.2 of ringplate.dat, by spanrel-curves\r\n2 24 30 0 -30 30 0 30\r\n');
        // The keyboard's way to the same: a focused choice highlights its chain.
        await page.focus('input[aria-label="Chain 2 as line 2"]');
        const index3 = await page.evaluate(() =>
            window.spanrelPage.partMode.curveKeys.indexOf('2'));
        await page.waitForFunction((index) => window.spanrelPage.view.hovered === index, index3);
        await page.keyboard.press('Space');
        await shownRun(page, args);
    });

    await t.test('axe-core finds nothing in part mode', async () => {
        assert.deepEqual(await accessibilityViolations(page), []);
    });

    await t.test('Save line files gives the two line files', async () => {
        const downloads = [];
        page.on('download', (download) => downloads.push(download));
        await page.click('#part-save-lines');
        for (let tries = 0; downloads.length < 2 && tries < 50; ++tries) {
            await page.waitForTimeout(100);
        }
        const saved = {};
        for (const download of downloads) {
            saved[download.suggestedFilename()] = fs.readFileSync(await download.path());
        }
        assert.deepEqual(saved, { 'ringplate-chain3.dat': shown.folder['ringplate-chain3.dat'],
            'ringplate-chain2.dat': shown.folder['ringplate-chain2.dat'] });
    });

    await t.test('Save as part: a valid LDraw part, facets turned over when asked', async () => {
        const plain = await savedDownload(page, () => page.click('#part-save-part'));
        assert.equal(plain.name, 'ringplate-part.dat');
        await page.fill('#part-field-title', 'Plate 4 x 4 with Ring');
        await page.fill('#part-field-name', '99999.dat');
        await page.fill('#part-field-author', 'A. Maker [amaker]');
        await page.check('#part-front input[value="flip"]');
        const flipped = await savedDownload(page, () => page.click('#part-save-part'));
        assert.equal(flipped.name, '99999.dat');
        const lines = (await page.inputValue('#part-commands')).split('\n');
        assert.equal(lines[3], 'spanrel-curves --part surface.dat --flip ' +
            "--title 'Plate 4 x 4 with Ring' --name 99999.dat " +
            "--author 'A. Maker [amaker]' ringplate.dat 3 2 -o 99999.dat");
        const files = runNatively(lines, { 'ringplate.dat': ringPlate });
        assert.deepEqual(flipped.bytes, files['99999.dat']);
        assert.deepEqual(plain.bytes, runNatively(lines.slice(0, 3).concat(
            'spanrel-curves --part surface.dat ringplate.dat 3 2 -o ringplate-part.dat'),
        { 'ringplate.dat': ringPlate })['ringplate-part.dat']);

        const text = flipped.bytes.toString('latin1');
        assert.deepEqual(invalidLdrawLines(text), []);
        assert.deepEqual(text.split('\r\n').slice(0, 5), ['0 Plate 4 x 4 with Ring',
            '0 Name: 99999.dat', '0 Author: A. Maker [amaker]', '0 !LDRAW_ORG Unofficial_Part',
            '0 !LICENSE Licensed under CC BY 4.0 : see CAreadme.txt']);
        assert.ok(text.includes('\r\n0 BFC CERTIFY CCW\r\n'));
        assert.ok(text.endsWith('\r\n0\r\n'));
        // The source's own lines for both circles: the references, kept as references.
        assert.ok(text.includes('\r\n1 16 0 0 0 20 0 0 0 1 0 0 0 20 4-4edge.dat\r\n'));
        assert.ok(text.includes('\r\n1 16 0 0 0 10 0 0 0 1 0 0 0 10 4-4EDGE.DAT\r\n'));
        // Every facet and conditional line of the surface, the facets' corners reversed.
        const surface = shown.surface.toString('latin1').split('\r\n');
        const ofType = (all, types) => all.filter((line) => types.includes(line.split(' ')[0]));
        const partLines = text.split('\r\n');
        assert.deepEqual(ofType(partLines, ['3', '4']),
            ofType(surface, ['3', '4']).map(reversedFacet));
        assert.deepEqual(ofType(partLines, ['5']), ofType(surface, ['5']));
        assert.equal(ofType(partLines, ['4']).length, 16);
        assert.deepEqual(ofType(plain.bytes.toString('latin1').split('\r\n'), ['3', '4', '5']),
            ofType(surface, ['3', '4', '5']));
    });

    await t.test('the view shows the front side chosen; a screenshot of part mode', async () => {
        const turned = await page.evaluate(() => {
            const { view, result } = window.spanrelPage;
            const mesh = view.content.children.find((object) => object.isMesh);
            return [mesh.geometry.index.array[1], mesh.geometry.index.array[2],
                result.geometry.triangles[1], result.geometry.triangles[2]];
        });
        assert.deepEqual([turned[0], turned[1]], [turned[3], turned[2]]);
        await page.check('#part-front input[value="plain"]');
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.waitForTimeout(300);
        await page.screenshot({ path: path.join(outDir, 'part-mode.png') });
        assert.deepEqual(await accessibilityViolations(page), []);
    });

    assert.deepEqual(page.errors, []);
    await page.context().close();
});

// Two circles of radius 10, the second a quarter turn round against the
// first and 8 below it (lines 2 and 3), and a chain that branches: a circle
// of radius 20 drawn as two half circles with its diameter across (lines 4
// to 6), whose half circles are curves of their own.
const theta = Buffer.from('0 Theta and two rings\r\n' +
    '1 16 0 0 0 10 0 0 0 1 0 0 0 10 4-4edge.dat\r\n' +
    '1 16 0 -8 0 0 0 -10 0 1 0 10 0 0 4-4edge.dat\r\n' +
    '1 16 0 -16 0 20 0 0 0 1 0 0 0 20 2-4edge.dat\r\n' +
    '1 16 0 -16 0 -20 0 0 0 1 0 0 0 -20 2-4edge.dat\r\n' +
    '2 24 -20 -16 0 20 -16 0\r\n');

test('part mode: curves within a branched chain, joined, by line, lined up, and suggested', { timeout: 240000 }, async (t) => {
    const page = await openPage();
    const files = { 'theta.dat': theta };
    await dropFiles(page, [['theta.dat', theta]]);
    await page.waitForFunction(() => window.spanrelPage.partMode.flow.chains.length === 3);
    const flow = await page.evaluate(() => {
        const { chains, pairs, selections } = window.spanrelPage.partMode.flow;
        return {
            selections, pairs, chains: chains.map((chain) => ({
                number: chain.number, sources: chain.source_lines,
                curves: (chain.curves || []).map((c) => ({
                    number: c.number, shape: c.shape, length: c.length, sources: c.source_lines,
                })),
            })),
        };
    });
    assert.equal(flow.selections, true, 'the listing gives the curves within chains');
    const branched = flow.chains.find((chain) => chain.curves.length === 3);
    assert.ok(branched, JSON.stringify(flow.chains));
    const [halfA, halfB] = branched.curves.filter((curve) => curve.length > 60)
        .map((curve) => curve.number);
    const circle1 = String(flow.chains.find((chain) => chain.sources.join() === '2').number);
    const circle2 = String(flow.chains.find((chain) => chain.sources.join() === '3').number);
    // The list: the branched chain with its three curves below it.
    assert.equal(await page.locator('#part-chains tr').count(), 6);
    assert.equal(await page.locator('#part-chains tr.curve').count(), 3);
    const picked = () => page.evaluate(() =>
        [window.spanrelPage.partMode.flow.line1, window.spanrelPage.partMode.flow.line2]);

    await t.test('hover highlights one curve of the branched chain, a click takes it as line 1', async () => {
        const spot = await spotOn(page, halfA);
        assert.ok(spot, `curve ${halfA} is drawn`);
        await page.mouse.move(spot.x, spot.y);
        await page.waitForFunction((key) => {
            const { view, partMode } = window.spanrelPage;
            return view.hovered >= 0 && partMode.curveKeys[view.hovered] === key;
        }, halfA);
        assert.match(await page.getAttribute('#view canvas', 'title'),
            new RegExp(`^Curve ${halfA.replace('.', '\\.')} \\(click to make it line 1\\)`));
        const widths = await page.evaluate(() => {
            const { view } = window.spanrelPage;
            const widthOf = {};
            for (const curve of view.curves) {
                (widthOf[curve.key] ??= new Set()).add(curve.material.linewidth);
            }
            return Object.fromEntries(Object.entries(widthOf).map(([key, set]) => [key, [...set]]));
        });
        assert.deepEqual(widths[halfA], [7]);
        assert.deepEqual(widths[halfB], [2]);
        await page.mouse.down();
        await page.mouse.up();
        assert.deepEqual(await picked(), [halfA, '']);
        assert.equal(await page.isChecked(`input[aria-label="Curve ${halfA} as line 1"]`), true);
        assert.equal(await page.textContent('#part-picked'),
            `Line 1: ${halfA}; line 2: none (next click: line 2)`);
    });

    await t.test('shift-click joins the neighbouring curve; a click takes line 2 and runs', async () => {
        const spot = await spotOn(page, halfB);
        assert.ok(spot, `curve ${halfB} is drawn`);
        await page.keyboard.down('Shift');
        await page.mouse.move(spot.x, spot.y);
        await page.mouse.down();
        await page.mouse.up();
        await page.keyboard.up('Shift');
        assert.deepEqual(await picked(), [`${halfA}+${halfB}`, '']);
        const ring = await spotOn(page, circle1);
        await page.mouse.move(ring.x, ring.y);
        const shown = await runAfter(page, async () => {
            await page.mouse.down();
            await page.mouse.up();
        }, ['spanrel', `theta-chain${halfA}+chain${halfB}.dat`, `theta-chain${circle1}.dat`,
            'surface.dat']);
        assert.equal(shown.exitCode, 0);
        const { lines } = await sameNatively(page, shown, files);
        assert.equal(lines[0],
            `spanrel-curves theta.dat ${halfA}+${halfB} -o theta-chain${halfA}+chain${halfB}.dat`);
        // The joined curve is one closed loop of both half circles.
        const first = await page.evaluate(() => Array.from(window.spanrelPage.result.curves[0]));
        assert.equal(first.length / 3, 17);
        assert.deepEqual(first.slice(0, 3), first.slice(-3));
    });

    await t.test('a source line in the list picks the edges it draws', async () => {
        const shown = await runAfter(page,
            () => page.click('button[aria-label="Pick the edges of line 3 (@3)"]'),
            ['spanrel', 'theta-line3.dat', `theta-chain${circle1}.dat`, 'surface.dat']);
        const { lines } = await sameNatively(page, shown, files);
        assert.equal(lines[0], 'spanrel-curves theta.dat @3 -o theta-line3.dat');
    });

    await t.test('Line up loop 2 writes loop 2 with --align-to line 1', async () => {
        const args = ['spanrel', `theta-chain${circle1}.dat`, `theta-chain${circle2}.dat`,
            'surface.dat'];
        const plain = await runAfter(page, () => pick(page, circle1, circle2), args);
        const aligned = await runAfter(page, () => page.check('#part-align'), args);
        const { lines } = await sameNatively(page, aligned, files);
        assert.equal(lines[1], `spanrel-curves --align-to ${circle1} theta.dat ${circle2} ` +
            `-o theta-chain${circle2}.dat`);
        const name = `theta-chain${circle2}.dat`;
        assert.notDeepEqual(aligned.folder[name], plain.folder[name]);
        // Loop 1 starts at 10 0 0: loop 2 now starts above it.
        assert.match(aligned.folder[name].toString('latin1').split('\r\n')[1], /^2 24 10 -8 0 /);
        assert.equal(await page.isChecked('#part-align'), true);
    });

    await t.test('the suggested pairs are one-click choices', async () => {
        assert.ok(flow.pairs.length > 0, 'the listing suggests pairs');
        const buttons = page.locator('#part-pairs button');
        assert.equal(await buttons.count(), Math.min(3, flow.pairs.length));
        const best = flow.pairs[0];
        const fileOf = (line) => `theta-${line.split('+')
            .map((p) => (p.startsWith('@') ? 'line' + p.slice(1) : 'chain' + p)).join('+')}.dat`;
        const args = ['spanrel', ...best.options, fileOf(best.line1), fileOf(best.line2),
            'surface.dat'];
        const shown = await runAfter(page, () => buttons.first().click(), args);
        assert.equal(shown.exitCode, 0);
        assert.deepEqual(await picked(), [best.line1, best.line2]);
        await sameNatively(page, shown, files);
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.screenshot({ path: path.join(outDir, 'part-curves.png') });
        assert.deepEqual(await accessibilityViolations(page), []);
    });

    assert.deepEqual(page.errors, []);
    await page.context().close();
});

const caseFile = (...names) => fs.readFileSync(path.join(repo, 'tests/e2e_curves', ...names));

/// The first triangle's second and third corners in the view and in the run.
function firstTriangle(page) {
    return page.evaluate(() => {
        const { view, result } = window.spanrelPage;
        const mesh = view.content.children.find((object) => object.isMesh);
        return { shown: [mesh.geometry.index.array[1], mesh.geometry.index.array[2]],
            run: [result.geometry.triangles[1], result.geometry.triangles[2]] };
    });
}

test('part mode: the strip faces as the part\'s facets beside it, through an inverted sub-file', { timeout: 120000 }, async () => {
    const page = await openPage();
    const part = caseFile('part_facing', 'panel-inverted.dat');
    const faces = caseFile('part_facing', 'faces.dat');
    await dropFiles(page, [['panel-inverted.dat', part], ['faces.dat', faces]]);
    await page.waitForFunction(() => document.querySelectorAll('#part-chains tr').length === 2);
    await pick(page, '1', '2');
    await shownRun(page,
        ['spanrel', 'panel-inverted-chain1.dat', 'panel-inverted-chain2.dat', 'surface.dat']);
    // The tool's choice and its reason, before saving; the view shows the
    // strip turned over as the part will hold it.
    await page.waitForFunction(() =>
        /corners reversed/.test(document.querySelector('#part-facing').textContent));
    assert.match(await page.textContent('#part-facing'),
        new RegExp('^surface\\.dat faces as the part\'s facets beside it ' +
            '\\(2 of 2 shared edges\\): corners reversed\\njoins: 1 smooth'));
    await page.waitForFunction(() => {
        const { view, result } = window.spanrelPage;
        const mesh = view.content.children.find((object) => object.isMesh);
        return mesh && mesh.geometry.index.array[1] === result.geometry.triangles[2];
    });
    let triangle = await firstTriangle(page);
    assert.deepEqual(triangle.shown, [triangle.run[1], triangle.run[0]]);
    // The smooth join is drawn as a conditional line beside the strip's own.
    const drawn = await page.evaluate(() => [window.spanrelPage.view.stats.conditionalsDrawn,
        window.spanrelPage.result.geometry.conditionals.length / 12]);
    assert.equal(drawn[0], drawn[1] + 1);
    // "flip" turns it back: against the tool's choice.
    await page.check('#part-front input[value="flip"]');
    triangle = await firstTriangle(page);
    assert.deepEqual(triangle.shown, triangle.run);
    await page.check('#part-front input[value="plain"]');

    const saved = await savedDownload(page, () => page.click('#part-save-part'));
    assert.equal(saved.name, 'panel-inverted-part.dat');
    const lines = (await page.inputValue('#part-commands')).split('\n');
    assert.equal(lines[3],
        'spanrel-curves --part surface.dat panel-inverted.dat 1 2 -o panel-inverted-part.dat');
    const files = runNatively(lines, { 'panel-inverted.dat': part, 'faces.dat': faces });
    assert.deepEqual(saved.bytes, files['panel-inverted-part.dat']);
    assert.ok(saved.bytes.toString('latin1')
        .includes('\r\n0 // Surface: surface.dat, corners reversed\r\n'));
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

test('part mode: Add another strip keeps the strip and picks the next pair; one part holds both', { timeout: 120000 }, async () => {
    const page = await openPage();
    const tower = caseFile('part_two_strips', 'tower.dat');
    await dropFiles(page, [['tower.dat', tower]]);
    await page.waitForFunction(() => document.querySelectorAll('#part-chains tr').length === 4);
    await pick(page, '1', '2');
    await shownRun(page, ['spanrel', 'tower-chain1.dat', 'tower-chain2.dat', 'surface.dat']);
    await page.waitForFunction(() => !document.querySelector('#part-add-strip').disabled);
    await page.click('#part-add-strip');
    // The next pair shares the curve that was line 2.
    const shown = await shownRun(page,
        ['spanrel', 'tower-chain2.dat', 'tower-chain3.dat', 'surface.dat']);
    assert.equal(await page.isChecked('input[aria-label="Chain 2 as line 1"]'), true);
    assert.equal(await page.isChecked('input[aria-label="Chain 3 as line 2"]'), true);
    assert.equal(await page.textContent('#part-strips'),
        'Strips kept for the part: 1 with 2; the one on show is strip 2.');
    await page.waitForFunction(() =>
        /joins: 4 smooth/.test(document.querySelector('#part-facing').textContent));
    assert.match(await page.textContent('#part-facing'),
        /surface\.dat faces as the strips beside it \(4 of 4 shared edges\)/);
    // Both strips drawn, and the shared curve's smooth joins as conditional lines.
    const drawn = await page.evaluate(() => {
        const { view, result } = window.spanrelPage;
        const mesh = view.content.children.find((object) => object.isMesh);
        return {
            triangles: mesh.geometry.index.count / 3, own: result.geometry.triangles.length / 3,
            conditionals: view.stats.conditionalsDrawn,
            ownConditionals: result.geometry.conditionals.length / 12,
        };
    });
    assert.equal(drawn.triangles, 2 * drawn.own);
    assert.equal(drawn.conditionals, drawn.ownConditionals + 4);
    await page.locator('#part-save').scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(outDir, 'part-strips.png'), fullPage: true });

    await page.fill('#part-field-name', '99997.dat');
    const saved = await savedDownload(page, () => page.click('#part-save-part'));
    assert.equal(saved.name, '99997.dat');
    const lines = (await page.inputValue('#part-commands')).split('\n');
    assert.equal(lines[3], 'spanrel-curves --part tower-strip1.dat --part surface.dat ' +
        '--name 99997.dat tower.dat 1 2 3 -o 99997.dat');
    // The kept strip is the first pair's surface, as the command lines make it.
    const first = runNatively(['spanrel-curves tower.dat 1 > tower-chain1.dat',
        'spanrel-curves tower.dat 2 > tower-chain2.dat',
        'spanrel tower-chain1.dat tower-chain2.dat tower-strip1.dat'], { 'tower.dat': tower });
    const files = runNatively(lines.slice(0, 3).concat(lines[3]),
        { 'tower.dat': tower, 'tower-strip1.dat': first['tower-strip1.dat'] });
    assert.deepEqual(shown.surface, files['surface.dat']);
    assert.deepEqual(saved.bytes, files['99997.dat']);
    const text = saved.bytes.toString('latin1');
    assert.deepEqual(invalidLdrawLines(text), []);
    const sections = ['0 // Surface: tower-strip1.dat', '0 // Surface: surface.dat',
        '0 // Smooth joins'];
    for (const section of sections) {
        assert.ok(text.includes(`\r\n${section}\r\n`), section);
    }
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

test('part mode: sub-files dropped with the part, and a missing one named', { timeout: 120000 }, async () => {
    const page = await openPage();
    const part = Buffer.from('0 Arcs\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\arc.dat\r\n' +
        '2 4 0 5 0 0 5 3\r\n');
    const arc = Buffer.from('2 24 0 0 0 1 0 0\r\n2 24 1 0 0 2 0 1\r\n');
    await dropFiles(page, [['arcs.dat', part], ['arc.dat', arc]]);
    await pick(page, '1', '2');
    const shown = await shownRun(page,
        ['spanrel', 'arcs-chain1.dat', 'arcs-chain2.dat', 'surface.dat']);
    assert.match(await page.textContent('#part-note'),
        /^2 chains of edges, with 1 sub-file beside it\./);
    // The reference s\arc.dat finds the dropped arc.dat, as s/arc.dat beside the part.
    const files = runNatively(['spanrel-curves arcs.dat 1 -o arcs-chain1.dat',
        'spanrel-curves arcs.dat 2 -o arcs-chain2.dat'],
        { 'arcs.dat': part, 's/arc.dat': arc });
    assert.deepEqual(shown.folder['arcs-chain1.dat'], files['arcs-chain1.dat']);
    assert.deepEqual(shown.folder['arcs-chain2.dat'], files['arcs-chain2.dat']);

    // The part again without its sub-file, over the surface on show: the
    // surface goes, Save with it, and the message stands over the view.
    await dropFiles(page, [['arcs.dat', part]]);
    await page.waitForFunction(() => !document.querySelector('#tool-message').hidden);
    assert.equal(await page.evaluate(() => window.spanrelPage.result), null);
    assert.equal(await page.isDisabled('#save'), true);
    assert.equal(await page.isDisabled('#part-save-part'), true);
    assert.equal(await page.evaluate(() => window.spanrelPage.view.content.children.length), 0);
    assert.equal(await page.inputValue('#part-commands'), '');
    const message = await page.evaluate(() =>
        document.querySelector('#tool-message pre').innerText);
    assert.match(message,
        /^spanrel-curves: arcs\.dat line 2: cannot find sub-file s\\arc\.dat; looked in:\n {2}\S/);
    assert.match(message, /choose the library folder/);
    assert.doesNotMatch(message, /LDRAWDIR/);
    assert.equal(await page.isVisible('#page-message'), false);
    // Where the eye is: over the view, in sight without scrolling.
    const box = await page.locator('#tool-message pre').boundingBox();
    const view = await page.locator('#view-panel').boundingBox();
    assert.ok(box.y >= view.y && box.y + box.height <= view.y + view.height &&
        box.y + box.height <= 900, JSON.stringify([box, view]));
    await page.screenshot({ path: path.join(outDir, 'part-unreadable.png') });
    assert.deepEqual(await accessibilityViolations(page), []);

    // A part with a single chain: drawn, listed, and no run.
    await page.click('#clear-files');
    await dropFiles(page,
        [['circle.dat', Buffer.from('1 16 0 0 0 20 0 0 0 1 0 0 0 20 4-4edge.dat\r\n')]]);
    await page.waitForFunction(() => document.querySelectorAll('#part-chains tr').length === 1);
    assert.equal(await page.textContent('#part-note'), '1 chain of edges; a surface needs two.');
    await page.waitForFunction(() => window.spanrelPage.view.curves.length === 1);
    assert.equal(await page.isVisible('#empty-view'), false);
    assert.equal(await page.isDisabled('#part-save-part'), true);
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

test('part mode: a library folder picked, its sub-files read where they lie', { timeout: 120000 }, async () => {
    const library = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-library-'));
    const top = path.join(library, 'mylib');
    const arc = Buffer.from('2 24 0 0 0 1 0 0\r\n2 24 1 0 0 2 0 1\r\n');
    const sub = Buffer.from('2 16 0 0 0 0 0 3\r\n');
    const libraryFiles = [['P/Arcx.DAT', arc], ['parts/s/ss.dat', sub],
        ['LDConfig.ldr', Buffer.from('0 x\r\n')]];
    for (const [name, bytes] of libraryFiles) {
        fs.mkdirSync(path.dirname(path.join(top, name)), { recursive: true });
        fs.writeFileSync(path.join(top, name), bytes);
    }
    const part = Buffer.from('0 Library\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 arcx.dat\r\n' +
        '1 4 0 5 0 1 0 0 0 1 0 0 0 1 S\\SS.DAT\r\n');
    const partFile = path.join(library, 'lib.dat');
    fs.writeFileSync(partFile, part);
    try {
        const page = await openPage();
        await page.setInputFiles('#open-library-folder', top);
        assert.equal(await page.textContent('#part-library'),
            'Library: mylib (2 files), as ldraw in the command lines');
        await page.setInputFiles('#open-part-files', partFile);
        await page.waitForFunction(() => document.querySelectorAll('#part-chains tr').length === 2);
        await pick(page, '1', '2');
        const shown = await shownRun(page,
            ['spanrel', 'lib-chain1.dat', 'lib-chain2.dat', 'surface.dat']);
        const lines = (await page.inputValue('#part-commands')).split('\n');
        assert.deepEqual(lines.slice(0, 2),
            ['spanrel-curves --library ldraw lib.dat 1 -o lib-chain1.dat',
                'spanrel-curves --library ldraw lib.dat 2 -o lib-chain2.dat']);
        const files = runNatively(lines.slice(0, 2),
            { 'lib.dat': part, 'ldraw/P/Arcx.DAT': arc, 'ldraw/parts/s/ss.dat': sub });
        assert.deepEqual(shown.folder['lib-chain1.dat'], files['lib-chain1.dat']);
        assert.deepEqual(shown.folder['lib-chain2.dat'], files['lib-chain2.dat']);
        assert.deepEqual(page.errors, []);
        await page.context().close();
    } finally {
        fs.rmSync(library, { recursive: true, force: true });
    }
});

test('part mode in spanrel.html opened from disk', { timeout: 120000 }, async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.route(/^https?:/, (route) => route.abort());
    await page.goto('file://' + pageFile);
    await page.waitForFunction(() => window.spanrelPage && window.spanrelPage.ready, null,
        { timeout: 60000 });
    await dropFiles(page, [['ringplate.dat', ringPlate]]);
    await page.waitForFunction(() => document.querySelectorAll('#part-chains tr').length === 7);
    // The ring between the two circles is the first suggestion; one click makes it.
    await page.waitForSelector('#part-pairs button');
    assert.equal(await page.textContent('#part-pairs button'), '2 and 3 (--align-to 2)');
    await page.click('#part-pairs button');
    const shown = await shownRun(page,
        ['spanrel', 'ringplate-chain2.dat', 'ringplate-chain3.dat', 'surface.dat']);
    assert.equal(shown.exitCode, 0);
    assert.equal(await page.isChecked('#part-align'), true);
    assert.equal(await page.locator('#part-chains tr').count(), 7);
    assert.deepEqual(page.errors, []);
    await context.close();
});

test('two line files dropped together are line files, as before', { timeout: 60000 }, async () => {
    const page = await openPage();
    const files = ['lower-arc.dat', 'upper-arc.dat']
        .map((name) => [name, fs.readFileSync(path.join(repo, 'examples', name))]);
    await dropFiles(page, files);
    await shownRun(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'surface.dat']);
    assert.equal(await page.isVisible('#part-panel'), false);
    await page.context().close();
});

test('part mode: Save as part lists the findings of the check first, each one shown in the view', { timeout: 120000 }, async () => {
    const page = await openPage();
    // The plate's first outline line with a colour the library does not
    // write (numbers are written again as the library writes them; a colour
    // is left as it stands).
    const part = Buffer.from(ringPlate.toString('latin1')
        .replace('2 24 -30 0 -30 30 0 -30', '2 24.0 -30 0 -30 30 0 -30'), 'latin1');
    await dropFiles(page, [['ringplate.dat', part]]);
    await page.waitForFunction(() => document.querySelectorAll('#part-chains tr').length === 7);
    await pick(page, '1', '2');
    await shownRun(page,
        ['spanrel', 'ringplate-chain1.dat', 'ringplate-chain2.dat', 'surface.dat']);
    await page.click('#part-save-part');
    await page.waitForSelector('#part-check:not([hidden])');
    assert.equal(await page.textContent('#part-check-name'), 'ringplate-part.dat');

    // The findings are those of spanrel-curves --check on the part the command line writes.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-check-'));
    let native;
    try {
        const made = runNatively(['spanrel-curves ringplate.dat 1 > ringplate-chain1.dat',
            'spanrel-curves ringplate.dat 2 > ringplate-chain2.dat',
            'spanrel ringplate-chain1.dat ringplate-chain2.dat surface.dat'],
        { 'ringplate.dat': part });
        for (const [name, bytes] of Object.entries(made)) {
            fs.writeFileSync(path.join(folder, name), bytes);
        }
        const written = spawnSync(nativeCurves,
            ['--part', 'surface.dat', 'ringplate.dat', '1', '2'], { cwd: folder, env: {} });
        assert.equal(written.status, 3, String(written.stderr));
        fs.writeFileSync(path.join(folder, 'ringplate-part.dat'), written.stdout);
        const checked = spawnSync(nativeCurves, ['--check', 'ringplate-part.dat'],
            { cwd: folder, env: {} });
        assert.equal(checked.status, 3);
        native = {
            part: written.stdout, findings: String(checked.stdout).split('\n').slice(0, -2),
        };
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
    const listed = await page.$$eval('#part-check-findings li',
        (items) => items.map((item) => item.textContent));
    assert.deepEqual(listed,
        native.findings.map((line) => line.replace(/^ringplate-part\.dat:(\d+): /, 'line $1: ')));
    const wrong = native.part.toString('latin1').split('\r\n')
        .indexOf('2 24.0 -30 0 -30 30 0 -30') + 1;
    assert.ok(wrong > 0);
    assert.ok(listed.includes(`line ${wrong}: error: not a colour number: 24.0`));
    assert.match(await page.textContent('#part-check-summary'),
        /^spanrel-curves --check ringplate-part\.dat: [1-9]\d* errors?, \d+ warnings?\./);
    assert.match(await page.textContent('#part-check-save'), /^Save with [1-9]\d* errors?$/);
    assert.deepEqual(await accessibilityViolations(page), []);

    // A finding on a drawing line marks its place in the view: the middle of the edge.
    const before = await page.evaluate(() => window.spanrelPage.view.controls.target.toArray());
    const finding = `line ${wrong}: error: not a colour number: 24.0`;
    await page.click(`#part-check-findings li button:text-is('${finding}')`);
    const marked = await page.evaluate(() => {
        const { view } = window.spanrelPage;
        return {
            placed: view.placed, target: view.controls.target.toArray(),
            marker: view.marker !== null,
        };
    });
    assert.deepEqual(marked.placed, [0, 0, -30]);
    assert.equal(marked.marker, true);
    assert.notDeepEqual(marked.target, before);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(outDir, 'part-check.png') });
    await page.locator('#part-save')
        .screenshot({ path: path.join(outDir, 'part-check-panel.png') });

    // Cancel saves nothing; Save saves the part as the command line writes it.
    let downloads = 0;
    page.on('download', () => { downloads++; });
    await page.click('#part-check-cancel');
    assert.equal(await page.isVisible('#part-check'), false);
    assert.equal(await page.evaluate(() => window.spanrelPage.view.marker), null);
    const saved = await savedDownload(page, () => page.click('#part-save-part'));
    assert.equal(downloads, 1);
    assert.equal(saved.name, 'ringplate-part.dat');
    assert.deepEqual(saved.bytes, native.part);
    assert.match(await page.textContent('#part-save-note'),
        /^Saved ringplate-part\.dat; the check: [1-9]\d* errors?, \d+ warnings?\./);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});
