// The page's part mode: one LDraw part file taken in place of two line files.
// Its edge chains are drawn in the view and listed beside it; the two chosen
// as line 1 and line 2 are written as line files into the page's folder by
// spanrel-curves, and the page runs spanrel on them as it runs any line
// files. "Save as part" writes the finished part with spanrel-curves --part.
// The runs of spanrel-curves go to a worker of their own, so that they never
// wait for a run of spanrel.
import { COLOURS } from './view.js';
import { chainSummary, curveSummary, PartList } from './part_list.js';
import { WorkerClient } from './worker_client.js';
import { CheckPanel, findingsSummary } from './check_panel.js';
import {
    chainFileName, chooseChain, commandLines, curvesOf, isPartFile, keepStrip, libraryPath,
    listChains, listPairs, newFlow, pageMessageOf, partAmong, partCommandLine, placeFiles,
    previewPart, writeLineFiles, writePart,
} from './part_file.js';

const CHAIN_COLOUR = 0x4b5263;  // curves that are neither line
const CLICK_SLOP_PX = 4;       // a press that moves further is a turn of the view
// A part or a file dropped with it, as any file of the page.
const MAX_PART_BYTES = 32 * 1024 * 1024;

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder('utf-8');

/// The edges of a curve as polylines for the view: each run of edges that
/// follow on from one another is one polyline.
function curvePolylines(curve) {
    const polylines = [];
    let points = [];
    for (const edge of curve.edges) {
        if (edge.some((v) => v === null)) continue;
        const last = points.length;
        const joins = last >= 3 && points[last - 3] === edge[0] && points[last - 2] === edge[1] &&
            points[last - 1] === edge[2];
        if (!joins) {
            if (points.length > 0) polylines.push(points);
            points = [edge[0], edge[1], edge[2]];
        }
        points.push(edge[3], edge[4], edge[5]);
    }
    if (points.length > 0) polylines.push(points);
    return polylines.map((p) => Float64Array.from(p));
}

/// The same mesh with every triangle turned over: its corners in reverse
/// order, which is what --flip does to the facets of the part.
function turnedOver(geometry) {
    const triangles = Uint32Array.from(geometry.triangles);
    for (let k = 0; k + 2 < triangles.length; k += 3) {
        const second = triangles[k + 1];
        triangles[k + 1] = triangles[k + 2];
        triangles[k + 2] = second;
    }
    return { ...geometry, triangles };
}

/// `geometry` with the facets of the strips kept before it (each facet's
/// corners as numbers, a quad as two triangles, turned over with `turn`)
/// and the smooth joins' conditional lines added to what the view draws.
function withStrips(geometry, keptFacets, joins, turn) {
    const corners = keptFacets.reduce((sum, facet) => sum + facet.length / 3, 0);
    const triangleCount = keptFacets.reduce((sum, facet) => sum + facet.length / 3 - 2, 0);
    const base = geometry.positions.length / 3;
    const positions = new Float32Array(geometry.positions.length + 3 * corners);
    positions.set(geometry.positions);
    const triangles = new Uint32Array(geometry.triangles.length + 3 * triangleCount);
    triangles.set(geometry.triangles);
    let vertex = base;
    let at = geometry.triangles.length;
    for (const facet of keptFacets) {
        positions.set(facet, vertex * 3);
        const fan = facet.length === 12 ? [[0, 1, 2], [0, 2, 3]] : [[0, 1, 2]];
        for (const [a, b, c] of fan) {
            triangles.set(turn ? [vertex + a, vertex + c, vertex + b]
                : [vertex + a, vertex + b, vertex + c], at);
            at += 3;
        }
        vertex += facet.length / 3;
    }
    const conditionals = new Float32Array(geometry.conditionals.length + joins.length);
    conditionals.set(geometry.conditionals);
    conditionals.set(joins, geometry.conditionals.length);
    return { ...geometry, positions, triangles, conditionals };
}

/// The lines of spanrel-curves' messages that say how the strips face and
/// join, without the program's name.
function facingMessages(messages) {
    const facing = / faces as |shares an edge of |shared edges ask|^spanrel-curves: joins: /;
    return messages.split('\n').filter((line) => facing.test(line))
        .map((line) => line.replace(/^spanrel-curves: (note: )?/, ''));
}

