// Browser tests of the page, in headless Chromium: every end-to-end row that
// runs the tool on files gives through the page the transcript, exit code and
// files the tables expect; the example renders and -r changes the picture;
// failures show the tool's message; every fault an author met is mended;
// axe-core finds nothing; the one-file page works from disk. The page's speed
// is measured by bench/page_speed.mjs, not here. Environment: see harness.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { splitCommandLine } from '../command_words.js';
import { turnedText } from '../explorer.js';
import {
    accessibilityViolations, browserArgs, canvasPixels, caseFiles, context, e2eDir, findOnPath,
    frameShown, giveFiles, largeCase, loadExample, measured, openPage, origin, outDir, pageFile,
    pictureDifference, repo,
    resultFor, runCommand, startBrowser, stopBrowser,
} from './harness.mjs';

before(startBrowser);
after(stopBrowser);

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
            rows.push({
                table, name, exitCode: Number(exitCode), args, comment: comment ? comment[1] : '',
            });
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
            if (/\.(expected|absent)$/.test(file) || file === 'links' ||
                !fs.statSync(full).isFile()) continue;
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
                // The page keeps no standard error: the causes the tool adds
                // there are for consoles and scripts.
                if (file.endsWith('.expected') && file !== 'stdout.expected' &&
                    file !== 'stderr.expected') {
                    assert.ok(result.files[target], `file ${target} missing`);
                    const want = fs.readFileSync(path.join(caseDir, file));
                    assert.equal(showBytes(result.files[target]), showBytes(want),
                        `file ${target}`);
                } else if (file.endsWith('.absent')) {
                    assert.equal(result.files[target], undefined, `file ${target} exists`);
                }
            }
            // The console is read with the tool's own texts: a run that made
            // its surface shows no failure, and a failed run shows its message.
            const errors = await page.locator('#console .error').count();
            if (row.exitCode === 0) assert.equal(errors, 0, 'console lines marked as failures');
            else assert.ok(errors > 0, 'no console line marked as the failure');
            if (row.exitCode === 0) {
                // Save hands over the very bytes the run wrote.
                const surfaceName = args[args.length - 1];
                const [download] =
                    await Promise.all([page.waitForEvent('download'), page.click('#save')]);
                const saved = fs.readFileSync(await download.path());
                assert.equal(download.suggestedFilename(), path.basename(surfaceName));
                assert.ok(Buffer.from(result.surface).equals(saved),
                    'saved bytes differ from the run');
                assert.ok(Buffer.from(result.files[surfaceName] || result.surface).equals(saved));
            } else {
                assert.ok(await page.isDisabled('#save'), 'Save must be off without a surface');
            }
        });
    }
    assert.deepEqual(page.errors, []);
    await page.close();
});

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
    assert.ok(counts.line1 > 20 && counts.line2 > 20,
        `input line pixels ${JSON.stringify(counts)}`);
    assert.ok(counts.background / counts.total > 0.3, `background ${JSON.stringify(counts)}`);
    assert.equal(counts.border, 0, `surface cut at the border ${JSON.stringify(counts)}`);

    const reversed = await resultFor(page,
        ['spanrel', '-r', 'lower-arc.dat', 'upper-arc.dat', 'example.dat'],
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
    await resultFor(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'example.dat'],
        () => page.uncheck('#option-r'));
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
            assert.ok(counts.line1 > 400 && counts.line2 > 400,
                `curve pixels ${JSON.stringify(counts)}`);
            assert.equal(counts.border, 0, `surface cut at the border ${JSON.stringify(counts)}`);
            const grid = await page.evaluate(() =>
                window.spanrelPage.view.grid && window.spanrelPage.view.grid.userData.step);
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
        assert.ok(counts.line1 > 400 && counts.line2 > 400,
            `curve pixels ${JSON.stringify(counts)}`);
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
            args: ['garbage.dat', 'upper-arc.dat', 's.dat'], exitCode: 3,
            message: /No edge lines in Line file 1/ },
        { name: 'empty file', files: [{ name: 'empty.dat', bytes: Buffer.alloc(0) }, examples[1]],
            args: ['upper-arc.dat', 'empty.dat', 's.dat'], exitCode: 3,
            message: /No edge lines in Line file 2/ },
        { name: 'length 0', files: examples,
            args: ['-l', '0', 'lower-arc.dat', 'upper-arc.dat', 's.dat'],
            exitCode: 3, message: /^Length \(-l 0\) must be > 0$/ },
        { name: 'length 1e-300', files: examples,
            args: ['-l', '1e-300', 'lower-arc.dat', 'upper-arc.dat', 's.dat'],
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
            assert.ok(await page.locator('#console .error').count() > 0,
                'the failure is highlighted');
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
        const drop = new DragEvent('drop',
            { dataTransfer: transfer, bubbles: true, cancelable: true });
        document.querySelector(where).dispatchEvent(drop);
    }, { selector, files });
    await page.waitForFunction((taken) => window.spanrelPage.filesTaken > taken, before);
}

