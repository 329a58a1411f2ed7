// The page: files and options in, the tool's run in a worker, its console,
// its surface in 3D and the Save button out.
import { commandArguments, commandFromControls, controlsFromArguments } from './command.js';
import { SurfaceView, COLOURS, MAX_OUTLINED_TRIANGLES } from './view.js';
import { candidates, compareMeasures, hintsFor, isClosed } from './explorer.js';
import { PartMode } from './part_mode.js';

const MAX_FILE_BYTES = 32 * 1024 * 1024;    // one dropped or opened file
const MAX_FOLDER_BYTES = 128 * 1024 * 1024; // all files of the page together
const RUN_TIME_LIMIT_MS = 20000;            // a run still going then is stopped
const PREEMPT_AFTER_MS = 500;               // a newer request stops a run this old
const EXAMPLE_FILES = ['lower-arc.dat', 'upper-arc.dat'];

const $ = (id) => document.getElementById(id);
const ui = {
    dropZone: $('drop-zone'), openFiles: $('open-files'), openButton: $('open-button'),
    loadExample: $('load-example'), clearFiles: $('clear-files'), swap: $('swap-files'),
    emptyView: $('empty-view'), emptyExample: $('empty-example'), emptyOpen: $('empty-open'),
    lineFile1: $('line-file1'), lineFile2: $('line-file2'), surfaceFile: $('surface-file'),
    reverse: $('option-r'), sequential: $('option-s'), bias: $('option-b'), biasValue: $('bias-value'),
    biasNote: $('bias-note'), length: $('option-l'), command: $('command-line'), copy: $('copy-command'),
    note: $('command-note'), save: $('save'), status: $('status'), pageMessage: $('page-message'),
    viewPanel: $('view-panel'), view: $('view'), toolMessage: $('tool-message'), resetView: $('reset-view'),
    showEdges: $('show-edges'), console: $('console'), exitCode: $('exit-code'),
    hintsPanel: $('hints-panel'), hints: $('hints'), explore: $('explore'), exploreTurns: $('explore-turns'),
    explorer: $('explorer'), explorerList: $('explorer-list'), explorerNote: $('explorer-note'),
    explorerStatus: $('explorer-status'),
};

// Everything the page knows; also read by the browser tests.
const state = {
    folder: new Map(),    // file name -> bytes, the working folder of every run
    folderVersion: 0,     // grows with every change of the folder
    filesTaken: 0,        // grows when a drop or an opening of files is done
    framedKey: '',        // files of the surface the camera was framed for
    worker: null,
    workerReady: false,
    texts: null,          // the tool's console texts, from the tool
    running: null,        // the request the worker is on
    pending: null,        // the newest request waiting for it
    lastRequestId: 0,     // the newest request made
    watchdog: 0,
    nextId: 1,
    result: null,         // the last result shown
    ready: false,
    timings: { interactiveMs: null, runs: [] },
    view: null,
    explorer: { generation: 0, worker: null, waiting: new Map(), nextId: 1, entries: [], done: false, thumbnails: null },
};
window.spanrelPage = state;

// ---- part mode ---------------------------------------------------------

/// What the part mode uses of the page.
const partMode = new PartMode({
    state,
    workerUrl,
    download,
    showPageMessage,
    updateFileButtons,
    /// Two files of the folder as line files 1 and 2, and their run.
    useLineFiles(name1, name2) {
        fillFileSelect(ui.lineFile1, name1);
        fillFileSelect(ui.lineFile2, name2);
        if (ui.pageMessage.dataset.kind === 'files') showPageMessage('');
        onControlsChanged();
    },
    /// The run on show drawn again, or the part's chains alone.
    redraw() {
        if (!state.view) return;
        const result = state.result;
        if (result && result.exitCode === 0 && result.geometry) {
            state.view.show(partMode.geometryFor(result.geometry), partMode.curvesFor(runCurves(result, result.args)), false);
        } else {
            ui.emptyView.hidden = true;
            state.view.show(null, partMode.curvesFor([]), true);
        }
    },
});
state.partMode = partMode;

/// Shows a message of the page (not of the tool); `kind` 'run' for one about
/// a run, which the next result replaces, 'files' for one about the files.
function showPageMessage(text, kind = 'run') {
    ui.pageMessage.textContent = text;
    ui.pageMessage.hidden = text === '';
    ui.pageMessage.dataset.kind = kind;
}

