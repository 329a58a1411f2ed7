// The page's speed, measured and printed (never asserted, and never part
// of a test run): load to interactive, the download's bytes, option change
// to new surface on screen on 2000+2000 lines with the -b slider, and for a
// surface of about 25 MB its first frame, orbit frames and Save. The
// figures go to measurements.json beside the tests' screenshots.
//
// Run from the build's npm folder, where the build copies it beside the
// tests and the packages: cd build/wasm/web && node bench/page_speed.mjs
// (environment as for the tests, see tests/harness.mjs).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
    frameShown, giveFiles, largeCase, measured, median, openPage, orbitFrames,
    pageFile, resultFor, runCommand, site, startBrowser, stopBrowser,
} from '../tests/harness.mjs';

async function measure() {
    const start = Date.now();
    const page = await openPage();
    const loadToInteractive = await page.evaluate(() => window.spanrelPage.timings.interactiveMs);
    measured('page interactive after load (ms)', loadToInteractive);
    measured('page open to interactive, as the test saw it (ms)', Date.now() - start);
    let siteBytes = 0;
    const siteFiles = ['index.html', 'style.css', 'page.js', 'worker.js', 'spanrel_web.js',
        'spanrel_web.wasm'];
    for (const name of siteFiles) {
        siteBytes += fs.statSync(path.join(site, name)).size;
    }
    measured('page download, all files (bytes)', siteBytes);
    if (fs.existsSync(pageFile)) {
        measured('one-file page spanrel.html (bytes)', fs.statSync(pageFile).size);
    }

    const files = largeCase(2000);
    await giveFiles(page, files);
    const first = await runCommand(page, ['big1.dat', 'big2.dat', 'big.dat']);
    assert.equal(first.exitCode, 0);
    await frameShown(page);

    // Option changes with the -b slider under -s: each a new run and a new
    // picture.
    await resultFor(page, ['spanrel', '-s', 'big1.dat', 'big2.dat', 'big.dat'],
        () => page.check('#option-s'));
    const rerun = [];
    const wasm = [];
    const worker = [];
    const handOver = [];
    const drawing = [];
    const frame = [];
    const stageTimes = { files: [], parsed: [], polylines: [] };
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
        // The worker's steps, each from the start of the run: its files read
        // back, the surface parsed for the view, the polylines.
        stageTimes.files.push(timing.stages.files - timing.stages.run);
        stageTimes.parsed.push(timing.stages.parsed - timing.stages.files);
        stageTimes.polylines.push(timing.stages.polylines - timing.stages.parsed);
        frame.push(timing.renderedAt - timing.shownAt);
    }
    const slider = '2000+2000 lines, -b slider: option change to new surface on screen';
    measured(`${slider}, median (ms)`, median(rerun));
    measured(`${slider}, slowest (ms)`, Math.max(...rerun));
    measured('2000+2000 lines: wasm run alone, median (ms)', median(wasm));
    measured('2000+2000 lines: all of the worker\'s part, median (ms)', median(worker));
    measured('2000+2000 lines: worker, files read back, median (ms)', median(stageTimes.files));
    measured('2000+2000 lines: worker, surface parsed for the view, median (ms)',
        median(stageTimes.parsed));
    measured('2000+2000 lines: worker, polylines, median (ms)', median(stageTimes.polylines));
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
            const run = spawnSync(native, ['big1.dat', 'big2.dat', 'big.dat'],
                { cwd: folder, input: '' });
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
    measured('large surface: triangles drawn',
        await page.evaluate(() => window.spanrelPage.view.stats.triangles));
    const timing = await page.evaluate(() => window.spanrelPage.timings.runs.at(-1));
    measured('large surface: worker\'s part, run and parse (ms)',
        timing.stages.postedAt - timing.stages.receivedAt);
    // The first frame, as drawn: the view built, framed and drawn again, and
    // a pixel read back, which waits for the drawing to end.
    const firstFrame = await page.evaluate(() => {
        const { view, result } = window.spanrelPage;
        const curves = view.curves.map(({ points, name, material }) =>
            ({ points, name, colour: material.color.getHex() }));
        const start = performance.now();
        view.show(result.geometry, curves, true);
        view.renderer.getContext().readPixels(0, 0, 1, 1, 0x1908, 0x1401, new Uint8Array(4));
        return performance.now() - start;
    });
    measured('large surface: first frame, view built, framed and drawn (ms)', firstFrame);
    const orbit = await orbitFrames(page, 10, false);
    measured('large surface: orbit frame at full resolution, median (ms)', median(orbit));
    const dragged = await orbitFrames(page, 10, true);
    measured('large surface: orbit frame while dragging (half resolution), median (ms)',
        median(dragged));
    const saveStart = Date.now();
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(fs.statSync(await download.path()).size, large.surfaceSize);
    measured('large surface: Save click to download (ms)', Date.now() - saveStart);
    assert.deepEqual(page.errors, []);
    await page.close();
}

await startBrowser();
try {
    await measure();
} finally {
    await stopBrowser();
}
