// The page: files and options in, the tool's run in a worker, its console,
// its surface in 3D and the Save button out.
import { CommandLine, commandArguments } from './command.js';
import { SurfaceView, COLOURS, MAX_OUTLINED_TRIANGLES } from './view.js';
import { consoleReader, failureMessage, showConsole, warningLines } from './console_view.js';
import { ExplorerPanel } from './explorer_panel.js';
import { PartMode } from './part_mode.js';
import { ToolRuns } from './tool_runs.js';

const MAX_FILE_BYTES = 32 * 1024 * 1024;    // one dropped or opened file
const MAX_FOLDER_BYTES = 128 * 1024 * 1024; // all files of the page together
const EXAMPLE_FILES = ['lower-arc.dat', 'upper-arc.dat'];

const $ = (id) => document.getElementById(id);
const ui = {
    dropZone: $('drop-zone'), openFiles: $('open-files'), openButton: $('open-button'),
    loadExample: $('load-example'), clearFiles: $('clear-files'), swap: $('swap-files'),
    emptyView: $('empty-view'), emptyExample: $('empty-example'), emptyOpen: $('empty-open'),
    lineFile1: $('line-file1'), lineFile2: $('line-file2'), surfaceFile: $('surface-file'),
    reverse: $('option-r'), sequential: $('option-s'), bias: $('option-b'),
    biasValue: $('bias-value'), biasNote: $('bias-note'), length: $('option-l'),
    command: $('command-line'), copy: $('copy-command'),
    note: $('command-note'), save: $('save'), status: $('status'), pageMessage: $('page-message'),
    viewPanel: $('view-panel'), view: $('view'), toolMessage: $('tool-message'),
    resetView: $('reset-view'),
    showEdges: $('show-edges'), console: $('console'), exitCode: $('exit-code'),
};

// Everything the page knows of its files and its runs on show.
const state = {
    folder: new Map(),    // file name -> bytes, the working folder of every run
    folderVersion: 0,     // grows with every change of the folder
    filesTaken: 0,        // grows when a drop or an opening of files is done
    framedKey: '',        // files of the surface the camera was framed for
    texts: null,          // the tool's console texts, from the tool
    result: null,         // the last result shown
    staleThrough: 0,      // runs up to this request id are of a surface taken away
    ready: false,
    timings: { interactiveMs: null, runs: [] },
    view: null,
};
/// The tool's command line (command.js), once its module is loaded.
let commandLine = null;

// ---- part mode ---------------------------------------------------------

/// What the part mode uses of the page.
const partMode = new PartMode({
    state,
    workerUrl,
    download,
    showPageMessage,
    updateFileButtons,
    /// Two files of the folder as line files 1 and 2, and their run; with
    /// `options` (spanrel's, as on its command line) the option controls too.
    useLineFiles(name1, name2, options) {
        if (options) {
            const controls = commandLine.controlsFromArguments(
                ['spanrel', ...options, name1, name2, ui.surfaceFile.value]);
            ui.bias.value = controls.biasText || '0';
            showControls({ ...controls, understood: true });
        }
        fillFileSelect(ui.lineFile1, name1);
        fillFileSelect(ui.lineFile2, name2);
        if (ui.pageMessage.dataset.kind === 'files') showPageMessage('');
        onControlsChanged();
    },
    /// No run on show and no line files chosen, with nothing over the view.
    clearSurface() {
        fillFileSelect(ui.lineFile1, '');
        fillFileSelect(ui.lineFile2, '');
        ui.command.value = commandLine.commandFromControls(readControls());
        state.staleThrough = lastRunId();
        showNoSurface();
        ui.emptyView.hidden = true;
        ui.status.textContent = 'Pick line 1 and line 2 of the part.';
        updateFileButtons();
    },
    /// A message over the view, its line breaks kept.
    showViewMessage(text) {
        const pre = document.createElement('pre');
        pre.textContent = text;
        ui.toolMessage.replaceChildren(pre);
        ui.toolMessage.hidden = false;
        ui.status.textContent = text.split('\n')[0];
    },
    /// The run on show drawn again, or the part's chains alone (with
    /// `reframe`, the camera set to see them all).
    redraw(reframe = false) {
        if (!state.view) return;
        const result = state.result;
        if (result && result.exitCode === 0 && result.geometry) {
            state.view.show(partMode.geometryFor(result.geometry),
                partMode.curvesFor(runCurves(result, result.args)), false);
        } else {
            hideEmptyView();
            state.view.show(null, partMode.curvesFor([]), reframe);
        }
    },
});

