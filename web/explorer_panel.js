// The page's hints and options explorer: the hints under the view for the
// run on show, each with a button that applies it, and the explorer, which
// runs the candidates of that run (the four option combinations, or every
// start of loop 2) in a worker of its own and lists each as a small picture
// with its measures, the best marked. What is worth a hint and how the
// candidates compare is explorer.js; this is what the page shows of it.
import { SurfaceView } from './view.js';
import { candidates, hintsFor, isClosed } from './explorer.js';
import { compareMeasures, THIN_CORNER_DEGREES } from './measures.js';
import { WorkerClient } from './worker_client.js';

const MEASURE_NAMES = [
    ['against', 'facets against the rest'], ['sharpestFold', 'sharpest fold'], ['fans', 'fan hubs'],
    ['thin', `thin triangles (corner < ${THIN_CORNER_DEGREES}°)`],
    ['quads', 'quads'], ['triangles', 'triangles'],
];

const $ = (id) => document.getElementById(id);

export class ExplorerPanel {
    /// `page`: what the page lends the panel: `state` (its folder and the run
    /// on show), `commandLine` (the tool's command line, command.js),
    /// `controls` (the -r and -s check boxes, the -l field and the two line
    /// file selects), `workerUrl()`, `readControls()`, `fillFileSelect(select,
    /// chosen)`, `onControlsChanged()` which makes the command line and runs
    /// it, `runCurves(result, args)` and `download(bytes, name)`.
    constructor(page) {
        this.page = page;
        this.generation = 0;    // grows with every exploring, so that old answers are dropped
        this.client = null;     // the explorer's own worker
        this.runs = 0;
        this.entries = [];      // the candidates run so far: { candidate, measures, picture }
        this.done = false;
        this.thumbnails = null; // the view that draws the pictures
        this.ui = {
            hintsPanel: $('hints-panel'), hints: $('hints'), explore: $('explore'),
            exploreTurns: $('explore-turns'), explorer: $('explorer'), list: $('explorer-list'),
            note: $('explorer-note'), status: $('explorer-status'),
        };
        this.ui.explore.addEventListener('click', () => this.explore(false));
        this.ui.exploreTurns.addEventListener('click', () => this.explore(true));
    }

    /// The hints under the view for the run on show, and the explorer's buttons.
    /// Focus on a control of the panel that goes away moves to one that stays.
    showHints(result) {
        const { ui } = this;
        const focused = ui.hintsPanel.contains(document.activeElement) ? document.activeElement
            : null;
        const focusedHint = focused && focused.closest('#hints li')
            ? focused.closest('#hints li').dataset.hint : null;
        this.close();
        const hints = hintsFor(result, this.page.readControls());
        ui.hints.replaceChildren(...hints.map((hint) => {
            const item = document.createElement('li');
            item.dataset.hint = hint.id;
            const text = document.createElement('span');
            text.textContent = hint.text;
            item.appendChild(text);
            if (hint.action) {
                const button = document.createElement('button');
                button.type = 'button';
                button.textContent = hint.button;
                button.addEventListener('click', () => this.applyHint(hint.action, hint.value));
                item.appendChild(button);
            }
            return item;
        }));
        const shown = result.exitCode === 0 && Boolean(result.surface);
        ui.hintsPanel.hidden = !shown && hints.length === 0;
        ui.explore.hidden = !shown;
        ui.exploreTurns.hidden =
            !(shown && result.curves && isClosed(result.curves[0]) && isClosed(result.curves[1]));
        if (focused && !(document.activeElement && ui.hintsPanel.contains(document.activeElement) &&
            document.activeElement.offsetParent !== null)) {
            this.keepFocus(focusedHint);
        }
    }

    /// Focus for a control of the panel that went away: the button of the
    /// same hint when it is still there, else the first hint's button, else
    /// the explorer's button, else the -r check box.
    keepFocus(hintId) {
        const { ui } = this;
        const same = hintId ? ui.hints.querySelector(`li[data-hint="${hintId}"] button`) : null;
        const target = [same, ui.hints.querySelector('button'), ui.explore,
            this.page.controls.reverse]
            .find((element) => element && element.offsetParent !== null);
        if (target) target.focus();
    }

    /// No surface is on show: the explorer closed and the hints hidden.
    hide() {
        this.close();
        this.ui.hintsPanel.hidden = true;
    }

    /// A hint's button: the option it names set, and focus on that option's
    /// control, which stays when the hints are made anew.
    applyHint(action, value) {
        const { controls } = this.page;
        if (action === 'turn') {
            this.ui.exploreTurns.focus();
            this.explore(true, true);
            return;
        }
        if (action === 'reverse') {
            controls.reverse.checked = !controls.reverse.checked;
            controls.reverse.focus();
        }
        if (action === 'sequential' || action === 'add-s') {
            controls.sequential.checked = true;
            controls.sequential.focus();
        }
        if (action === 'length') {
            controls.length.value = String(value);
            controls.length.focus();
        }
        this.page.onControlsChanged();
    }

    close() {
        const { ui } = this;
        this.generation++;
        this.entries = [];
        this.done = false;
        ui.explorer.hidden = true;
        ui.list.replaceChildren();
        ui.status.textContent = '';
    }

    /// Runs one candidate in the explorer's own worker, so that the page's
    /// runs never wait for it; null when the run gives no answer.
    run(args, files) {
        if (!this.client) this.client = new WorkerClient(this.page.workerUrl());
        // Each run its own version: the worker keeps no polylines of another.
        return this.client.request({ type: 'run', args, files, folderVersion: -++this.runs })
            .catch(() => null);
    }

