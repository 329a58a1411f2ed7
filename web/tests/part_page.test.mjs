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
import { accessibilityViolations, browserArgs, findOnPath, outDir, pageFile, repo, serveSite, site } from './harness.mjs';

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
    browser = await chromium.launch({ executablePath: findOnPath('chromium'), headless: true, args: browserArgs });
});

after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
});

async function openPage() {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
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
            transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
        }
        document.querySelector('#drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, files.map(([name, bytes]) => [name, Buffer.from(bytes).toString('base64')]));
    await page.waitForFunction((taken) => window.spanrelPage.filesTaken > taken, before, { timeout: 30000 });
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
        folder: Object.fromEntries(Object.entries(shown.folder).map(([name, text]) => [name, bytes(text)])),
    };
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
        return Object.fromEntries(fs.readdirSync(folder).filter((name) => fs.statSync(path.join(folder, name)).isFile())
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
    await page.waitForFunction(() => document.querySelectorAll('#part-chains tr').length === 3);
    assert.equal(await page.isVisible('#part-panel'), true);
    assert.deepEqual(await page.$$eval('#part-chains tr', (rows) => rows.map((row) => row.cells[1].textContent)), [
        '4 lines, closed, colour 24, length 240',
        '16 lines, closed, colour 24, length 124.859',
        '16 lines, closed, colour 24, length 62.4295',
    ]);
    // The first two chains to begin with; chain 3 as line 1 from the list,
    // keyboard reachable, and -s.
    await shownRun(page, ['spanrel', 'ringplate-chain1.dat', 'ringplate-chain2.dat', 'surface.dat']);
    await page.check('#option-s');
    await page.focus('input[aria-label="Chain 3 as line 1"]');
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
        assert.deepEqual(Object.keys(shown.folder).sort(), ['ringplate-chain2.dat', 'ringplate-chain3.dat']);
    });

    await t.test('the same ring as the two circles typed as edge lines', () => {
        const typed = runNatively(['spanrel -s typed2.dat typed1.dat t.dat'], Object.fromEntries(['typed1.dat', 'typed2.dat']
            .map((name) => [name, fs.readFileSync(path.join(repo, 'tests/e2e_curves/surface_ring', name))])));
        const body = (bytes) => bytes.toString('latin1').split('\r\n').slice(4).join('\r\n');
        assert.equal(body(shown.surface), body(typed['t.dat']));
        assert.match(body(shown.surface), /^4 16 /);
    });

    await t.test('a chain under the pointer is highlighted and a click makes it a line', async () => {
        // Chain 1, the plate's outline, is drawn grey; find a pixel on it.
        const spot = await page.evaluate(() => {
            const { view, partMode } = window.spanrelPage;
            const index = partMode.curveChains.indexOf(1);
            const rect = view.renderer.domElement.getBoundingClientRect();
            for (let y = rect.top + 4; y < rect.bottom - 4; y += 3) {
                for (let x = rect.left + 4; x < rect.right - 4; x += 3) {
                    if (view.curveAt(x, y) === index) return { x, y, index };
                }
            }
            return null;
        });
        assert.ok(spot, 'chain 1 is drawn in the view');
        await page.mouse.move(spot.x, spot.y);
        await page.waitForFunction((index) => window.spanrelPage.view.hovered === index, spot.index);
        assert.match(await page.getAttribute('#view canvas', 'title'), /^Chain 1 \(click to make it line 1\)/);
        await page.mouse.down();
        await page.mouse.up();
        await shownRun(page, ['spanrel', '-s', 'ringplate-chain1.dat', 'ringplate-chain2.dat', 'surface.dat']);
        assert.equal(await page.isChecked('input[aria-label="Chain 1 as line 1"]'), true);
        // The keyboard's way to the same: a focused choice highlights its chain.
        await page.focus('input[aria-label="Chain 3 as line 1"]');
        const index3 = await page.evaluate(() => window.spanrelPage.partMode.curveChains.indexOf(3));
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
        for (let tries = 0; downloads.length < 2 && tries < 50; ++tries) await page.waitForTimeout(100);
        const saved = {};
        for (const download of downloads) saved[download.suggestedFilename()] = fs.readFileSync(await download.path());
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
        assert.equal(lines[3], "spanrel-curves --part surface.dat --flip --title 'Plate 4 x 4 with Ring' --name 99999.dat " +
            "--author 'A. Maker [amaker]' ringplate.dat 3 2 -o 99999.dat");
        const files = runNatively(lines, { 'ringplate.dat': ringPlate });
        assert.deepEqual(flipped.bytes, files['99999.dat']);
        assert.deepEqual(plain.bytes, runNatively(lines.slice(0, 3).concat(
            'spanrel-curves --part surface.dat ringplate.dat 3 2 -o ringplate-part.dat'), { 'ringplate.dat': ringPlate })['ringplate-part.dat']);

        const text = flipped.bytes.toString('latin1');
        assert.deepEqual(invalidLdrawLines(text), []);
        assert.deepEqual(text.split('\r\n').slice(0, 5), ['0 Plate 4 x 4 with Ring', '0 Name: 99999.dat',
            '0 Author: A. Maker [amaker]', '0 !LDRAW_ORG Unofficial_Part', '0 !LICENSE Licensed under CC BY 4.0 : see CAreadme.txt']);
        assert.ok(text.includes('\r\n0 BFC CERTIFY CCW\r\n'));
        assert.ok(text.endsWith('\r\n0\r\n'));
        // The source's own lines for both circles: the references, kept as references.
        assert.ok(text.includes('\r\n1 16 0 0 0 20 0 0 0 1 0 0 0 20 4-4edge.dat\r\n'));
        assert.ok(text.includes('\r\n1 16 0 0 0 10 0 0 0 1 0 0 0 10 4-4EDGE.DAT\r\n'));
        // Every facet and conditional line of the surface, the facets' corners reversed.
        const surface = shown.surface.toString('latin1').split('\r\n');
        const ofType = (all, types) => all.filter((line) => types.includes(line.split(' ')[0]));
        const partLines = text.split('\r\n');
        assert.deepEqual(ofType(partLines, ['3', '4']), ofType(surface, ['3', '4']).map(reversedFacet));
        assert.deepEqual(ofType(partLines, ['5']), ofType(surface, ['5']));
        assert.equal(ofType(partLines, ['4']).length, 16);
        assert.deepEqual(ofType(plain.bytes.toString('latin1').split('\r\n'), ['3', '4', '5']),
            ofType(surface, ['3', '4', '5']));
    });

    await t.test('the view shows the front side chosen; a screenshot of part mode', async () => {
        const turned = await page.evaluate(() => {
            const { view, result } = window.spanrelPage;
            const mesh = view.content.children.find((object) => object.isMesh);
            return [mesh.geometry.index.array[1], mesh.geometry.index.array[2], result.geometry.triangles[1], result.geometry.triangles[2]];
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
    await shownRun(page, ['spanrel', 'panel-inverted-chain1.dat', 'panel-inverted-chain2.dat', 'surface.dat']);
    // The tool's choice and its reason, before saving; the view shows the
    // strip turned over as the part will hold it.
    await page.waitForFunction(() => /corners reversed/.test(document.querySelector('#part-facing').textContent));
    assert.match(await page.textContent('#part-facing'),
        /^surface\.dat faces as the part's facets beside it \(2 of 2 shared edges\): corners reversed\njoins: 1 smooth/);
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
    assert.equal(lines[3], 'spanrel-curves --part surface.dat panel-inverted.dat 1 2 -o panel-inverted-part.dat');
    const files = runNatively(lines, { 'panel-inverted.dat': part, 'faces.dat': faces });
    assert.deepEqual(saved.bytes, files['panel-inverted-part.dat']);
    assert.ok(saved.bytes.toString('latin1').includes('\r\n0 // Surface: surface.dat, corners reversed\r\n'));
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

test('part mode: Add another strip keeps the strip and picks the next pair; one part holds both', { timeout: 120000 }, async () => {
    const page = await openPage();
    const tower = caseFile('part_two_strips', 'tower.dat');
    await dropFiles(page, [['tower.dat', tower]]);
    await shownRun(page, ['spanrel', 'tower-chain1.dat', 'tower-chain2.dat', 'surface.dat']);
    await page.waitForFunction(() => !document.querySelector('#part-add-strip').disabled);
    await page.click('#part-add-strip');
    // The next pair shares the curve that was line 2.
    const shown = await shownRun(page, ['spanrel', 'tower-chain2.dat', 'tower-chain3.dat', 'surface.dat']);
    assert.equal(await page.isChecked('input[aria-label="Chain 2 as line 1"]'), true);
    assert.equal(await page.isChecked('input[aria-label="Chain 3 as line 2"]'), true);
    assert.equal(await page.textContent('#part-strips'),
        'Strips kept for the part: chains 1 and 2; the one on show is strip 2.');
    await page.waitForFunction(() => /joins: 4 smooth/.test(document.querySelector('#part-facing').textContent));
    assert.match(await page.textContent('#part-facing'), /surface\.dat faces as the strips beside it \(4 of 4 shared edges\)/);
    // Both strips drawn, and the shared curve's smooth joins as conditional lines.
    const drawn = await page.evaluate(() => {
        const { view, result } = window.spanrelPage;
        const mesh = view.content.children.find((object) => object.isMesh);
        return { triangles: mesh.geometry.index.count / 3, own: result.geometry.triangles.length / 3,
            conditionals: view.stats.conditionalsDrawn, ownConditionals: result.geometry.conditionals.length / 12 };
    });
    assert.equal(drawn.triangles, 2 * drawn.own);
    assert.equal(drawn.conditionals, drawn.ownConditionals + 4);
    await page.locator('#part-save').scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(outDir, 'part-strips.png'), fullPage: true });

    await page.fill('#part-field-name', '99997.dat');
    const saved = await savedDownload(page, () => page.click('#part-save-part'));
    assert.equal(saved.name, '99997.dat');
    const lines = (await page.inputValue('#part-commands')).split('\n');
    assert.equal(lines[3], 'spanrel-curves --part tower-strip1.dat --part surface.dat --name 99997.dat tower.dat 1 2 3 -o 99997.dat');
    // The kept strip is the first pair's surface, as the command lines make it.
    const first = runNatively(['spanrel-curves tower.dat 1 > tower-chain1.dat', 'spanrel-curves tower.dat 2 > tower-chain2.dat',
        'spanrel tower-chain1.dat tower-chain2.dat tower-strip1.dat'], { 'tower.dat': tower });
    const files = runNatively(lines.slice(0, 3).concat(lines[3]), { 'tower.dat': tower, 'tower-strip1.dat': first['tower-strip1.dat'] });
    assert.deepEqual(shown.surface, files['surface.dat']);
    assert.deepEqual(saved.bytes, files['99997.dat']);
    const text = saved.bytes.toString('latin1');
    assert.deepEqual(invalidLdrawLines(text), []);
    for (const section of ['0 // Surface: tower-strip1.dat', '0 // Surface: surface.dat', '0 // Smooth joins']) {
        assert.ok(text.includes(`\r\n${section}\r\n`), section);
    }
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

test('part mode: sub-files dropped with the part, and a missing one named', { timeout: 120000 }, async () => {
    const page = await openPage();
    const part = Buffer.from('0 Arcs\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\arc.dat\r\n2 4 0 5 0 0 5 3\r\n');
    const arc = Buffer.from('2 24 0 0 0 1 0 0\r\n2 24 1 0 0 2 0 1\r\n');
    await dropFiles(page, [['arcs.dat', part], ['arc.dat', arc]]);
    const shown = await shownRun(page, ['spanrel', 'arcs-chain1.dat', 'arcs-chain2.dat', 'surface.dat']);
    assert.match(await page.textContent('#part-note'), /^2 chains of edges, with 1 sub-file beside it\./);
    // The reference s\arc.dat finds the dropped arc.dat, as s/arc.dat beside the part.
    const files = runNatively(['spanrel-curves arcs.dat 1 -o arcs-chain1.dat', 'spanrel-curves arcs.dat 2 -o arcs-chain2.dat'],
        { 'arcs.dat': part, 's/arc.dat': arc });
    assert.deepEqual(shown.folder['arcs-chain1.dat'], files['arcs-chain1.dat']);
    assert.deepEqual(shown.folder['arcs-chain2.dat'], files['arcs-chain2.dat']);

    await page.click('#clear-files');
    assert.equal(await page.isVisible('#part-panel'), false);
    await dropFiles(page, [['arcs.dat', part]]);
    await page.waitForFunction(() => !document.querySelector('#page-message').hidden);
    assert.match(await page.textContent('#page-message'), /^spanrel-curves: arcs\.dat line 2: cannot find sub-file s\\arc\.dat; looked in:/);
    assert.deepEqual(await accessibilityViolations(page), []);

    // A part with a single chain: drawn, listed, and no run.
    await page.click('#clear-files');
    await dropFiles(page, [['circle.dat', Buffer.from('1 16 0 0 0 20 0 0 0 1 0 0 0 20 4-4edge.dat\r\n')]]);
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
    for (const [name, bytes] of [['P/Arcx.DAT', arc], ['parts/s/ss.dat', sub], ['LDConfig.ldr', Buffer.from('0 x\r\n')]]) {
        fs.mkdirSync(path.dirname(path.join(top, name)), { recursive: true });
        fs.writeFileSync(path.join(top, name), bytes);
    }
    const part = Buffer.from('0 Library\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 arcx.dat\r\n1 4 0 5 0 1 0 0 0 1 0 0 0 1 S\\SS.DAT\r\n');
    const partFile = path.join(library, 'lib.dat');
    fs.writeFileSync(partFile, part);
    try {
        const page = await openPage();
        await page.setInputFiles('#open-library-folder', top);
        assert.equal(await page.textContent('#part-library'), 'Library: mylib (2 files), as ldraw in the command lines');
        await page.setInputFiles('#open-part-files', partFile);
        const shown = await shownRun(page, ['spanrel', 'lib-chain1.dat', 'lib-chain2.dat', 'surface.dat']);
        const lines = (await page.inputValue('#part-commands')).split('\n');
        assert.deepEqual(lines.slice(0, 2), ['spanrel-curves --library ldraw lib.dat 1 -o lib-chain1.dat',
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
    await page.waitForFunction(() => window.spanrelPage && window.spanrelPage.ready, null, { timeout: 60000 });
    await dropFiles(page, [['ringplate.dat', ringPlate]]);
    const shown = await shownRun(page, ['spanrel', 'ringplate-chain1.dat', 'ringplate-chain2.dat', 'surface.dat']);
    assert.equal(shown.exitCode, 0);
    assert.equal(await page.locator('#part-chains tr').count(), 3);
    assert.deepEqual(page.errors, []);
    await context.close();
});

test('two line files dropped together are line files, as before', { timeout: 60000 }, async () => {
    const page = await openPage();
    const files = ['lower-arc.dat', 'upper-arc.dat'].map((name) => [name, fs.readFileSync(path.join(repo, 'examples', name))]);
    await dropFiles(page, files);
    await shownRun(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'surface.dat']);
    assert.equal(await page.isVisible('#part-panel'), false);
    await page.context().close();
});

test('part mode: Save as part lists the findings of the check first, each one shown in the view', { timeout: 120000 }, async () => {
    const page = await openPage();
    // The plate's first outline line with a number the library does not write.
    const part = Buffer.from(ringPlate.toString('latin1').replace('2 24 -30 0 -30 30 0 -30', '2 24 -30 0 -30 30.0 0 -30'), 'latin1');
    await dropFiles(page, [['ringplate.dat', part]]);
    await shownRun(page, ['spanrel', 'ringplate-chain1.dat', 'ringplate-chain2.dat', 'surface.dat']);
    await page.click('#part-save-part');
    await page.waitForSelector('#part-check:not([hidden])');
    assert.equal(await page.textContent('#part-check-name'), 'ringplate-part.dat');

    // The findings are those of spanrel-curves --check on the part the command line writes.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'spanrel-check-'));
    let native;
    try {
        for (const [name, bytes] of Object.entries(runNatively(['spanrel-curves ringplate.dat 1 > ringplate-chain1.dat',
            'spanrel-curves ringplate.dat 2 > ringplate-chain2.dat', 'spanrel ringplate-chain1.dat ringplate-chain2.dat surface.dat'],
        { 'ringplate.dat': part }))) fs.writeFileSync(path.join(folder, name), bytes);
        const written = spawnSync(nativeCurves, ['--part', 'surface.dat', 'ringplate.dat', '1', '2'], { cwd: folder, env: {} });
        assert.equal(written.status, 3, String(written.stderr));
        fs.writeFileSync(path.join(folder, 'ringplate-part.dat'), written.stdout);
        const checked = spawnSync(nativeCurves, ['--check', 'ringplate-part.dat'], { cwd: folder, env: {} });
        assert.equal(checked.status, 3);
        native = { part: written.stdout, findings: String(checked.stdout).split('\n').slice(0, -2) };
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
    const listed = await page.$$eval('#part-check-findings li', (items) => items.map((item) => item.textContent));
    assert.deepEqual(listed, native.findings.map((line) => line.replace(/^ringplate-part\.dat:(\d+): /, 'line $1: ')));
    const wrong = native.part.toString('latin1').split('\r\n').indexOf('2 24 -30 0 -30 30.0 0 -30') + 1;
    assert.ok(wrong > 0);
    assert.ok(listed.includes(`line ${wrong}: error: a fraction ending in zeros: field 6 "30.0"`));
    assert.match(await page.textContent('#part-check-summary'), /^spanrel-curves --check ringplate-part\.dat: [1-9]\d* errors?, \d+ warnings?\./);
    assert.match(await page.textContent('#part-check-save'), /^Save with [1-9]\d* errors?$/);
    assert.deepEqual(await accessibilityViolations(page), []);

    // A finding on a drawing line marks its place in the view: the middle of the edge.
    const before = await page.evaluate(() => window.spanrelPage.view.controls.target.toArray());
    await page.click(`#part-check-findings li button:text-is('line ${wrong}: error: a fraction ending in zeros: field 6 "30.0"')`);
    const marked = await page.evaluate(() => {
        const { view } = window.spanrelPage;
        return { placed: view.placed, target: view.controls.target.toArray(), marker: view.marker !== null };
    });
    assert.deepEqual(marked.placed, [0, 0, -30]);
    assert.equal(marked.marker, true);
    assert.notDeepEqual(marked.target, before);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(outDir, 'part-check.png') });
    await page.locator('#part-save').screenshot({ path: path.join(outDir, 'part-check-panel.png') });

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
    assert.match(await page.textContent('#part-save-note'), /^Saved ringplate-part\.dat; the check: [1-9]\d* errors?, \d+ warnings?\./);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});