/// Shows a message of the page (not of the tool); `kind` 'run' for one about
/// a run, which the next result replaces, 'files' for one about the files.
function showPageMessage(text, kind = 'run') {
    ui.pageMessage.textContent = text;
    ui.pageMessage.hidden = text === '';
    ui.pageMessage.dataset.kind = kind;
}

// ---- hints and the explorer ------------------------------------------------

/// What the hints and the explorer use of the page.
const explorerPanel = new ExplorerPanel({
    state,
    get commandLine() {
        return commandLine;
    },
    controls: {
        reverse: ui.reverse, sequential: ui.sequential, length: ui.length,
        lineFile1: ui.lineFile1, lineFile2: ui.lineFile2,
    },
    workerUrl,
    readControls,
    fillFileSelect,
    onControlsChanged,
    runCurves,
    download,
});

// ---- the worker -------------------------------------------------------------

/// What the runs use of the page.
const runs = new ToolRuns({
    workerUrl,
    folder: () => state.folder,
    folderVersion: () => state.folderVersion,
    showResult,
    showPageMessage,
    showStatus(text) {
        ui.status.textContent = text;
    },
    onReady(texts) {
        if (!state.texts) state.texts = consoleReader(texts);
        becomeReady();
    },
});

/// The id of the newest run asked for.
function lastRunId() {
    return runs.lastRequestId;
}

// What the browser tests read of the page, and nothing they could change.
window.spanrelPage = Object.freeze({
    get ready() { return state.ready; },
    get filesTaken() { return state.filesTaken; },
    get folder() { return state.folder; },
    get result() { return state.result; },
    get timings() { return state.timings; },
    get view() { return state.view; },
    get running() { return runs.running; },
    get lastRequestId() { return runs.lastRequestId; },
    explorer: explorerPanel,
    partMode,
});

/// The worker's script: the one-file page carries it (with the tool) in the
/// page itself; the served page loads it from its file.
function workerUrl() {
    const inline = document.getElementById('spanrel-worker');
    if (!inline) return 'worker.js';
    if (!state.inlineWorkerUrl) {
        const script = new Blob([inline.textContent], { type: 'text/javascript' });
        state.inlineWorkerUrl = URL.createObjectURL(script);
    }
    return state.inlineWorkerUrl;
}

// ---- runs -----------------------------------------------------------------

/// Runs the command line now, or as soon as the worker is free.
function requestRun(inputAt) {
    const args = commandArguments(ui.command.value);
    if (args === null) return;
    runs.request(args, inputAt);
}

const decoder = new TextDecoder('utf-8');

function baseName(name) {
    return name.split(/[\\/]/).pop() || 'surface.dat';
}

/// The two input curves of a run, for the view.
function runCurves(result, args) {
    if (!result.curves) return [];
    const count = args.length;
    return [
        {
            points: result.curves[0], colour: COLOURS.line1,
            name: `Line file 1: ${args[count - 3]}`,
        },
        {
            points: result.curves[1], colour: COLOURS.line2,
            name: `Line file 2: ${args[count - 2]}`,
        },
    ];
}

/// Hides the empty view's call to action; focus on one of its buttons moves
/// to the view, or to Open files where there is no view.
function hideEmptyView() {
    const focused = ui.emptyView.contains(document.activeElement);
    ui.emptyView.hidden = true;
    if (focused) (state.view ? state.view.renderer.domElement : ui.openButton).focus();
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
    explorerPanel.hide();
}