export class PartMode {
    /// `page`: what the page lends the part mode: `state` (its folder and the
    /// run on show), `workerUrl()`, `useLineFiles(name1, name2, options)`
    /// which puts two files of the folder into the line file controls (and
    /// with `options`, spanrel's options before them, into the option
    /// controls) and runs, `clearSurface()` which takes away the run on show
    /// and empties the line file controls, `showViewMessage(text)` which
    /// shows a message over the view, `redraw(reframe)` which shows the run on
    /// show again, `download(bytes, name)`, `showPageMessage(text, kind)` and
    /// `updateFileButtons()`.
    constructor(page) {
        this.page = page;
        this.flow = null;
        this.written = [];      // the line files of the flow in the folder: [name, bytes]
        this.nextLine = 1;      // the line a click on a curve in the view sets
        this.lastPicked = 0;    // the line the last click set, which a shift-click extends
        this.client = null;     // the part mode's own worker
        this.generation = 0;    // grows with every part taken, so that old answers are dropped
        this.curveKeys = [];    // the selection of each polyline in the view
        this.pressedAt = null;
        this.ui = {
            panel: $('part-panel'), name: $('part-name'), note: $('part-note'),
            chains: $('part-chains'),
            picked: $('part-picked'), align: $('part-align'), pairs: $('part-pairs'),
            commands: $('part-commands'), copy: $('part-copy'), copyNote: $('part-copy-note'),
            saveLines: $('part-save-lines'), savePart: $('part-save-part'),
            saveNote: $('part-save-note'),
            openPart: $('open-part'), partFiles: $('open-part-files'),
            openLibrary: $('open-library'),
            libraryFolder: $('open-library-folder'), library: $('part-library'),
            title: $('part-field-title'), partName: $('part-field-name'),
            author: $('part-field-author'),
            ldrawOrg: $('part-field-ldraw-org'), license: $('part-field-license'),
            frontSide: $('part-front'),
            facing: $('part-facing'), addStrip: $('part-add-strip'), strips: $('part-strips'),
        };
        this.preview = null;    // what --part makes of the strips on show (see previewPart)
        this.library = [];      // the user's library folder: [path below its top, File]
        this.list = new PartList(this, {
            chains: this.ui.chains, picked: this.ui.picked, align: this.ui.align,
            pairs: this.ui.pairs,
        });
        this.check = new CheckPanel({
            panel: $('part-check'), name: $('part-check-name'), summary: $('part-check-summary'),
            list: $('part-check-findings'), save: $('part-check-save'),
            cancel: $('part-check-cancel'),
        }, () => this.page.state.view);
        this.wire();
    }

    get active() {
        return this.flow !== null;
    }

    wire() {
        const { ui } = this;
        ui.openPart.addEventListener('click', () => ui.partFiles.click());
        ui.partFiles.addEventListener('change', async () => {
            const files = [...ui.partFiles.files];
            ui.partFiles.value = '';
            if (files.length > 0) await this.takePart(files, true);
        });
        // A library folder is offered where the browser picks folders.
        ui.openLibrary.hidden = !('webkitdirectory' in ui.libraryFolder);
        ui.openLibrary.addEventListener('click', () => ui.libraryFolder.click());
        ui.libraryFolder.addEventListener('change', () => {
            this.setLibrary([...ui.libraryFolder.files]);
            ui.libraryFolder.value = '';
        });
        ui.copy.addEventListener('click', async () => {
            try {
                await navigator.clipboard.writeText(ui.commands.value);
                ui.copyNote.textContent = 'Copied.';
            } catch {
                ui.commands.select();
                ui.copyNote.textContent =
                    'Select and copy the command lines (the browser refused the clipboard).';
            }
        });
        ui.saveLines.addEventListener('click', () => {
            for (const [name, bytes] of this.written) this.page.download(bytes, name);
        });
        ui.savePart.addEventListener('click', () => this.savePart());
        ui.addStrip.addEventListener('click', () => this.addStrip());
        for (const field of [ui.title, ui.partName, ui.author, ui.ldrawOrg, ui.license]) {
            field.addEventListener('input', () => this.showCommands());
        }
        ui.frontSide.addEventListener('change', () => {
            this.showCommands();
            this.page.redraw();
        });
        ui.align.addEventListener('change', () => {
            if (!this.flow) return;
            this.flow.align = ui.align.checked;
            this.picked();
        });
    }

