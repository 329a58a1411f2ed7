// The page's part mode: one LDraw part file taken in place of two line files.
// Its edge chains are drawn in the view and listed beside it; the two chosen
// as line 1 and line 2 are written as line files into the page's folder by
// spanrel-curves, and the page runs spanrel on them as it runs any line
// files. "Save as part" writes the finished part with spanrel-curves --part.
// The runs of spanrel-curves go to a worker of their own, so that they never
// wait for a run of spanrel.
import { COLOURS } from './view.js';
import { WorkerClient } from './worker_client.js';
import { CheckPanel, findingsSummary } from './check_panel.js';
import {
    chainFileName, chooseChain, commandLines, isPartFile, keepStrip, libraryPath, listChains, newFlow,
    partAmong, partCommandLine, placeFiles, previewPart, writeLineFiles, writePart,
} from './part_file.js';

const CHAIN_COLOUR = 0x6b7280;  // chains that are neither line
const CLICK_SLOP_PX = 4;       // a press that moves further is a turn of the view
const MAX_PART_BYTES = 32 * 1024 * 1024; // a part or a file dropped with it, as any file of the page

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder('utf-8');

/// What a chain is, in words: "16 lines, closed, colour 24, length 124.859".
function chainSummary(chain) {
    const colours = chain.colours.length === 1 ? `colour ${chain.colours[0]}` : `colours ${chain.colours.join(' ')}`;
    const shape = chain.shape === 'branched' ? `branched (${chain.paths} paths)` : chain.shape;
    const length = chain.length === null ? '' : `, length ${Number(chain.length.toPrecision(6))}`;
    return `${chain.lines} ${chain.lines === 1 ? 'line' : 'lines'}, ${shape}, ${colours}${length}`;
}