// ---- the worker -------------------------------------------------------------

/// The worker's script: the one-file page carries it (with the tool) in the
/// page itself; the served page loads it from its file.
function workerUrl() {
    const inline = document.getElementById('spanrel-worker');
    if (!inline) return 'worker.js';
    if (!state.inlineWorkerUrl) {
        state.inlineWorkerUrl = URL.createObjectURL(new Blob([inline.textContent], { type: 'text/javascript' }));
    }
    return state.inlineWorkerUrl;
}

function startWorker() {
    state.workerReady = false;
    state.worker = new Worker(workerUrl());
    state.worker.onmessage = (event) => onWorkerMessage(event.data);
    state.worker.onerror = (event) => {
        event.preventDefault();
        stopRun('The tool could not be loaded or stopped unexpectedly (' + (event.message || 'worker error') + ').');
    };
}

function restartWorker() {
    clearTimeout(state.watchdog);
    state.worker.terminate();
    state.running = null;
    startWorker();
}

/// Ends the run in progress with a page message, and starts a fresh worker.
function stopRun(message) {
    restartWorker();
    showPageMessage(message);
    ui.status.textContent = 'Stopped.';
    if (state.pending) send(state.pending);
}

function send(request) {
    state.pending = null;
    state.running = request;
    request.sentAt = performance.now();
    ui.status.textContent = 'Running…';
    // The page keeps its files: the worker gets copies.
    state.worker.postMessage({
        type: 'run', id: request.id, args: request.args, files: request.files, folderVersion: request.folderVersion,
    });
    clearTimeout(state.watchdog);
    state.watchdog = setTimeout(() => stopRun(
        `The run took longer than ${RUN_TIME_LIMIT_MS / 1000} s and was stopped. ` +
        'Change the files or options to run again.'), RUN_TIME_LIMIT_MS);
}

function onWorkerMessage(message) {
    if (message.type === 'ready') {
        state.workerReady = true;
        if (!state.texts) state.texts = consoleReader(message.texts);
        if (!state.ready) becomeReady();
        if (state.pending && !state.running) send(state.pending);
        return;
    }
    if (message.type === 'failed') {
        stopRun('The tool could not be loaded: ' + message.message);
        return;
    }
    if (!state.running || message.id !== state.running.id) return;
    clearTimeout(state.watchdog);
    const request = state.running;
    state.running = null;
    if (message.type === 'crashed') {
        showPageMessage('The run stopped without an answer from the tool (' + message.message +
            '). The input is probably too large for the page; the command-line tool has no such limit.');
        ui.status.textContent = 'Stopped.';
    } else if (request.folderVersion === state.folderVersion || !state.pending) {
        showResult(request, message);
    }
    if (state.pending) send(state.pending);
}

// ---- runs -----------------------------------------------------------------

/// Runs the command line now, or as soon as the worker is free; a run that
/// has gone on too long for an interactive page is given up for the newer one.
function requestRun(inputAt) {
    const args = commandArguments(ui.command.value);
    if (args === null) return;
    const files = {};
    for (const [name, bytes] of state.folder) files[name] = bytes;
    const request = {
        id: state.nextId++, args, files, inputAt: inputAt ?? performance.now(), folderVersion: state.folderVersion,
    };
    state.lastRequestId = request.id;
    if (!state.workerReady) {
        state.pending = request;
    } else if (state.running) {
        state.pending = request;
        if (performance.now() - state.running.sentAt > PREEMPT_AFTER_MS) {
            restartWorker(); // the fresh worker takes the pending request once ready
        }
    } else {
        send(request);
    }
}

const decoder = new TextDecoder('utf-8');

/// A pattern for one of the tool's console formats: %d a count, %g a
/// number as the console writes it, %s a name.
function formatPattern(format) {
    const escaped = format.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    return escaped.replace(/%d/g, '\\d+').replace(/%g/g, '[-+0-9.a-z]+').replace(/%s/g, '.*');
}

