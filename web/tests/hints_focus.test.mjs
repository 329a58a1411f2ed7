// Browser tests of what the page says about a run and where focus goes: an
// empty surface says so and why, hints run on it too and the -l hint offers
// a value that drops nothing; the explorer never marks an empty surface
// best and names each choice; the loop-start hint measures the turn about
// the loops' axis; more than two files, Remove files and branched chains
// are told as they are; focus stays on a control after every action; the
// hints and the tool's messages are read out; the arrow never hides the
// start ball. Environment: see harness.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { turnedText } from '../explorer.js';
import {
    accessibilityViolations, caseFiles, e2eDir, giveFiles, loadExample, openPage, resultFor,
    runCommand,
    startBrowser, stopBrowser,
} from './harness.mjs';

before(startBrowser);
after(stopBrowser);

/// The hints on show, by id.
function shownHints(page) {
    return page.evaluate(() =>
        [...document.querySelectorAll('#hints li')].map((item) => item.dataset.hint));
}

/// What has the focus: its id, or its tag where it has none.
function focused(page) {
    return page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
}

/// The measures of the surface on show.
function shownMeasures(page) {
    return page.evaluate(() => window.spanrelPage.result.geometry.measures);
}

/// A line file's text with every y coordinate moved by `dy`.
function lifted(text, dy) {
    return text.split(/(?<=\n)/).map((line) => {
        const words = line.trim().split(/\s+/);
        if (words[0] !== '2' || words.length < 8) return line;
        for (const k of [3, 6]) words[k] = String(Number(words[k]) + dy);
        return words.join(' ') + '\r\n';
    }).join('');
}