    /// Hooks the view's canvas: a click on a curve makes it a line (with
    /// shift, joins it to the line picked last), a curve under the pointer
    /// names itself.
    attachView(view) {
        const canvas = view.renderer.domElement;
        canvas.addEventListener('pointerdown', (event) => {
            this.pressedAt = [event.clientX, event.clientY];
        });
        canvas.addEventListener('pointerup', (event) => {
            const pressed = this.pressedAt;
            this.pressedAt = null;
            if (!this.active || !pressed) return;
            const moved = Math.hypot(event.clientX - pressed[0], event.clientY - pressed[1]);
            if (moved > CLICK_SLOP_PX) return;
            const index = view.curveAt(event.clientX, event.clientY);
            if (index >= 0 && this.curveKeys[index]) {
                this.chooseByClick(this.curveKeys[index], event.shiftKey);
            }
        });
    }

    // ---- spanrel-curves in its worker ------------------------------------

    /// Runs spanrel-curves in the part mode's own worker; a worker that
    /// fails answers as a run of spanrel-curves that failed.
    run(args, files, library) {
        if (!this.client) this.client = new WorkerClient(this.page.workerUrl());
        return this.client.request({ type: 'curves', args, files: [...files], library })
            .catch((failure) => ({
                exitCode: -1, stdout: new Uint8Array(),
                stderr: `spanrel-curves could not be loaded (${failure.message}).`,
            }));
    }

    // ---- taking a part ------------------------------------------------------

    /// Takes dropped or opened files as a part when they are one (see
    /// partAmong), or a single file that holds several chains. With `surely`
    /// (the "Open a part file" control) the first file that refers to
    /// sub-files, or else the first file, is the part and the others its
    /// sub-files. Returns whether the files were taken.
    async takePart(fileList, surely = false) {
        // A file too large for the page is the page's to refuse, as a line file.
        if (fileList.length === 0 || fileList.some((file) => file.size > MAX_PART_BYTES)) {
            return false;
        }
        const files = [];
        for (const file of fileList) {
            files.push([file.name, new Uint8Array(await file.arrayBuffer())]);
        }
        let part = partAmong(files);
        if (!part && surely) {
            part = files.find(([, bytes]) => isPartFile(decoder.decode(bytes), 1)) || files[0];
        }
        if (!part && files.length === 1) {
            const probe = newFlow(files[0][0], files, this.library);
            try {
                const chains = await listChains(probe, (...a) => this.run(...a));
                if (isPartFile('', chains.length)) part = files[0];
            } catch {
                // Not a file spanrel-curves reads: the page takes it as a line
                // file, and spanrel says what is wrong.
            }
        }
        if (!part) return false;
        // The part first, then the files it may refer to.
        await this.enter(part[0], placeFiles([part, ...files.filter((file) => file !== part)]));
        return true;
    }

    /// The user's library folder, as the directory picker gives it.
    setLibrary(fileList) {
        this.library = [];
        for (const file of fileList) {
            const inside = libraryPath(file.webkitRelativePath || file.name);
            if (inside) this.library.push([inside, file]);
        }
        const top = fileList.length > 0 ? (fileList[0].webkitRelativePath || '').split('/')[0] : '';
        this.ui.library.textContent = this.library.length > 0
            ? `Library: ${top || 'folder'} (${this.library.length} files), ` +
              'as ldraw in the command lines'
            : fileList.length > 0
                ? 'That folder holds no p/, parts/ or models/ files of a library.' : '';
        if (this.flow) {
            const files = this.flow.files;
            this.enter(this.flow.partName, [...files]);
        }
    }