/// How the page reads a transcript, from the tool's own console texts: the
/// lines of a run that goes to plan (banner, option echoes, phase headings
/// and counts) and the failure messages.
function consoleReader(texts) {
    const progress = [...texts.banner.split('\n'), texts.quitPrompt].map((line) => new RegExp(`^${formatPattern(line)}$`));
    for (const format of [...texts.echoes, ...texts.progress]) progress.push(new RegExp(`^${formatPattern(format)}$`));
    return { ...texts, progress };
}

/// The class of a console line: any other line is the tool's warning in a
/// run that made its surface, and its failure message in one that did not.
function lineClass(line, exitCode) {
    if (state.texts.progress.some((pattern) => pattern.test(line))) return '';
    return exitCode === 0 ? 'warning' : 'error';
}

function showConsole(text, exitCode) {
    ui.console.replaceChildren();
    const lines = text.split('\n');
    lines.forEach((line, i) => {
        const span = document.createElement('span');
        const kind = lineClass(line, exitCode);
        if (kind) span.className = kind;
        span.textContent = line + (i < lines.length - 1 ? '\n' : '');
        ui.console.appendChild(span);
    });
}

/// The tool's own message of a failed run: its console without the banner
/// and the quit prompt.
function failureMessage(text) {
    const { banner, quitPrompt } = state.texts;
    let message = text.startsWith(banner) ? text.slice(banner.length) : text;
    if (message.endsWith(quitPrompt)) message = message.slice(0, -quitPrompt.length);
    return message.trim();
}

function baseName(name) {
    return name.split(/[\\/]/).pop() || 'surface.dat';
}

/// The two input curves of a run, for the view.
function runCurves(result, args) {
    if (!result.curves) return [];
    const count = args.length;
    return [
        { points: result.curves[0], colour: COLOURS.line1, name: `Line file 1: ${args[count - 3]}` },
        { points: result.curves[1], colour: COLOURS.line2, name: `Line file 2: ${args[count - 2]}` },
    ];
}

/// Empties the view, the console and Save: no surface is on show.
function showNoSurface() {
    state.result = null;
    ui.save.disabled = true;
    ui.console.replaceChildren();
    ui.exitCode.textContent = '';
    ui.exitCode.className = '';
    ui.toolMessage.hidden = true;
    if (state.view) {
        state.view.clear();
        state.view.render();
    }
    state.framedKey = '';
    closeExplorer();
    ui.hintsPanel.hidden = true;
}

function showResult(request, result) {
    const text = decoder.decode(result.transcript);
    result.args = request.args;
    result.text = text;
    state.result = result;
    showConsole(text, result.exitCode);
    showToolOptions(result.options);
    ui.exitCode.textContent = `exit code ${result.exitCode}`;
    ui.exitCode.className = result.exitCode === 0 ? '' : 'failed';
    ui.emptyView.hidden = true;
    if (ui.pageMessage.dataset.kind === 'run') showPageMessage('');
    const timing = {
        id: request.id, inputAt: request.inputAt, sentAt: request.sentAt, resultAt: performance.now(),
        runMs: result.runMs, stages: result.stages, origin: performance.timeOrigin,
    };
    state.timings.runs.push(timing);
    if (result.exitCode === 0 && result.surface) {
        ui.toolMessage.hidden = true;
        ui.save.disabled = false;
        ui.status.textContent = `Surface ready: ${baseName(request.args[request.args.length - 1])}, ${result.surface.length} bytes.`;
        const count = request.args.length;
        // The camera is framed anew for other files, not for other options.
        const key = JSON.stringify([request.folderVersion, request.args[count - 3], request.args[count - 2]]);
        if (state.view && result.geometry) {
            state.view.show(partMode.geometryFor(result.geometry), partMode.curvesFor(runCurves(result, request.args)),
                key !== state.framedKey);
            state.framedKey = key;
            const outlined = state.view.stats.triangles <= MAX_OUTLINED_TRIANGLES;
            ui.showEdges.disabled = !outlined;
            ui.showEdges.parentElement.title = outlined ? ''
                : `Facet edges are not drawn on a surface of more than ${MAX_OUTLINED_TRIANGLES} triangles.`;
        } else if (state.view) {
            state.view.clear();
            state.view.render();
            showPageMessage(`The surface (${(result.surface.length / 1048576).toFixed(0)} MiB) is too large ` +
                'to draw here; Save still gives the whole file.');
        }
    } else {
        ui.save.disabled = true;
        ui.toolMessage.hidden = false;
        const pre = document.createElement('pre');
        pre.textContent = failureMessage(text) || `The tool ended with exit code ${result.exitCode}.`;
        ui.toolMessage.replaceChildren(pre);
        ui.status.textContent = `No surface: the tool ended with exit code ${result.exitCode}.`;
    }
    showHints(result, request.args);
    partMode.onResult(result);
    timing.shownAt = performance.now();
    requestAnimationFrame(() => { timing.renderedAt = performance.now(); });
}