const exampleText = (name) => fs.readFileSync(path.join(repo, 'examples', name), 'latin1');

test('keyboard users open files, and orbit and zoom the view', { timeout: 300000 }, async () => {
    // A browser of its own, and a fresh page for each file chooser: a
    // persistent context that has had other pages, or a page whose chooser
    // was just closed, may open none.
    const browser = await chromium.launch({
        executablePath: findOnPath('chromium'), headless: true, args: browserArgs,
    });
    try {
        const own = await browser.newContext({ viewport: { width: 1280, height: 800 } });
        const first = await openPage(origin + '/', own);
        // Tab reaches "Open files…" and the drop box.
        const reached = [];
        await first.focus('body');
        for (let i = 0; i < 12; ++i) {
            await first.keyboard.press('Tab');
            reached.push(await first.evaluate(() =>
                document.activeElement.id || document.activeElement.tagName));
        }
        assert.ok(reached.includes('open-button'), `Tab order: ${reached.join(' ')}`);
        assert.ok(reached.includes('drop-zone'), `Tab order: ${reached.join(' ')}`);
        await first.close();
        // Enter on either opens the file chooser, whose files the page takes.
        for (const id of ['open-button', 'drop-zone']) {
            const page = await openPage(origin + '/', own);
            // The browser hands file choosers to the test once a listener is
            // there: set one up, and let it reach the browser, before Enter.
            const choosers = [];
            page.on('filechooser', (chooser) => choosers.push(chooser));
            await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
            await page.focus(`#${id}`);
            await page.keyboard.press('Enter');
            for (let wait = 0; choosers.length === 0 && wait < 100; ++wait) {
                await page.waitForTimeout(100);
            }
            assert.equal(choosers.length, 1, `Enter on #${id} opens one file chooser`);
            const [chooser] = choosers;
            assert.ok(chooser.isMultiple(), 'several files at once');
            const before = await page.evaluate(() => window.spanrelPage.filesTaken);
            await chooser.setFiles(['lower-arc.dat', 'upper-arc.dat']
                .map((name) => path.join(repo, 'examples', name)));
            await page.waitForFunction((taken) => window.spanrelPage.filesTaken > taken, before);
            await page.waitForFunction(() =>
                window.spanrelPage.result && window.spanrelPage.result.exitCode === 0);
            await frameShown(page);
            if (id === 'drop-zone') {
                // Keys on the focused view turn it, zoom it and reset it.
                const framed = await canvasPixels(page);
                await page.focus('#view canvas');
                await page.keyboard.press('ArrowLeft');
                await page.keyboard.press('ArrowLeft');
                const turned = await canvasPixels(page);
                assert.ok(pictureDifference(framed, turned) > 0.05, 'arrow keys turn the view');
                await page.keyboard.press('0');
                assert.ok(pictureDifference(framed, await canvasPixels(page)) < 0.01,
                    '0 resets the view');
                await page.keyboard.press('+');
                await page.keyboard.press('+');
                const zoomed = await canvasPixels(page);
                assert.ok(zoomed.counts.background < framed.counts.background, '+ zooms in');
            }
            assert.deepEqual(page.errors, []);
            await page.close();
        }
    } finally {
        await browser.close();
    }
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
            selectRight: box('line-file1').right, viewTop: box('view').top,
            viewRight: box('view').right,
        };
    });
    assert.ok(layout.scrollWidth <= 390, `page ${layout.scrollWidth} px wide`);
    assert.ok(layout.copyRight <= 390 && layout.selectRight <= 390 && layout.viewRight <= 390,
        JSON.stringify(layout));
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
        await giveFiles(page,
            [{ name: 'wing-le.dat', bytes: Buffer.from(exampleText('lower-arc.dat'), 'latin1') }]);
        assert.equal(await page.evaluate(() => window.spanrelPage.lastRequestId), before,
            'a run was started');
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
        await dropFiles(page, '#drop-zone',
            [['huge.dat', 33 * 1024 * 1024], ['wing-te.dat', exampleText('upper-arc.dat')]]);
        assert.match(await page.textContent('#page-message'), /huge\.dat is larger than 32 MiB/);
        assert.equal(await page.evaluate(() => window.spanrelPage.lastRequestId), before,
            'a run was started');
        assert.match(await page.textContent('#status'), /huge\.dat, is not loaded/);
        assert.equal(await page.isDisabled('#save'), true);
        assert.equal(await page.evaluate(() => window.spanrelPage.view.stats.triangles), 0);
    });
    await t.test('files dropped on the view are taken', async () => {
        await page.click('#clear-files');
        await dropFiles(page, '#view canvas',
            [['a.dat', exampleText('lower-arc.dat')], ['b.dat', exampleText('upper-arc.dat')]]);
        await page.waitForFunction(() =>
            window.spanrelPage.result && window.spanrelPage.result.exitCode === 0);
        assert.equal(await page.inputValue('#line-file1'), 'a.dat');
    });
    await t.test('Swap exchanges the line files with one run', async () => {
        await frameShown(page);
        const runs = await page.evaluate(() => window.spanrelPage.timings.runs.length);
        const [name, first, second, surface] =
            await page.evaluate(() => window.spanrelPage.result.args);
        assert.deepEqual([first, second], ['a.dat', 'b.dat']);
        const result = await resultFor(page, [name, second, first, surface],
            () => page.click('#swap-files'));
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
        const long = ['-s', '-b', '12.5', '-l', '3', 'b.dat', 'a.dat',
            'a surface with a long name of many words.dat'];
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
    await resultFor(page, ['spanrel', '-s', 'ring-inner.dat', 'ring-outer.dat', 'surface.dat'],
        () => page.check('#option-s'));
    await frameShown(page);
    assert.deepEqual(await camera(), framed, 'an option change keeps the camera');
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('typing a command line sets the controls, and the controls write it', { timeout: 600000 }, async () => {
    const page = await openPage();
    await loadExample(page);
    const result = await resultFor(page,
        ['spanrel', '-s', '-b', '-40', '-l', '12.5', 'upper-arc.dat', 'lower-arc.dat',
            'my surface.dat'],
        () => page.fill('#command-line',
            'spanrel -s -b -40 -l 12.5 upper-arc.dat lower-arc.dat "my surface.dat"'));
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
    assert.equal(await page.inputValue('#command-line'),
        "spanrel -r -l 12.5 upper-arc.dat lower-arc.dat 'my surface.dat'");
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
    await page.waitForFunction(() =>
        window.spanrelPage.running && window.spanrelPage.running.args.length === 6);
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
    assert.match(await page.textContent('#page-message'),
        /too large to draw here; Save still gives the whole file/);
    assert.equal(await page.isDisabled('#save'), false);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('a 25 MB surface is drawn as one indexed mesh and saved', { timeout: 300000 }, async () => {
    const page = await openPage();
    // Helix turns of 2000 lines split finely: about 140 000 triangles.
    await giveFiles(page, largeCase(2000, 25));
    const large = await runCommand(page, ['-l', '0.72', 'big1.dat', 'big2.dat', 'big.dat'], true);
    assert.equal(large.exitCode, 0);
    assert.ok(large.surfaceSize > 20e6, `surface of ${large.surfaceSize} bytes`);
    await frameShown(page);
    const drawn = await page.evaluate(() => {
        const { view } = window.spanrelPage;
        const meshes = view.content.children.filter((object) => object.isMesh);
        return {
            meshes: meshes.length, indexed: meshes.every((mesh) => mesh.geometry.index !== null),
            corners: meshes[0].geometry.getAttribute('position').count,
            triangles: view.stats.triangles,
            outlined: view.edges.visible, conditionals: view.stats.conditionalsDrawn,
        };
    });
    assert.equal(drawn.meshes, 1, 'one mesh for both sides');
    // Each corner once: a strip of n triangles has n + 2 corners, not 3n.
    assert.ok(drawn.indexed && drawn.corners < 1.5 * drawn.triangles, JSON.stringify(drawn));
    assert.equal(drawn.outlined, false, 'no facet outlines on a surface this fine');
    assert.equal(await page.isDisabled('#show-edges'), true);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(fs.statSync(await download.path()).size, large.surfaceSize);
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.close();
});

// ---- hints and the explorer ---------------------------------------------------

/// The hints on show, by id.
function shownHints(page) {
    return page.evaluate(() =>
        [...document.querySelectorAll('#hints li')].map((item) => item.dataset.hint));
}

test('hints say in plain words what to try, and their buttons apply it', { timeout: 300000 }, async (t) => {
    const page = await openPage();
    await t.test('a strip that folds over itself: try -r', async () => {
        await giveFiles(page,
            caseFiles('example_mudguard_unreversed', 'guard-front.dat', 'guard-back.dat'));
        await runCommand(page, ['guard-front.dat', 'guard-back.dat', 'guard.dat']);
        assert.ok((await shownHints(page)).includes('folds'), `hints ${await shownHints(page)}`);
        await resultFor(page, ['spanrel', '-r', 'guard-front.dat', 'guard-back.dat', 'guard.dat'],
            () => page.click('#hints li[data-hint="folds"] button'));
        assert.ok(!(await shownHints(page)).includes('folds'), 'the -r surface does not fold');
    });
    await t.test('a ring whose default sweep drifts: try -s', async () => {
        await giveFiles(page,
            caseFiles('example_ring_default', 'ring-inner.dat', 'ring-outer.dat'));
        await runCommand(page, ['ring-inner.dat', 'ring-outer.dat', 'ring.dat']);
        assert.ok((await shownHints(page)).includes('thin'), `hints ${await shownHints(page)}`);
        await resultFor(page, ['spanrel', '-s', 'ring-inner.dat', 'ring-outer.dat', 'ring.dat'],
            () => page.click('#hints li[data-hint="thin"] button'));
        assert.ok(!(await shownHints(page)).includes('thin'), 'the -s surface has no fans');
    });
    await t.test('two loops started far apart: turn loop 2', async () => {
        const outer = fs.readFileSync(
            path.join(e2eDir, 'example_ring_default', 'ring-outer.dat'), 'latin1');
        await giveFiles(page, [...caseFiles('example_ring_default', 'ring-inner.dat'),
            { name: 'ring-apart.dat', bytes: Buffer.from(turnedText(outer, 24), 'latin1') }]);
        await runCommand(page, ['-s', 'ring-inner.dat', 'ring-apart.dat', 'ring.dat']);
        assert.ok((await shownHints(page)).includes('loops-apart'),
            `hints ${await shownHints(page)}`);
        await page.click('#hints li[data-hint="loops-apart"] button');
        await page.waitForFunction(() =>
            /turned/.test(document.getElementById('line-file2').value), null, { timeout: 120000 });
        await page.waitForFunction(() => window.spanrelPage.result &&
            /turned/.test(window.spanrelPage.result.args.at(-2)));
        assert.ok(!(await shownHints(page)).includes('loops-apart'),
            `hints ${await shownHints(page)}`);
        assert.equal(await page.evaluate(() => window.spanrelPage.result.exitCode), 0);
    });
    await t.test('-b without -s has no effect: add -s', async () => {
        await giveFiles(page,
            caseFiles('example_ring_default', 'ring-inner.dat', 'ring-outer.dat'));
        const result = await runCommand(page,
            ['-b', '30', 'ring-inner.dat', 'ring-outer.dat', 's.dat']);
        assert.equal(result.exitCode, 0);
        assert.ok((await shownHints(page)).includes('bias-without-s'),
            `hints ${await shownHints(page)}`);
        await resultFor(page,
            ['spanrel', '-s', '-b', '30', 'ring-inner.dat', 'ring-outer.dat', 's.dat'],
            () => page.click('#hints li[data-hint="bias-without-s"] button'));
    });
    await t.test('-l: pieces per curve', async () => {
        await runCommand(page, ['-l', '1', 'ring-inner.dat', 'ring-outer.dat', 's.dat']);
        const plain = await page.textContent('#hints li[data-hint="length"]');
        assert.match(plain, /-l 1 cuts line 1 into \d+ pieces/);
        assert.doesNotMatch(plain, /under 0\.1/);
        await runCommand(page, ['-l', '0.08', 'ring-inner.dat', 'ring-outer.dat', 's.dat']);
        assert.match(await page.textContent('#hints li[data-hint="length"]'),
            new RegExp('Pieces under 0\\.1 make triangles that are dropped: ' +
                '[1-9]\\d* on line 1 and [1-9]\\d* on line 2'));
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the explorer runs the four combinations side by side and adopts one', { timeout: 300000 }, async () => {
    const page = await openPage();
    await giveFiles(page,
        caseFiles('example_mudguard_unreversed', 'guard-front.dat', 'guard-back.dat'));
    await runCommand(page, ['guard-front.dat', 'guard-back.dat', 'guard.dat']);
    await page.click('#explore');
    await page.waitForFunction(() => window.spanrelPage.explorer.done, null, { timeout: 120000 });
    const entries = await page.evaluate(() =>
        window.spanrelPage.explorer.entries.map((e) => e.candidate.label));
    assert.deepEqual(entries, ['no -r, no -s', '-r', '-s', '-r -s']);
    const best = await page.textContent('#explorer-list li.best h3');
    assert.match(best, /-r/, `best: ${best}`);
    assert.equal(await page.locator('#explorer-list img').count(), 4);
    await page.screenshot({ path: path.join(outDir, 'explorer.png'), fullPage: true });
    assert.deepEqual(await accessibilityViolations(page), []);
    const switches = best.replace(' (best)', '').split(' ');
    await resultFor(page,
        ['spanrel', ...switches, 'guard-front.dat', 'guard-back.dat', 'guard.dat'],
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
    for (const name of ['lower-arc.dat', 'upper-arc.dat']) {
        fs.copyFileSync(path.join(repo, 'examples', name), path.join(folder, name));
    }
    const run = spawnSync(native, ['lower-arc.dat', 'upper-arc.dat', 'example.dat'],
        { cwd: folder, input: '' });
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
    await page.waitForFunction(() => window.spanrelPage && window.spanrelPage.ready, null,
        { timeout: 60000 });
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