    /// Takes the part: its curves drawn and listed, nothing picked, and the
    /// run of the part before (or of line files before) taken away. A part
    /// that cannot be read says why over the view.
    async enter(partName, files) {
        const generation = ++this.generation;
        const flow = newFlow(partName, files, this.library);
        this.flow = flow;
        this.forgetWritten();
        this.curveKeys = [];
        this.ui.panel.hidden = false;
        this.page.updateFileButtons();
        this.ui.name.textContent = partName;
        this.list.clear();
        this.ui.savePart.disabled = true;
        this.ui.addStrip.disabled = true;
        this.preview = null;
        this.ui.facing.textContent = '';
        this.showStrips();
        this.ui.align.checked = false;
        this.ui.commands.value = '';
        this.ui.note.textContent = `Reading ${partName}…`;
        this.ui.saveNote.textContent = '';
        this.check.hide();
        this.page.clearSurface();
        let chains;
        try {
            chains = await listChains(flow, (...a) => this.run(...a));
        } catch (error) {
            if (generation !== this.generation) return;
            this.ui.note.textContent = `${partName} cannot be read.`;
            this.page.redraw(true);
            this.page.showViewMessage(pageMessageOf(error.message));
            return;
        }
        if (generation !== this.generation) return;
        const others = new Set(files.map(([name]) => name.split('/').pop())).size - 1;
        const curves = chains.reduce((sum, chain) => sum + curvesOf(chain).length, 0);
        const edgeWord = flow.duplicates === 1 ? 'edge' : 'edges';
        const dropped = flow.duplicates > 0 ? `; ${flow.duplicates} duplicate ${edgeWord} dropped`
            : '';
        const fileWord = others === 1 ? 'file' : 'files';
        this.ui.note.textContent =
            `${chains.length} ${chains.length === 1 ? 'chain' : 'chains'} of edges` +
            (curves > chains.length ? `, ${curves} curves` : '') + dropped +
            (others > 0 ? `, with ${others} sub-${fileWord} beside it` : '') +
            (curves < 2 ? '; a surface needs two.'
                : `. Click a ${flow.selections ? 'curve' : 'chain'} in the view for line 1, ` +
                  'then one for line 2, or choose them here.');
        this.nextLine = 1;
        this.lastPicked = 0;
        this.list.show();
        this.page.redraw(true);
        await this.suggest(flow, generation);
    }

    /// The suggested pairs, shown when found; a part whose pairs cannot be
    /// found is picked by hand as before.
    async suggest(flow, generation) {
        this.ui.pairs.setAttribute('aria-busy', 'true');
        try {
            await listPairs(flow, (...a) => this.run(...a));
        } catch {
            flow.pairs = [];
        }
        if (generation !== this.generation) return;
        this.ui.pairs.removeAttribute('aria-busy');
        this.list.showPairs();
    }

    leave() {
        this.generation++;
        this.flow = null;
        this.written = [];
        this.curveKeys = [];
        this.preview = null;
        this.ui.facing.textContent = '';
        this.ui.strips.textContent = '';
        this.list.clear();
        this.ui.panel.hidden = true;
        this.check.hide();
        this.ui.commands.value = '';
        this.page.updateFileButtons();
    }

    /// Takes the line files written for the part before out of the folder.
    forgetWritten() {
        const folder = this.page.state.folder;
        for (const [name] of this.written) folder.delete(name);
        if (this.written.length > 0) this.page.state.folderVersion++;
        this.written = [];
    }

    // ---- choosing the lines ---------------------------------------------------

    /// A click on a curve or on a line that draws edges: `selection` becomes
    /// the next line, or with `extend` is joined to the line picked last.
    chooseByClick(selection, extend = false) {
        const flow = this.flow;
        if (extend && flow.selections && this.lastPicked) {
            const which = this.lastPicked;
            const own = flow[`line${which}`];
            if (own === '') {
                this.choose(which, selection);
            } else if (!own.split('+').includes(selection)) {
                this.choose(which, `${own}+${selection}`);
            }
            return;
        }
        const which = this.nextLine;
        this.lastPicked = which;
        this.nextLine = which === 1 ? 2 : 1;
        if (flow[`line${which}`] !== selection) this.choose(which, selection);
        else this.list.showPicked();
    }

    /// A line's choice in the list: the next click picks the other line.
    pickFromList(which, selection) {
        this.lastPicked = which;
        this.nextLine = which === 1 ? 2 : 1;
        this.choose(which, selection);
    }

    choose(which, selection) {
        chooseChain(this.flow, which, selection);
        this.picked();
    }

    /// A suggested pair taken: its lines, its spanrel options and whether
    /// loop 2 is lined up.
    choosePair(pair) {
        const flow = this.flow;
        flow.line1 = pair.line1;
        flow.line2 = pair.line2;
        flow.align = (pair.curves_options || []).includes('--align-to');
        this.lastPicked = 2;
        this.nextLine = 1;
        this.picked(pair.options || []);
    }

    /// The lines picked changed: the list and the view show it, and with both
    /// lines their line files are written and run.
    async picked(options) {
        const flow = this.flow;
        this.list.showPicked();
        if (flow.line1 === '' || flow.line2 === '') {
            this.forgetWritten();
            this.page.clearSurface();
            this.ui.commands.value = '';
            this.page.redraw();
            return;
        }
        await this.writeLines(options);
    }