// ---- hints and the explorer ------------------------------------------------

/// The hints under the view for the run on show, and the explorer's buttons.
function showHints(result, args) {
    closeExplorer();
    const hints = hintsFor(result, args, readControls());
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
            button.addEventListener('click', () => applyHint(hint.action));
            item.appendChild(button);
        }
        return item;
    }));
    const shown = result.exitCode === 0 && Boolean(result.surface);
    ui.hintsPanel.hidden = !shown && hints.length === 0;
    ui.explore.hidden = !shown;
    ui.exploreTurns.hidden = !(shown && result.curves && isClosed(result.curves[0]) && isClosed(result.curves[1]));
}

function applyHint(action) {
    if (action === 'reverse') ui.reverse.checked = !ui.reverse.checked;
    if (action === 'sequential' || action === 'add-s') ui.sequential.checked = true;
    if (action === 'turn') {
        explore(true, true);
        return;
    }
    onControlsChanged();
}

function closeExplorer() {
    state.explorer.generation++;
    state.explorer.entries = [];
    state.explorer.done = false;
    ui.explorer.hidden = true;
    ui.explorerList.replaceChildren();
    ui.explorerStatus.textContent = '';
}

/// Runs one explorer candidate in the explorer's own worker, so that the
/// page's runs never wait for it.
function explorerRun(args, files) {
    const explorer = state.explorer;
    if (!explorer.worker) {
        explorer.worker = new Worker(workerUrl());
        explorer.worker.onmessage = ({ data }) => {
            const resolve = explorer.waiting.get(data.id);
            if (resolve) {
                explorer.waiting.delete(data.id);
                resolve(data);
            }
        };
    }
    const id = explorer.nextId++;
    return new Promise((resolve) => {
        explorer.waiting.set(id, resolve);
        explorer.worker.postMessage({ type: 'run', id, args, files, folderVersion: -id });
    });
}

/// A small picture of a candidate's surface, drawn by a view of its own.
function thumbnail(result, args) {
    const explorer = state.explorer;
    if (!explorer.thumbnails) {
        const holder = document.createElement('div');
        holder.id = 'thumbnail-view';
        holder.setAttribute('aria-hidden', 'true');
        holder.inert = true;
        document.body.appendChild(holder);
        explorer.thumbnails = new SurfaceView(holder);
        explorer.thumbnails.renderer.domElement.tabIndex = -1;
    }
    explorer.thumbnails.show(result.geometry, runCurves(result, args), true);
    return explorer.thumbnails.renderer.domElement.toDataURL('image/png');
}

const MEASURE_NAMES = [
    ['against', 'facets against the rest'], ['sharpestFold', 'sharpest fold'], ['fans', 'fan hubs'],
    ['thin', 'thin triangles (corner < 5°)'],
    ['quads', 'quads'], ['triangles', 'triangles'],
];

/// Runs the candidates of the shown run one by one and shows each as it
/// comes: the four option combinations, or with `turns` the starts of loop
/// 2. With `adoptBest` the best is taken at the end.
async function explore(turns, adoptBest = false) {
    const shown = state.result;
    if (!shown || shown.exitCode !== 0) return;
    closeExplorer();
    const generation = state.explorer.generation;
    const list = candidates(shown.args, state.folder, turns);
    ui.explorer.hidden = false;
    ui.explorerNote.textContent = turns
        ? 'Each start of loop 2 is a copy of line file 2 with its lines rotated; a click on Use this adds that copy to the files.'
        : 'The four combinations of -r and -s, with the other options as they are.';
    for (const [index, candidate] of list.entries()) {
        ui.explorerStatus.textContent = `Running ${index + 1} of ${list.length}…`;
        const files = {};
        for (const [name, bytes] of state.folder) files[name] = bytes;
        if (candidate.extra) files[candidate.extra.name] = candidate.extra.bytes;
        const result = await explorerRun(candidate.args, files);
        if (generation !== state.explorer.generation) return;
        if (result.type !== 'result' || result.exitCode !== 0 || !result.geometry) continue;
        const entry = { candidate, measures: result.geometry.measures, picture: thumbnail(result, candidate.args) };
        state.explorer.entries.push(entry);
        showExplorerEntries();
    }
    state.explorer.done = true;
    ui.explorerStatus.textContent = `${state.explorer.entries.length} compared; the best is marked.`;
    const best = bestEntry();
    if (adoptBest && best) adopt(best.candidate);
}