function showResult(request, result) {
    if (request.id <= state.staleThrough) return;
    const text = decoder.decode(result.transcript);
    result.args = request.args;
    result.text = text;
    state.result = result;
    showConsole(ui.console, state.texts, text, result.exitCode);
    showToolOptions(result.reading);
    ui.exitCode.textContent = `exit code ${result.exitCode}`;
    ui.exitCode.className = result.exitCode === 0 ? '' : 'failed';
    hideEmptyView();
    if (ui.pageMessage.dataset.kind === 'run') showPageMessage('');
    const timing = {
        id: request.id, inputAt: request.inputAt, sentAt: request.sentAt,
        resultAt: performance.now(),
        runMs: result.runMs, stages: result.stages, origin: performance.timeOrigin,
    };
    state.timings.runs.push(timing);
    if (result.exitCode === 0 && result.surface) {
        ui.toolMessage.hidden = true;
        ui.save.disabled = false;
        const name = baseName(request.args[request.args.length - 1]);
        const empty = result.geometry && result.geometry.measures.facets === 0;
        // The tool's warnings go into the status too, which is read out.
        const warnings = warningLines(state.texts, text);
        ui.status.textContent = (empty
            ? `Empty surface: ${name} holds no facet (${result.surface.length} bytes); ` +
              'the hint below says why.'
            : `Surface ready: ${name}, ${result.surface.length} bytes.`) +
            (warnings.length ? ` The tool warns: ${warnings.join(' ')}` : '');
        const count = request.args.length;
        // The camera is framed anew for other files, not for other options.
        const key = JSON.stringify([request.folderVersion, request.args[count - 3],
            request.args[count - 2]]);
        if (state.view && result.geometry) {
            state.view.show(partMode.geometryFor(result.geometry),
                partMode.curvesFor(runCurves(result, request.args)),
                key !== state.framedKey);
            state.framedKey = key;
            const outlined = state.view.stats.triangles <= MAX_OUTLINED_TRIANGLES;
            ui.showEdges.disabled = !outlined;
            ui.showEdges.parentElement.title = outlined ? ''
                : 'Facet edges are not drawn on a surface of more than ' +
                  `${MAX_OUTLINED_TRIANGLES} triangles.`;
        } else if (state.view) {
            state.view.clear();
            state.view.render();
            const mebibytes = (result.surface.length / 1048576).toFixed(0);
            showPageMessage(`The surface (${mebibytes} MiB) is too large ` +
                'to draw here; Save still gives the whole file.');
        }
    } else {
        ui.save.disabled = true;
        ui.toolMessage.hidden = false;
        const pre = document.createElement('pre');
        const message = failureMessage(state.texts, text);
        pre.textContent = message || `The tool ended with exit code ${result.exitCode}.`;
        ui.toolMessage.replaceChildren(pre);
        // The status, which is read out, carries the tool's message too.
        const said = message
            ? ` ${message.split('\n').map((line) => line.trim()).filter(Boolean).join(' ')}` : '';
        ui.status.textContent =
            `No surface: the tool ended with exit code ${result.exitCode}.${said}`;
    }
    explorerPanel.showHints(result);
    partMode.onResult(result);
    timing.shownAt = performance.now();
    requestAnimationFrame(() => { timing.renderedAt = performance.now(); });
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
        option.textContent = name === '' ? '(none)'
            : state.folder.has(name) ? name : `${name} (not loaded)`;
        return option;
    }));
    select.value = chosen;
}

/// The -b slider is live with -s only; the note says why it is not.
function showBiasState(sequential) {
    ui.bias.disabled = !sequential;
    ui.biasNote.textContent = sequential ? ''
        : '-b steers the sequential sweep only: turn on -s to use it.';
}