test('an empty surface says so and why, with hints and a value of -l that drops nothing', { timeout: 300000 }, async (t) => {
    const page = await openPage();
    await t.test('the same file as both line files', async () => {
        await giveFiles(page, caseFiles('bundled_example', 'lower-arc.dat'));
        const result = await runCommand(page, ['lower-arc.dat', 'lower-arc.dat', 's.dat']);
        assert.equal(result.exitCode, 0);
        assert.equal((await shownMeasures(page)).facets, 0);
        assert.match(await page.textContent('#status'), /^Empty surface: s\.dat holds no facet/);
        assert.deepEqual(await shownHints(page), ['empty']);
        assert.match(await page.textContent('#hints li[data-hint="empty"]'),
            /same file, lower-arc\.dat/);
    });
    await t.test('the explorer marks no empty surface best', async () => {
        await page.click('#explore');
        await page.waitForFunction(() => window.spanrelPage.explorer.done, null,
            { timeout: 120000 });
        const entries = await page.evaluate(() => window.spanrelPage.explorer.entries
            .map((entry) => ({ label: entry.candidate.label, facets: entry.measures.facets })));
        assert.equal(entries[0].facets, 0, JSON.stringify(entries));
        const best = await page.locator('#explorer-list li.best h3').allTextContents();
        assert.ok(best.length <= 1, `best: ${best}`);
        for (const title of best) {
            const label = title.replace(' (best)', '');
            assert.ok(entries.find((entry) => entry.label === label).facets > 0,
                `an empty surface is marked best: ${title}`);
        }
        if (entries.every((entry) => entry.facets === 0)) {
            assert.match(await page.textContent('#explorer-status'),
                /none makes a surface with facets/);
        }
    });
    await t.test('every triangle dropped by -l: the reason, and a button for a value that drops none', async () => {
        await giveFiles(page,
            caseFiles('example_wing_scrambled', 'wing-leading.dat', 'wing-trailing.dat'));
        const result = await runCommand(page,
            ['-l', '0.05', 'wing-leading.dat', 'wing-trailing.dat', 'wing.dat']);
        assert.equal(result.exitCode, 0);
        assert.equal((await shownMeasures(page)).facets, 0);
        assert.deepEqual(await shownHints(page), ['empty', 'length']);
        assert.match(await page.textContent('#hints li[data-hint="empty"]'),
            /-l 0\.05 cuts the edge lines into pieces under 0\.1/);
        const button = page.locator('#hints li[data-hint="length"] button');
        const value = /^Use -l (\S+)$/.exec(await button.textContent())[1];
        assert.ok(Number(value) > 0.05, `value ${value}`);
        const fixed = await resultFor(page,
            ['spanrel', '-l', value, 'wing-leading.dat', 'wing-trailing.dat', 'wing.dat'],
            () => button.click());
        assert.equal(fixed.exitCode, 0);
        assert.equal(await focused(page), 'option-l');
        assert.ok((await shownMeasures(page)).facets > 0);
        assert.match(new TextDecoder().decode(fixed.transcript), /\(0 degenerated suppressed\)/);
        assert.doesNotMatch(await page.textContent('#hints li[data-hint="length"]'), /under 0\.1/);
        assert.match(await page.textContent('#status'), /^Surface ready/);
    });
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the loop-start hint measures the turn about the loops\' axis, at any height', { timeout: 300000 }, async (t) => {
    const page = await openPage();
    const outer = fs.readFileSync(path.join(e2eDir, 'example_ring_default', 'ring-outer.dat'),
        'latin1');
    // The outer ring far above the inner one: in 3D every start of it is
    // about as far from the inner ring's start.
    const high = lifted(outer, -400);
    await t.test('lined up: no hint', async () => {
        await giveFiles(page, [...caseFiles('example_ring_default', 'ring-inner.dat'),
            { name: 'ring-high.dat', bytes: Buffer.from(high, 'latin1') }]);
        await runCommand(page, ['-s', 'ring-inner.dat', 'ring-high.dat', 'ring.dat']);
        assert.ok(!(await shownHints(page)).includes('loops-apart'),
            `hints ${await shownHints(page)}`);
    });
    await t.test('turned by an eighth: the hint, and its button turns loop 2', async () => {
        await giveFiles(page, [...caseFiles('example_ring_default', 'ring-inner.dat'),
            { name: 'ring-turned.dat', bytes: Buffer.from(turnedText(high, 6), 'latin1') }]);
        await runCommand(page, ['-s', 'ring-inner.dat', 'ring-turned.dat', 'ring.dat']);
        assert.ok((await shownHints(page)).includes('loops-apart'),
            `hints ${await shownHints(page)}`);
        assert.match(await page.textContent('#hints li[data-hint="loops-apart"]'),
            /start 45° apart around their axis: turned by 42 lines/);
        await page.click('#hints li[data-hint="loops-apart"] button');
        await page.waitForFunction(() => window.spanrelPage.result &&
            /turned-/.test(window.spanrelPage.result.args.at(-2)),
            null, { timeout: 120000 });
        assert.ok(!(await shownHints(page)).includes('loops-apart'),
            `hints ${await shownHints(page)}`);
        assert.ok((await shownMeasures(page)).facets > 0);
        assert.notEqual(await focused(page), 'BODY');
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('focus stays on a control, and every choice has a name of its own', { timeout: 300000 }, async (t) => {
    const page = await openPage();
    await t.test('Load the example of the empty view: focus on the view', async () => {
        await resultFor(page, ['spanrel', 'lower-arc.dat', 'upper-arc.dat', 'example.dat'],
            () => page.click('#empty-example'));
        assert.equal(await page.isVisible('#empty-view'), false);
        assert.equal(await focused(page), 'CANVAS');
    });
    await t.test('Try -r: focus on -r', async () => {
        await giveFiles(page,
            caseFiles('example_mudguard_unreversed', 'guard-front.dat', 'guard-back.dat'));
        await runCommand(page, ['guard-front.dat', 'guard-back.dat', 'guard.dat']);
        await resultFor(page, ['spanrel', '-r', 'guard-front.dat', 'guard-back.dat', 'guard.dat'],
            () => page.click('#hints li[data-hint="folds"] button'));
        assert.equal(await focused(page), 'option-r');
    });
    await t.test('the explorer\'s buttons: one name each; Use -r -s keeps focus on the explorer\'s button', async () => {
        await page.click('#explore');
        await page.waitForFunction(() => window.spanrelPage.explorer.done, null,
            { timeout: 120000 });
        const names = await page.locator('#explorer-list button').allTextContents();
        assert.deepEqual(names, ['Use no -r, no -s', 'Use -r', 'Use -s', 'Use -r -s']);
        await resultFor(page,
            ['spanrel', '-r', '-s', 'guard-front.dat', 'guard-back.dat', 'guard.dat'],
            () => page.click('#explorer-list button:text-is("Use -r -s")'));
        assert.equal(await focused(page), 'explore');
    });
    await t.test('Remove files: focus on Open files, and the surface name of a new page', async () => {
        await page.uncheck('#option-r');
        await page.uncheck('#option-s');
        await loadExample(page);
        assert.equal(await page.inputValue('#surface-file'), 'example.dat');
        await page.click('#clear-files');
        assert.equal(await page.inputValue('#surface-file'), 'surface.dat');
        assert.equal(await focused(page), 'open-button');
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the page tells more than two files, branched chains and the tool\'s messages', { timeout: 300000 }, async (t) => {
    const page = await openPage();
    await t.test('three files at once: which two are the line files', async () => {
        await giveFiles(page, caseFiles('example_cone', 'cone-base.dat', 'cone-top.dat').concat(
            caseFiles('bundled_example', 'lower-arc.dat')));
        await page.waitForFunction(() => window.spanrelPage.result);
        assert.match(await page.textContent('#page-message'),
            new RegExp('^3 files at once: the first two, cone-base\\.dat and cone-top\\.dat, ' +
                'are line files 1 and 2; lower-arc\\.dat is loaded too'));
        assert.equal(await page.inputValue('#line-file1'), 'cone-base.dat');
    });
    await t.test('hints and the tool\'s message are live regions; the status reads the message out', async () => {
        assert.equal(await page.getAttribute('#hints', 'aria-live'), 'polite');
        assert.equal(await page.getAttribute('#tool-message', 'aria-live'), 'polite');
        const result = await runCommand(page, ['cone-base.dat', 'missing.dat', 's.dat']);
        assert.equal(result.exitCode, 2);
        assert.match(await page.textContent('#status'),
            /^No surface: the tool ended with exit code 2\. Can't open file missing\.dat/);
    });
    await t.test('a branched chain: its paths and the lines left out, as spanrel-curves lists them', async () => {
        // Two triangles meeting at a corner (a figure of eight) make one
        // chain that no walk covers; spanrel-curves lists it as
        // "6 lines, branched (1 paths, 3 left out)".
        const eight = ['0 Eight', '2 24 0 0 0 10 0 0', '2 24 10 0 0 0 10 0', '2 24 0 10 0 0 0 0',
            '2 24 0 0 0 -10 0 0', '2 24 -10 0 0 0 -10 0', '2 24 0 -10 0 0 0 0',
            '2 24 30 0 0 40 0 0', '2 24 40 0 0 40 9 0'].join('\r\n') + '\r\n';
        await giveFiles(page, [{ name: 'eight.dat', bytes: Buffer.from(eight) }]);
        const firstChain = '#part-chains tr[data-selection="1"]';
        await page.waitForFunction((selector) => document.querySelector(selector), firstChain,
            { timeout: 60000 });
        assert.match(await page.textContent(firstChain),
            /6 lines, branched \(1 paths, 3 left out\), colour 24/);
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the direction arrow never hides the start ball', { timeout: 300000 }, async () => {
    const page = await openPage();
    await loadExample(page);
    // Every curve of every view: the main view and the explorer's pictures
    // draw their curves the same way.
    const markers = await page.evaluate(() => window.spanrelPage.view.curves.map(({ group }) => {
        const meshes = group.children.filter((child) => child.isMesh);
        const ball = meshes.find((mesh) => mesh.geometry.type === 'SphereGeometry');
        const cone = meshes.find((mesh) => mesh.geometry.type === 'ConeGeometry');
        return { ball: ball.geometry.parameters.radius, cone: cone.geometry.parameters.radius,
            ballOrder: ball.renderOrder, coneOrder: cone.renderOrder };
    }));
    assert.equal(markers.length, 2);
    for (const marker of markers) {
        assert.ok(marker.cone < marker.ball,
            `the arrow's base is wider than the ball: ${JSON.stringify(marker)}`);
        assert.ok(marker.ballOrder > marker.coneOrder,
            `the arrow is drawn over the ball: ${JSON.stringify(marker)}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
});