function bestEntry() {
    return [...state.explorer.entries].sort((a, b) => compareMeasures(a.measures, b.measures))[0];
}

function showExplorerEntries() {
    const best = bestEntry();
    ui.explorerList.replaceChildren(...state.explorer.entries.map((entry) => {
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
            value.textContent = key === 'sharpestFold' ? `${entry.measures[key].toFixed(0)}°` : String(entry.measures[key]);
            measures.append(term, value);
        }
        const use = document.createElement('button');
        use.type = 'button';
        use.textContent = 'Use this';
        use.addEventListener('click', () => adopt(entry.candidate));
        item.append(title, picture, measures, use);
        if (entry.candidate.extra) {
            const keep = document.createElement('button');
            keep.type = 'button';
            keep.textContent = `Save ${entry.candidate.extra.name}`;
            keep.addEventListener('click', () => download(entry.candidate.extra.bytes, entry.candidate.extra.name));
            item.appendChild(keep);
        }
        return item;
    }));
}

/// Takes a candidate: its switches into the controls and, for a turned
/// loop, its copy of line file 2 into the files, as line file 2.
function adopt(candidate) {
    ui.reverse.checked = candidate.switches.includes('-r');
    ui.sequential.checked = candidate.switches.includes('-s');
    if (candidate.extra) {
        state.folder.set(candidate.extra.name, candidate.extra.bytes);
        state.folderVersion++;
        fillFileSelect(ui.lineFile1, ui.lineFile1.value);
        fillFileSelect(ui.lineFile2, candidate.extra.name);
    } else {
        fillFileSelect(ui.lineFile2, candidate.args[candidate.args.length - 2]);
    }
    onControlsChanged();
}

// ---- controls and the command line ----------------------------------------------

function readControls() {
    return {
        reverse: ui.reverse.checked,
        sequential: ui.sequential.checked,
        bias: Number(ui.bias.value),
        lengthText: ui.length.value,
        lineFile1: ui.lineFile1.value,
        lineFile2: ui.lineFile2.value,
        surfaceFile: ui.surfaceFile.value,
    };
}

function fillFileSelect(select, chosen) {
    const names = [...state.folder.keys()];
    if (chosen && !state.folder.has(chosen)) names.push(chosen);
    if (!chosen) names.unshift('');
    select.replaceChildren(...names.map((name) => {
        const option = document.createElement('option');
        option.value = name;
        option.textContent = name === '' ? '(none)' : state.folder.has(name) ? name : `${name} (not loaded)`;
        return option;
    }));
    select.value = chosen;
}

/// The -b slider is live with -s only; the note says why it is not.
function showBiasState(sequential) {
    ui.bias.disabled = !sequential;
    ui.biasNote.textContent = sequential ? '' : '-b steers the sequential sweep only: turn on -s to use it.';
}

/// Shows the -b value as the tool read it from the command line.
function showToolOptions(options) {
    if (!options || options.status >= 0 || options.bias === null) return;
    ui.bias.value = String(Math.round(Math.max(-100, Math.min(100, options.bias))));
    ui.biasValue.textContent = String(options.bias);
}

/// Sets the controls to what a typed command line says.
function showControls(controls) {
    ui.reverse.checked = controls.reverse;
    ui.sequential.checked = controls.sequential;
    showBiasState(controls.sequential);
    ui.length.value = controls.lengthText;
    fillFileSelect(ui.lineFile1, controls.lineFile1);
    fillFileSelect(ui.lineFile2, controls.lineFile2);
    ui.surfaceFile.value = controls.surfaceFile;
    ui.note.textContent = controls.understood ? ''
        : 'This command line holds something the controls cannot show; it runs as typed.';
}