/// Shows the -b value as the tool read it from the command line.
function showToolOptions(reading) {
    if (!reading || reading.status >= 0 || reading.options.bias === null) return;
    const { bias } = reading.options;
    ui.bias.value = String(Math.round(Math.max(-100, Math.min(100, bias))));
    ui.biasValue.textContent = String(bias);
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
    ui.command.value = commandLine.commandFromControls(controls);
    ui.note.textContent = '';
    updateFileButtons();
    const missing = missingFiles(controls);
    if (missing) {
        showNoSurface();
        if (state.folder.size > 0 || partMode.active) hideEmptyView();
        else ui.emptyView.hidden = false;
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
    showControls(commandLine.controlsFromArguments(args));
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
            refused.push(`${file.name} would take the page's files beyond ` +
                `${MAX_FOLDER_BYTES / 1048576} MiB`);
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
    const notes = [];
    if (refused.length) notes.push(`Not loaded: ${refused.join('; ')}.`);
    if (added.length > 2) {
        notes.push(`${added.length} files at once: the first two, ${added[0]} and ${added[1]}, ` +
            'are line files 1 and 2; ' +
            `${added.slice(2).join(', ')} ${added.length === 3 ? 'is' : 'are'} loaded too, ` +
            'to choose in the line file lists.');
    }
    if (notes.length) showPageMessage(notes.join(' '), 'files');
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

/// Remove files: the page as it opens, with the surface name of a new page;
/// focus, which was on the button that is now off, goes to Open files.
function clearFiles() {
    partMode.leave();
    state.folder.clear();
    state.folderVersion++;
    showControls({
        ...readControls(), lineFile1: '', lineFile2: '', surfaceFile: 'surface.dat',
        understood: true,
    });
    ui.command.value = '';
    showNoSurface();
    showPageMessage('');
    ui.emptyView.hidden = false;
    updateFileButtons();
    ui.status.textContent = 'No files: open or drop two line files, or load the example.';
    ui.openButton.focus();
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

/// Ready once both the tool and its command line are loaded.
function becomeReady() {
    if (state.ready || !state.texts || !commandLine) return;
    state.ready = true;
    state.timings.interactiveMs = performance.now();
    if (state.folder.size === 0) {
        ui.status.textContent = 'Ready: open or drop two line files, or load the example.';
    }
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
        if (event.dataTransfer && event.dataTransfer.files.length > 0) {
            await addFiles([...event.dataTransfer.files]);
        }
    });
}

function wire() {
    const inputs = [ui.reverse, ui.sequential, ui.bias, ui.length, ui.lineFile1, ui.lineFile2,
        ui.surfaceFile];
    for (const control of inputs) {
        control.addEventListener('input', onControlsChanged);
    }
    ui.command.addEventListener('input', onCommandTyped);
    ui.copy.addEventListener('click', async () => {
        try {
            await navigator.clipboard.writeText(ui.command.value);
            ui.note.textContent = 'Copied.';
        } catch {
            ui.command.select();
            ui.note.textContent =
                'Select and copy the command line (the browser refused the clipboard).';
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
    ui.resetView.addEventListener('click', () => state.view && state.view.resetView());
    ui.showEdges.addEventListener('change',
        () => state.view && state.view.setEdgesVisible(ui.showEdges.checked));
    acceptDrops(ui.dropZone, ui.dropZone);
    acceptDrops(ui.viewPanel, ui.viewPanel);
    // A file dropped anywhere else is taken too, and never makes the browser
    // leave the page.
    acceptDrops(window, document.body);
}

async function start() {
    runs.start();
    try {
        commandLine = await CommandLine.load();
    } catch (error) {
        showPageMessage('The command line could not be loaded (' + error.message + ').', 'view');
        return;
    }
    wire();
    showControls(commandLine.controlsFromArguments(['spanrel', '', '', 'surface.dat']));
    updateFileButtons();
    try {
        state.view = new SurfaceView(ui.view);
        partMode.attachView(state.view);
    } catch (error) {
        showPageMessage('The 3D view is not available in this browser (' + error.message +
            '); runs, the console and Save still work.', 'view');
    }
    becomeReady();
}

start();