    /// Writes the line files of lines 1 and 2 into the page's folder, in
    /// place of those written before, and runs spanrel on them.
    async writeLines(options) {
        const flow = this.flow;
        const generation = this.generation;
        const chosen = [flow.line1, flow.line2, flow.align].join(' ');
        let written;
        try {
            written = await writeLineFiles(flow, (...a) => this.run(...a));
        } catch (error) {
            if (generation !== this.generation) return;
            this.forgetWritten();
            this.page.clearSurface();
            this.page.redraw();
            this.page.showViewMessage(pageMessageOf(error.message));
            return;
        }
        if (generation !== this.generation ||
            [flow.line1, flow.line2, flow.align].join(' ') !== chosen) return;
        const folder = this.page.state.folder;
        for (const [name] of this.written) folder.delete(name);
        for (const [name, bytes] of written) folder.set(name, bytes);
        this.written = written;
        this.page.state.folderVersion++;
        this.page.useLineFiles(written[0][0], written[1][0], options);
        this.showCommands();
    }

    highlightSelection(selection) {
        const view = this.page.state.view;
        if (!view) return;
        view.highlight(selection === '' ? -1 : this.curveKeys.indexOf(selection));
    }

    // ---- what the view draws -----------------------------------------------

    /// The surface as the part will hold it: facing as the tool chose (from
    /// the part's facets beside it), turned over from that with "flip", with
    /// the strips kept before it and the smooth joins' conditional lines.
    geometryFor(geometry) {
        if (!this.active || !geometry) return geometry;
        const preview = this.currentPreview();
        const chosen = preview ? preview.reversed.get(preview.surfaceName) === true : false;
        let shown = chosen !== this.flipped() ? turnedOver(geometry) : geometry;
        if (preview) {
            const kept = this.flow.strips
                .flatMap((strip) => preview.facets.get(strip.surfaceName) || []);
            shown = withStrips(shown, kept, preview.joins, this.flipped());
        }
        return shown;
    }

    /// The preview of the run on show, or null.
    currentPreview() {
        const preview = this.preview;
        return preview && preview.result === this.page.state.result ? preview : null;
    }

    /// The polylines the view draws in part mode: every curve of the part
    /// thin and faint (the surface hides those behind it), then the run's
    /// two curves bold (line 1 and line 2, with their direction and start as
    /// spanrel walks them). Sets which selection each one is.
    curvesFor(runCurves) {
        if (!this.active) return runCurves;
        const flow = this.flow;
        const curves = [];
        this.curveKeys = [];
        const unit = flow.selections ? 'Curve' : 'Chain';
        const shownLines = runCurves.length === 2 && this.written.length === 2;
        const pieces = [flow.line1.split('+'), flow.line2.split('+')];
        for (const chain of flow.chains) {
            const summary = chainSummary(chain);
            for (const curve of curvesOf(chain)) {
                const line = pieces[0].includes(curve.number) ? 1
                    : pieces[1].includes(curve.number) ? 2 : 0;
                const colour = line === 1 ? COLOURS.line1
                    : line === 2 ? COLOURS.line2 : CHAIN_COLOUR;
                const role = line ? `line ${line}` : `click to make it line ${this.nextLine}`;
                const name = curve.number === String(chain.number)
                    ? `${unit} ${curve.number} (${role}): ${summary}`
                    : `Curve ${curve.number} (${role}): ${curveSummary(curve)}, ` +
                      `in chain ${chain.number}`;
                // A line picked but not yet run is drawn bold as the listing walks it.
                const faint = !line || shownLines;
                for (const points of curvePolylines(curve)) {
                    curves.push({ points, colour, name, faint, key: curve.number });
                    this.curveKeys.push(curve.number);
                }
            }
        }
        if (shownLines) {
            runCurves.forEach((curve, k) => {
                const selection = k === 0 ? flow.line1 : flow.line2;
                curves.push({ ...curve, name: `Line ${k + 1}: ${selection}`, key: `line${k + 1}` });
                this.curveKeys.push(selection);
            });
        }
        return curves;
    }

    flipped() {
        return this.ui.frontSide.querySelector('input:checked').value === 'flip';
    }

    // ---- command lines and Save as part ---------------------------------------

    header() {
        const { ui } = this;
        return {
            title: ui.title.value, name: ui.partName.value, author: ui.author.value,
            ldrawOrg: ui.ldrawOrg.value, license: ui.license.value,
        };
    }