/// What keeps the controls from a run: a line file not chosen or not
/// loaded; '' when the run can go.
function missingFiles(controls) {
    const missing = [];
    for (const [n, name] of [[1, controls.lineFile1], [2, controls.lineFile2]]) {
        if (!name) missing.push(`choose line file ${n}`);
        else if (!state.folder.has(name)) missing.push(`line file ${n}, ${name}, is not loaded`);
    }
    if (missing.length === 0) return '';
    const text = missing.join(' and ');
    return text[0].toUpperCase() + text.slice(1) + ' (open or drop it) to make a surface.';
}

/// The controls changed: a new command line, and its run when both line
/// files are there.
function onControlsChanged() {
    const controls = readControls();
    showBiasState(controls.sequential);
    ui.biasValue.textContent = ui.bias.value;
    ui.command.value = commandFromControls(controls);
    ui.note.textContent = '';
    updateFileButtons();
    const missing = missingFiles(controls);
    if (missing) {
        showNoSurface();
        ui.emptyView.hidden = state.folder.size > 0;
        ui.status.textContent = missing;
        return;
    }
    requestRun(performance.now());
}

function onCommandTyped() {
    const args = commandArguments(ui.command.value);
    if (args === null) {
        ui.note.textContent = 'Unclosed quote.';
        return;
    }
    showControls(controlsFromArguments(args));
    requestRun(performance.now());
}

// ---- files -------------------------------------------------------------

function folderBytes() {
    let total = 0;
    for (const bytes of state.folder.values()) total += bytes.length;
    return total;
}

function updateFileButtons() {
    ui.clearFiles.disabled = state.folder.size === 0 && !partMode.active;
    ui.swap.disabled = !ui.lineFile1.value && !ui.lineFile2.value;
}

/// Adds files to the folder. Two files at once become line files 1 and 2;
/// a single file fills line file 1, then line file 2. A file refused for
/// its size still takes its place as a line file, shown as not loaded, so
/// that no run mixes the rest with an older file.
async function addFiles(fileList) {
    if (await partMode.takePart(fileList)) {
        state.filesTaken++;
        return;
    }
    const added = [];
    const refused = [];
    for (const file of fileList) {
        added.push(file.name);
        if (file.size > MAX_FILE_BYTES) {
            refused.push(`${file.name} is larger than ${MAX_FILE_BYTES / 1048576} MiB`);
            continue;
        }
        const bytes = new Uint8Array(await file.arrayBuffer());
        const old = state.folder.get(file.name);
        if (folderBytes() - (old ? old.length : 0) + bytes.length > MAX_FOLDER_BYTES) {
            refused.push(`${file.name} would take the page's files beyond ${MAX_FOLDER_BYTES / 1048576} MiB`);
            continue;
        }
        state.folder.set(file.name, bytes);
    }
    state.folderVersion++;
    const controls = readControls();
    if (added.length >= 2) {
        [controls.lineFile1, controls.lineFile2] = added;
    } else if (added.length === 1) {
        if (!state.folder.has(controls.lineFile1)) controls.lineFile1 = added[0];
        else if (!state.folder.has(controls.lineFile2)) controls.lineFile2 = added[0];
        else controls.lineFile2 = added[0];
    }
    if (!controls.surfaceFile) controls.surfaceFile = 'surface.dat';
    showControls({ ...controls, understood: true });
    onControlsChanged();
    if (refused.length) showPageMessage(`Not loaded: ${refused.join('; ')}.`, 'files');
    else if (ui.pageMessage.dataset.kind === 'files') showPageMessage('');
    state.filesTaken++;
}

/// The example's files: carried in the one-file page, fetched otherwise.
async function exampleFiles() {
    const inline = document.getElementById('spanrel-example');
    if (inline) {
        const files = JSON.parse(inline.textContent);
        return EXAMPLE_FILES.map((name) => new File([files[name]], name));
    }
    const files = [];
    for (const name of EXAMPLE_FILES) {
        const response = await fetch('examples/' + name);
        if (!response.ok) throw new Error(`${name}: ${response.status}`);
        files.push(new File([await response.arrayBuffer()], name));
    }
    return files;
}