/// The edges of a chain as polylines for the view: each run of edges that
/// follow on from one another is one polyline.
function chainPolylines(chain) {
    const polylines = [];
    let points = [];
    for (const edge of chain.edges) {
        if (edge.some((v) => v === null)) continue;
        const last = points.length;
        const joins = last >= 3 && points[last - 3] === edge[0] && points[last - 2] === edge[1] && points[last - 1] === edge[2];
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
            triangles.set(turn ? [vertex + a, vertex + c, vertex + b] : [vertex + a, vertex + b, vertex + c], at);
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
    return messages.split('\n').filter((line) => / faces as |shares an edge of |shared edges ask|^spanrel-curves: joins: /.test(line))
        .map((line) => line.replace(/^spanrel-curves: (note: )?/, ''));
}

export class PartMode {
    /// `page`: what the page lends the part mode: `state` (its folder and the
    /// run on show), `workerUrl()`, `useLineFiles(name1, name2)` which puts
    /// two files of the folder into the line file controls and runs,
    /// `redraw()` which shows the run on show again, `download(bytes, name)`,
    /// `showPageMessage(text, kind)` and `updateFileButtons()`.
    constructor(page) {
        this.page = page;
        this.flow = null;
        this.written = [];      // the line files of the flow in the folder: [name, bytes]
        this.nextLine = 2;      // the line a click on a chain in the view sets
        this.client = null;     // the part mode's own worker
        this.generation = 0;    // grows with every part taken, so that old answers are dropped
        this.curveChains = [];  // chain number of each polyline in the view
        this.pressedAt = null;
        this.ui = {
            panel: $('part-panel'), name: $('part-name'), note: $('part-note'), chains: $('part-chains'),
            commands: $('part-commands'), copy: $('part-copy'), copyNote: $('part-copy-note'),
            saveLines: $('part-save-lines'), savePart: $('part-save-part'), saveNote: $('part-save-note'),
            openPart: $('open-part'), partFiles: $('open-part-files'), openLibrary: $('open-library'),
            libraryFolder: $('open-library-folder'), library: $('part-library'),
            title: $('part-field-title'), partName: $('part-field-name'), author: $('part-field-author'),
            ldrawOrg: $('part-field-ldraw-org'), license: $('part-field-license'), frontSide: $('part-front'),
            facing: $('part-facing'), addStrip: $('part-add-strip'), strips: $('part-strips'),
        };
        this.preview = null;    // what --part makes of the strips on show (see previewPart)
        this.library = [];      // the user's library folder: [path below its top, File]
        this.check = new CheckPanel({
            panel: $('part-check'), name: $('part-check-name'), summary: $('part-check-summary'),
            list: $('part-check-findings'), save: $('part-check-save'), cancel: $('part-check-cancel'),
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
                ui.copyNote.textContent = 'Select and copy the command lines (the browser refused the clipboard).';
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
    }

    /// Hooks the view's canvas: a click on a chain makes it a line, a chain
    /// under the pointer names itself.
    attachView(view) {
        const canvas = view.renderer.domElement;
        canvas.addEventListener('pointerdown', (event) => { this.pressedAt = [event.clientX, event.clientY]; });
        canvas.addEventListener('pointerup', (event) => {
            const pressed = this.pressedAt;
            this.pressedAt = null;
            if (!this.active || !pressed || Math.hypot(event.clientX - pressed[0], event.clientY - pressed[1]) > CLICK_SLOP_PX) return;
            const index = view.curveAt(event.clientX, event.clientY);
            if (index >= 0 && this.curveChains[index]) this.chooseByClick(this.curveChains[index]);
        });
    }

    // ---- spanrel-curves in its worker ------------------------------------

    /// Runs spanrel-curves in the part mode's own worker; a worker that
    /// fails answers as a run of spanrel-curves that failed.
    run(args, files, library) {
        if (!this.client) this.client = new WorkerClient(this.page.workerUrl());
        return this.client.request({ type: 'curves', args, files: [...files], library }).catch((failure) => ({
            exitCode: -1, stdout: new Uint8Array(), stderr: `spanrel-curves could not be loaded (${failure.message}).`,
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
        if (fileList.length === 0 || fileList.some((file) => file.size > MAX_PART_BYTES)) return false;
        const files = [];
        for (const file of fileList) files.push([file.name, new Uint8Array(await file.arrayBuffer())]);
        let part = partAmong(files);
        if (!part && surely) part = files.find(([, bytes]) => isPartFile(decoder.decode(bytes), 1)) || files[0];
        if (!part && files.length === 1) {
            const probe = newFlow(files[0][0], files, this.library);
            try {
                const chains = await listChains(probe, (...a) => this.run(...a));
                if (isPartFile('', chains.length)) part = files[0];
            } catch {
                // Not a file spanrel-curves reads: the page takes it as a line file, and spanrel says what is wrong.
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
            ? `Library: ${top || 'folder'} (${this.library.length} files), as ldraw in the command lines`
            : fileList.length > 0 ? 'That folder holds no p/, parts/ or models/ files of a library.' : '';
        if (this.flow) {
            const files = this.flow.files;
            this.enter(this.flow.partName, [...files]);
        }
    }

    async enter(partName, files) {
        const generation = ++this.generation;
        const flow = newFlow(partName, files, this.library);
        this.flow = flow;
        this.ui.panel.hidden = false;
        this.page.updateFileButtons();
        this.ui.name.textContent = partName;
        this.ui.chains.replaceChildren();
        this.ui.savePart.disabled = true;
        this.ui.addStrip.disabled = true;
        this.preview = null;
        this.showStrips();
        this.ui.note.textContent = `Reading ${partName}…`;
        this.ui.saveNote.textContent = '';
        this.check.hide();
        let chains;
        try {
            chains = await listChains(flow, (...a) => this.run(...a));
        } catch (error) {
            if (generation !== this.generation) return;
            this.ui.note.textContent = '';
            this.page.showPageMessage(error.message, 'files');
            this.showChains();
            return;
        }
        if (generation !== this.generation) return;
        const others = new Set(files.map(([name]) => name.split('/').pop())).size - 1;
        this.ui.note.textContent = `${chains.length} ${chains.length === 1 ? 'chain' : 'chains'} of edges` +
            (others > 0 ? `, with ${others} sub-${others === 1 ? 'file' : 'files'} beside it` : '') +
            (chains.length < 2 ? '; a surface needs two.' : '. Click a chain in the view for line 1, then one for line 2, or choose them here.');
        this.nextLine = 1;
        this.showChains();
        if (chains.length >= 2) await this.writeLines();
        else this.page.redraw();
    }

    leave() {
        this.generation++;
        this.flow = null;
        this.written = [];
        this.curveChains = [];
        this.preview = null;
        this.ui.facing.textContent = '';
        this.ui.strips.textContent = '';
        this.ui.panel.hidden = true;
        this.check.hide();
        this.ui.chains.replaceChildren();
        this.ui.commands.value = '';
        this.page.updateFileButtons();
    }

    // ---- choosing the lines ---------------------------------------------------

    chooseByClick(number) {
        const flow = this.flow;
        const which = this.nextLine;
        if (flow[which === 1 ? 'line1' : 'line2'] !== number) this.choose(which, number);
        this.nextLine = which === 1 ? 2 : 1;
    }

    async choose(which, number) {
        chooseChain(this.flow, which, number);
        this.showChains();
        await this.writeLines();
    }

    /// Writes the line files of lines 1 and 2 into the page's folder, in
    /// place of those written before, and runs spanrel on them.
    async writeLines() {
        const flow = this.flow;
        const generation = this.generation;
        const chosen = [flow.line1, flow.line2];
        let written;
        try {
            written = await writeLineFiles(flow, (...a) => this.run(...a));
        } catch (error) {
            this.page.showPageMessage(error.message, 'files');
            return;
        }
        if (generation !== this.generation || flow.line1 !== chosen[0] || flow.line2 !== chosen[1]) return;
        const folder = this.page.state.folder;
        for (const [name] of this.written) folder.delete(name);
        for (const [name, bytes] of written) folder.set(name, bytes);
        this.written = written;
        this.page.state.folderVersion++;
        this.page.useLineFiles(written[0][0], written[1][0]);
        this.showCommands();
    }

    /// The chain list: a row per chain with its two choices.
    showChains() {
        const flow = this.flow;
        const rows = flow.chains.map((chain) => {
            const row = document.createElement('tr');
            row.dataset.chain = String(chain.number);
            const head = document.createElement('th');
            head.scope = 'row';
            head.textContent = String(chain.number);
            const summary = document.createElement('td');
            summary.textContent = chainSummary(chain);
            row.append(head, summary);
            for (const which of [1, 2]) {
                const cell = document.createElement('td');
                const radio = document.createElement('input');
                radio.type = 'radio';
                radio.name = `part-line${which}`;
                radio.value = String(chain.number);
                radio.checked = flow[`line${which}`] === chain.number;
                radio.setAttribute('aria-label', `Chain ${chain.number} as line ${which}`);
                radio.addEventListener('change', () => this.choose(which, chain.number));
                cell.appendChild(radio);
                row.appendChild(cell);
            }
            const line = flow.line1 === chain.number ? 1 : flow.line2 === chain.number ? 2 : 0;
            if (line) row.className = `line${line}`;
            // The chain under the pointer or the keyboard is drawn wider in the view.
            const show = () => this.highlightChain(chain.number);
            const hide = () => this.highlightChain(0);
            row.addEventListener('pointerenter', show);
            row.addEventListener('pointerleave', hide);
            row.addEventListener('focusin', show);
            row.addEventListener('focusout', hide);
            return row;
        });
        this.ui.chains.replaceChildren(...rows);
    }

    highlightChain(number) {
        const view = this.page.state.view;
        if (!view) return;
        view.highlight(number === 0 ? -1 : this.curveChains.indexOf(number));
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
            const kept = this.flow.strips.flatMap((strip) => preview.facets.get(strip.surfaceName) || []);
            shown = withStrips(shown, kept, preview.joins, this.flipped());
        }
        return shown;
    }

    /// The preview of the run on show, or null.
    currentPreview() {
        const preview = this.preview;
        return preview && preview.result === this.page.state.result ? preview : null;
    }

    /// The polylines the view draws in part mode: the run's two curves (line
    /// 1 and line 2, with their direction and start as spanrel walks them),
    /// then every other chain of the part. Sets which chain each one is.
    curvesFor(runCurves) {
        if (!this.active) return runCurves;
        const flow = this.flow;
        const curves = [];
        this.curveChains = [];
        const shownLines = runCurves.length === 2 && this.written.length === 2;
        if (shownLines) {
            runCurves.forEach((curve, k) => {
                const number = k === 0 ? flow.line1 : flow.line2;
                curves.push({ ...curve, name: `Chain ${number}, line ${k + 1}: ${chainSummary(flow.chains[number - 1])}` });
                this.curveChains.push(number);
            });
        }
        for (const chain of flow.chains) {
            const line = chain.number === flow.line1 ? 1 : chain.number === flow.line2 ? 2 : 0;
            if (shownLines && line) continue;
            const colour = line === 1 ? COLOURS.line1 : line === 2 ? COLOURS.line2 : CHAIN_COLOUR;
            const role = line ? `line ${line}` : `click to make it line ${this.nextLine}`;
            for (const points of chainPolylines(chain)) {
                curves.push({ points, colour, name: `Chain ${chain.number} (${role}): ${chainSummary(chain)}` });
                this.curveChains.push(chain.number);
            }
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
        if (surface && result.exitCode === 0) lines.push(partCommandLine(flow, surface, this.header(), this.flipped()));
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
        this.ui.saveNote.textContent = ours ? '' : `Save as part needs the line files ${chainFileName(this.flow.partName, this.flow.line1)} and ` +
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
            preview = await previewPart(this.flow, (...a) => this.run(...a), surfaceName, result.surface, this.header());
        } catch (error) {
            if (generation === this.generation && this.page.state.result === result) this.ui.facing.textContent = error.message;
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
        this.showChains();
        await this.writeLines();
    }

    /// What the strips kept so far are.
    showStrips() {
        const strips = this.flow ? this.flow.strips : [];
        this.ui.strips.textContent = strips.length === 0 ? ''
            : `Strips kept for the part: ${strips.map((strip) => `chains ${strip.line1} and ${strip.line2}`).join(', ')}; ` +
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
            this.ui.saveNote.textContent = `The check of ${part.name}: ${findingsSummary(part.findings)}.`;
            this.check.show(part, () => this.download(part));
            return;
        }
        this.download(part);
    }

    download(part) {
        this.page.download(part.bytes, part.name);
        const checked = part.findings.length > 0 ? `the check: ${findingsSummary(part.findings)}` : 'the check finds nothing';
        this.ui.saveNote.textContent = `Saved ${part.name}; ${checked}.` + (part.warnings ? ' ' + part.warnings.trim() : '');
    }
}