    /// The command lines that repeat the page's run, and the part's.
    showCommands() {
        const flow = this.flow;
        if (!flow || this.written.length !== 2) {
            this.ui.commands.value = '';
            return;
        }
        const result = this.page.state.result;
        const args = result && result.args && result.args.length >= 4 ? result.args : null;
        const lines = commandLines(flow, args);
        const surface = args ? args[args.length - 1] : null;
        if (surface && result.exitCode === 0) {
            lines.push(partCommandLine(flow, surface, this.header(), this.flipped()));
        }
        this.ui.commands.value = lines.join('\n');
        this.ui.commands.rows = Math.max(3, 2 * lines.length);
    }

    /// After each run of spanrel: Save as part goes with a surface made of
    /// this part's line files.
    onResult(result) {
        if (!this.active) return;
        const count = result.args.length;
        const ours = this.written.length === 2 && result.args[count - 3] === this.written[0][0] &&
            result.args[count - 2] === this.written[1][0];
        const usable = ours && result.exitCode === 0 && Boolean(result.surface);
        this.ui.savePart.disabled = !usable;
        this.ui.addStrip.disabled = !usable;
        this.ui.saveNote.textContent = ours || !this.flow.line1 || !this.flow.line2 ? ''
            : 'Save as part needs the line files ' +
            `${chainFileName(this.flow.partName, this.flow.line1)} and ` +
            `${chainFileName(this.flow.partName, this.flow.line2)} as line files 1 and 2.`;
        this.showCommands();
        if (usable) this.showPreview(result);
        else this.ui.facing.textContent = '';
    }

    /// Runs spanrel-curves --part on the strips on show, without saving:
    /// the facing it chose and why, and the smooth joins, drawn in the view.
    async showPreview(result) {
        const generation = this.generation;
        const surfaceName = result.args[result.args.length - 1];
        let preview;
        try {
            preview = await previewPart(this.flow, (...a) => this.run(...a), surfaceName,
                result.surface, this.header());
        } catch (error) {
            if (generation === this.generation && this.page.state.result === result) {
                this.ui.facing.textContent = error.message;
            }
            return;
        }
        if (generation !== this.generation || this.page.state.result !== result) return;
        this.preview = { ...preview, result, surfaceName };
        this.ui.facing.textContent = facingMessages(preview.messages).join('\n');
        this.page.redraw();
    }

    /// "Add another strip": the strip on show is kept for the part, and the
    /// next pair is chosen and run (see keepStrip).
    async addStrip() {
        const result = this.page.state.result;
        if (!this.active || this.ui.addStrip.disabled || !result || !result.surface) return;
        keepStrip(this.flow, result.surface);
        this.preview = null;
        this.ui.addStrip.disabled = true;
        this.ui.savePart.disabled = true;
        this.showStrips();
        this.list.show();
        await this.writeLines();
    }

    /// What the strips kept so far are.
    showStrips() {
        const strips = this.flow ? this.flow.strips : [];
        this.ui.strips.textContent = strips.length === 0 ? ''
            : 'Strips kept for the part: ' +
              `${strips.map((strip) => `${strip.line1} with ${strip.line2}`).join(', ')}; ` +
              `the one on show is strip ${strips.length + 1}.`;
    }

    async savePart() {
        const result = this.page.state.result;
        if (!this.active || !result || result.exitCode !== 0 || !result.surface) return;
        const surfaceName = result.args[result.args.length - 1];
        this.ui.saveNote.textContent = 'Writing the part and checking it…';
        this.check.hide();
        let part;
        try {
            part = await writePart(this.flow, (...a) => this.run(...a), surfaceName, result.surface,
                this.header(), this.flipped());
        } catch (error) {
            this.ui.saveNote.textContent = error.message;
            return;
        }
        // The findings come first; the part is saved when the user says so.
        if (part.findings.length > 0) {
            this.ui.saveNote.textContent =
                `The check of ${part.name}: ${findingsSummary(part.findings)}.`;
            this.check.show(part, () => this.download(part));
            return;
        }
        this.download(part);
    }

    download(part) {
        this.page.download(part.bytes, part.name);
        const checked = part.findings.length > 0
            ? `the check: ${findingsSummary(part.findings)}` : 'the check finds nothing';
        this.ui.saveNote.textContent = `Saved ${part.name}; ${checked}.` +
            (part.warnings ? ' ' + part.warnings.trim() : '');
    }
}