async function loadExample() {
    let files;
    try {
        files = await exampleFiles();
    } catch (error) {
        showPageMessage('The example could not be loaded: ' + error.message, 'files');
        return;
    }
    ui.surfaceFile.value = 'example.dat';
    await addFiles(files);
}

function clearFiles() {
    partMode.leave();
    state.folder.clear();
    state.folderVersion++;
    showControls({ ...readControls(), lineFile1: '', lineFile2: '', understood: true });
    ui.command.value = '';
    showNoSurface();
    showPageMessage('');
    ui.emptyView.hidden = false;
    updateFileButtons();
    ui.status.textContent = 'No files: open or drop two line files, or load the example.';
}

function swapFiles() {
    const first = ui.lineFile1.value;
    fillFileSelect(ui.lineFile1, ui.lineFile2.value);
    fillFileSelect(ui.lineFile2, first);
    onControlsChanged();
}

function save() {
    const result = state.result;
    if (!result || result.exitCode !== 0 || !result.surface) return;
    download(result.surface, baseName(result.args[result.args.length - 1]));
}

/// Hands `bytes` to the browser as a download named `name`.
function download(bytes, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// ---- start -------------------------------------------------------------

function becomeReady() {
    state.ready = true;
    state.timings.interactiveMs = performance.now();
    if (state.folder.size === 0) ui.status.textContent = 'Ready: open or drop two line files, or load the example.';
}

/// Files dropped anywhere on the page are taken; `highlight` shows where.
function acceptDrops(target, highlight) {
    target.addEventListener('dragover', (event) => {
        event.preventDefault();
        highlight.classList.add('over');
    });
    target.addEventListener('dragleave', () => highlight.classList.remove('over'));
    target.addEventListener('drop', async (event) => {
        event.preventDefault();
        event.stopPropagation();
        highlight.classList.remove('over');
        if (event.dataTransfer && event.dataTransfer.files.length > 0) await addFiles([...event.dataTransfer.files]);
    });
}

function wire() {
    for (const control of [ui.reverse, ui.sequential, ui.bias, ui.length, ui.lineFile1, ui.lineFile2, ui.surfaceFile]) {
        control.addEventListener('input', onControlsChanged);
    }
    ui.command.addEventListener('input', onCommandTyped);
    ui.copy.addEventListener('click', async () => {
        try {
            await navigator.clipboard.writeText(ui.command.value);
            ui.note.textContent = 'Copied.';
        } catch {
            ui.command.select();
            ui.note.textContent = 'Select and copy the command line (the browser refused the clipboard).';
        }
    });
    const openDialog = () => ui.openFiles.click();
    ui.openFiles.addEventListener('change', async () => {
        await addFiles([...ui.openFiles.files]);
        ui.openFiles.value = '';
    });
    ui.openButton.addEventListener('click', openDialog);
    ui.emptyOpen.addEventListener('click', openDialog);
    ui.dropZone.addEventListener('keydown', (event) => {
        if (event.target === ui.dropZone && (event.key === 'Enter' || event.key === ' ')) {
            event.preventDefault();
            openDialog();
        }
    });
    ui.loadExample.addEventListener('click', loadExample);
    ui.emptyExample.addEventListener('click', loadExample);
    ui.clearFiles.addEventListener('click', clearFiles);
    ui.swap.addEventListener('click', swapFiles);
    ui.save.addEventListener('click', save);
    ui.explore.addEventListener('click', () => explore(false));
    ui.exploreTurns.addEventListener('click', () => explore(true));
    ui.resetView.addEventListener('click', () => state.view && state.view.resetView());
    ui.showEdges.addEventListener('change', () => state.view && state.view.setEdgesVisible(ui.showEdges.checked));
    acceptDrops(ui.dropZone, ui.dropZone);
    acceptDrops(ui.viewPanel, ui.viewPanel);
    // A file dropped anywhere else is taken too, and never makes the browser
    // leave the page.
    acceptDrops(window, document.body);
}

function start() {
    wire();
    showControls(controlsFromArguments(['spanrel', '', '', 'surface.dat']));
    updateFileButtons();
    startWorker();
    try {
        state.view = new SurfaceView(ui.view);
        partMode.attachView(state.view);
    } catch (error) {
        showPageMessage('The 3D view is not available in this browser (' + error.message +
            '); runs, the console and Save still work.', 'view');
    }
}

start();