    /// A small picture of a candidate's surface, drawn by a view of its own.
    thumbnail(result, args) {
        if (!this.thumbnails) {
            const holder = document.createElement('div');
            holder.id = 'thumbnail-view';
            holder.setAttribute('aria-hidden', 'true');
            holder.inert = true;
            document.body.appendChild(holder);
            this.thumbnails = new SurfaceView(holder);
            this.thumbnails.renderer.domElement.tabIndex = -1;
        }
        this.thumbnails.show(result.geometry, this.page.runCurves(result, args), true);
        return this.thumbnails.renderer.domElement.toDataURL('image/png');
    }

    /// Runs the candidates of the shown run one by one and shows each as it
    /// comes: the four option combinations, or with `turns` the starts of
    /// loop 2. With `adoptBest` the best is taken at the end.
    async explore(turns, adoptBest = false) {
        const { ui } = this;
        const { state } = this.page;
        const shown = state.result;
        if (!shown || shown.exitCode !== 0) return;
        this.close();
        const generation = this.generation;
        const list = candidates(this.page.commandLine, shown.reading, shown.args, state.folder,
            turns);
        ui.explorer.hidden = false;
        ui.note.textContent = turns
            ? 'Each start of loop 2 is a copy of line file 2 with its lines rotated; ' +
              'a click on Use this adds that copy to the files.'
            : 'The four combinations of -r and -s, with the other options as they are.';
        for (const [index, candidate] of list.entries()) {
            ui.status.textContent = `Running ${index + 1} of ${list.length}…`;
            const files = {};
            for (const [name, bytes] of state.folder) files[name] = bytes;
            if (candidate.extra) files[candidate.extra.name] = candidate.extra.bytes;
            const result = await this.run(candidate.args, files);
            if (generation !== this.generation) return;
            if (!result || result.exitCode !== 0 || !result.geometry) continue;
            const entry = {
                candidate, measures: result.geometry.measures,
                picture: this.thumbnail(result, candidate.args),
            };
            this.entries.push(entry);
            this.showEntries();
        }
        this.done = true;
        const best = this.bestEntry();
        ui.status.textContent = best ? `${this.entries.length} compared; the best is marked.`
            : `${this.entries.length} compared; ` +
              'none makes a surface with facets, so none is marked best.';
        if (adoptBest && best) this.adopt(best.candidate);
    }

    /// The best entry by its measures; never an empty surface, nor one worse
    /// than the run on show. undefined when there is none.
    bestEntry() {
        const shown = this.page.state.result;
        const shownMeasures = shown && shown.geometry && shown.geometry.measures;
        return [...this.entries]
            .filter(({ measures }) => measures.facets > 0 &&
                !(shownMeasures && shownMeasures.facets > 0 &&
                    compareMeasures(measures, shownMeasures) > 0))
            .sort((a, b) => compareMeasures(a.measures, b.measures))[0];
    }

    showEntries() {
        const best = this.bestEntry();
        this.ui.list.replaceChildren(...this.entries.map((entry) => {
            const item = document.createElement('li');
            if (entry === best) item.className = 'best';
            const title = document.createElement('h3');
            title.textContent = entry.candidate.label + (entry === best ? ' (best)' : '');
            const picture = document.createElement('img');
            picture.src = entry.picture;
            picture.alt = `The surface with ${entry.candidate.label}`;
            const measures = document.createElement('dl');
            for (const [key, name] of MEASURE_NAMES) {
                const term = document.createElement('dt');
                term.textContent = name;
                const value = document.createElement('dd');
                value.textContent = key === 'sharpestFold' ? `${entry.measures[key].toFixed(0)}°`
                    : String(entry.measures[key]);
                measures.append(term, value);
            }
            const use = document.createElement('button');
            use.type = 'button';
            use.textContent = `Use ${entry.candidate.label}`;
            use.addEventListener('click', () => this.adopt(entry.candidate));
            item.append(title, picture, measures, use);
            if (entry.candidate.extra) {
                const keep = document.createElement('button');
                keep.type = 'button';
                keep.textContent = `Save ${entry.candidate.extra.name}`;
                const { bytes, name } = entry.candidate.extra;
                keep.addEventListener('click', () => this.page.download(bytes, name));
                item.appendChild(keep);
            }
            return item;
        }));
    }

    /// Takes a candidate: its switches into the controls and, for a turned
    /// loop, its copy of line file 2 into the files, as line file 2.
    adopt(candidate) {
        const { state, controls } = this.page;
        // The button that opened the explorer keeps the focus when it closes.
        (candidate.turn === undefined ? this.ui.explore : this.ui.exploreTurns).focus();
        controls.reverse.checked = candidate.switches.includes('reverse');
        controls.sequential.checked = candidate.switches.includes('sequential');
        if (candidate.extra) {
            state.folder.set(candidate.extra.name, candidate.extra.bytes);
            state.folderVersion++;
            this.page.fillFileSelect(controls.lineFile1, controls.lineFile1.value);
            this.page.fillFileSelect(controls.lineFile2, candidate.extra.name);
        } else {
            this.page.fillFileSelect(controls.lineFile2, candidate.args[candidate.args.length - 2]);
        }
        this.page.onControlsChanged();
    }
}
