// The page: files and options in, the tool's run in a worker, its console,
// its surface in 3D and the Save button out.
import {
    commandArguments, commandFromControls, controlsFromArguments, splitLength,
} from './command.js';

const MAX_FILE_BYTES = 32 * 1024 * 1024;    // one dropped or opened file
const MAX_FOLDER_BYTES = 128 * 1024 * 1024; // all files of the page together
const RUN_TIME_LIMIT_MS = 20000;            // a run still going then is stopped
const PREEMPT_AFTER_MS = 500;               // a newer request stops a run this old

const $ = (id) => document.getElementById(id);
const ui = {
    dropZone: $('drop-zone'), openFiles: $('open-files'), loadExample: $('load-example'), clearFiles: $('clear-files'),
    lineFile1: $('line-file1'), lineFile2: $('line-file2'), surfaceFile: $('surface-file'),
    reverse: $('option-r'), sequential: $('option-s'), bias: $('option-b'), biasValue: $('bias-value'),
    length: $('option-l'), command: $('command-line'), copy: $('copy-command'), note: $('command-note'),
    save: $('save'), status: $('status'), pageMessage: $('page-message'), view: $('view'),
    toolMessage: $('tool-message'), resetView: $('reset-view'), showEdges: $('show-edges'), console: $('console'), exitCode: $('exit-code'),
};

// Everything the page knows; also read by the browser tests.
const state = {
    folder: new Map(),    // file name -> bytes, the working folder of every run
    folderVersion: 0,     // grows with every change of the folder
    shownVersion: -1,     // folder version of the surface on view
    worker: null,
    workerReady: false,
    running: null,        // the request the worker is on
    pending: null,        // the newest request waiting for it
    watchdog: 0,
    nextId: 1,
    result: null,         // the last result shown
    ready: false,
    timings: { interactiveMs: null, runs: [] },
    view: null,
};
window.spanrelPage = state;

/// Shows a message of the page (not of the tool); `kind` 'run' for one about
/// a run, which the next result replaces, 'files' for one about the files.
function showPageMessage(text, kind = 'run') {
    ui.pageMessage.textContent = text;
    ui.pageMessage.hidden = text === '';
    ui.pageMessage.dataset.kind = kind;
}

// ---- the worker -------------------------------------------------------------

function startWorker() {
    state.workerReady = false;
    state.worker = new Worker('worker.js');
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
        type: 'run', id: request.id, args: request.args, files: request.files,
        reverse: request.reverse, splitLength: request.splitLength, folderVersion: request.folderVersion,
    });
    clearTimeout(state.watchdog);
    state.watchdog = setTimeout(() => stopRun(
        `The run took longer than ${RUN_TIME_LIMIT_MS / 1000} s and was stopped. ` +
        'Change the files or options to run again.'), RUN_TIME_LIMIT_MS);
}

function onWorkerMessage(message) {
    if (message.type === 'ready') {
        state.workerReady = true;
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
    } else {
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
    const controls = controlsFromArguments(args);
    const files = {};
    for (const [name, bytes] of state.folder) files[name] = bytes;
    const request = {
        id: state.nextId++, args, files, inputAt: inputAt ?? performance.now(),
        folderVersion: state.folderVersion, reverse: controls.reverse,
        splitLength: splitLength(controls.lengthText),
    };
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

// Console lines of a run that goes to plan: the banner, the option echoes,
// the phase headings and their counts.
const PROGRESS_LINES = [
    /^$/, /^Ldraw Spanrel v/, /^-+$/, /^l = /, /^Bias = /, /^Read Line File \d\.\.\.$/,
    /^\d+ Lines in Line file \d$/, /^Creating (Triangles|Conditional Lines)$/,
    /^\d+ Triangle\(s\) created$/, /^\(\d+ degenerated suppressed\)$/,
    /^\.\.\.and condensing coplanar Triangles into Quads$/, /^\d+ Conditional Line\(s\) (created|written)$/,
    /^\d+ Triangle\(s\) condensed into \d+ Quad\(s\)$/, /^Writing output file$/,
    /^\d+ (Triangle|Quad)\(s\) written$/, /^Press <Enter> to quit$/,
];

/// The class of a console line: any other line is the tool's warning in a
/// run that made its surface, and its failure message in one that did not.
function lineClass(line, exitCode) {
    if (PROGRESS_LINES.some((pattern) => pattern.test(line))) return '';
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
    return text.replace(/^\nLdraw Spanrel v[^\n]*\n-+\n/, '').replace(/Press <Enter> to quit$/, '').trim();
}

function baseName(name) {
    return name.split(/[\\/]/).pop() || 'surface.dat';
}

function showResult(request, result) {
    const text = decoder.decode(result.transcript);
    result.args = request.args;
    result.text = text;
    state.result = result;
    showConsole(text, result.exitCode);
    ui.exitCode.textContent = `exit code ${result.exitCode}`;
    ui.exitCode.className = result.exitCode === 0 ? '' : 'failed';
    if (ui.pageMessage.dataset.kind === 'run') showPageMessage('');
    const timing = { inputAt: request.inputAt, sentAt: request.sentAt, resultAt: performance.now(), runMs: result.runMs, stages: result.stages, origin: performance.timeOrigin };
    state.timings.runs.push(timing);
    if (result.exitCode === 0 && result.surface) {
        ui.toolMessage.hidden = true;
        ui.save.disabled = false;
        ui.status.textContent = `Surface ready: ${baseName(request.args[request.args.length - 1])}, ${result.surface.length} bytes.`;
        if (state.view && result.geometry) {
            const reframe = state.shownVersion !== request.folderVersion;
            state.view.show(result.geometry, result.curves, reframe);
            state.shownVersion = request.folderVersion;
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
    select.replaceChildren(...names.map((name) => {
        const option = document.createElement('option');
        option.value = name;
        option.textContent = state.folder.has(name) ? name : `${name} (not loaded)`;
        return option;
    }));
    select.value = chosen;
}

/// Sets the controls to what a typed command line says.
function showControls(controls) {
    ui.reverse.checked = controls.reverse;
    ui.sequential.checked = controls.sequential;
    const bias = Math.max(-100, Math.min(100, Number.isFinite(controls.bias) ? controls.bias : 0));
    ui.bias.value = String(Math.round(bias));
    ui.biasValue.textContent = controls.biasText !== '' ? controls.biasText : String(bias);
    ui.bias.disabled = !controls.sequential;
    ui.length.value = controls.lengthText;
    fillFileSelect(ui.lineFile1, controls.lineFile1);
    fillFileSelect(ui.lineFile2, controls.lineFile2);
    ui.surfaceFile.value = controls.surfaceFile;
    ui.note.textContent = controls.understood ? ''
        : 'This command line holds something the controls cannot show; it runs as typed.';
}

function onControlsChanged(event) {
    const controls = readControls();
    ui.bias.disabled = !controls.sequential;
    ui.biasValue.textContent = ui.bias.value;
    ui.command.value = commandFromControls(controls);
    ui.note.textContent = '';
    requestRun(event ? performance.now() : undefined);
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

/// Adds files to the folder. Two files at once become line files 1 and 2;
/// a single file fills line file 1, then line file 2.
async function addFiles(fileList) {
    const added = [];
    const refused = [];
    for (const file of fileList) {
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
        added.push(file.name);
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
    showControls({ ...controls, biasText: '', understood: true });
    onControlsChanged(true);
    showPageMessage(refused.length ? `Not loaded: ${refused.join('; ')}.` : '', 'files');
}

async function loadExample() {
    const files = [];
    try {
        for (const name of ['lower-arc.dat', 'upper-arc.dat']) {
            const response = await fetch('examples/' + name);
            if (!response.ok) throw new Error(`${name}: ${response.status}`);
            files.push(new File([await response.arrayBuffer()], name));
        }
    } catch (error) {
        showPageMessage('The example could not be loaded: ' + error.message, 'files');
        return;
    }
    ui.surfaceFile.value = 'example.dat';
    await addFiles(files);
}

function clearFiles() {
    state.folder.clear();
    state.folderVersion++;
    showControls({ ...readControls(), lineFile1: '', lineFile2: '', biasText: '', understood: true });
    ui.command.value = '';
    ui.status.textContent = 'No files: open or drop two line files, or load the example.';
}

function save() {
    const result = state.result;
    if (!result || result.exitCode !== 0 || !result.surface) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([result.surface], { type: 'application/octet-stream' }));
    link.download = baseName(result.args[result.args.length - 1]);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// ---- start -------------------------------------------------------------

function becomeReady() {
    state.ready = true;
    state.timings.interactiveMs = performance.now();
    ui.status.textContent = 'Ready: open or drop two line files, or load the example.';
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
    ui.openFiles.addEventListener('change', async () => {
        await addFiles([...ui.openFiles.files]);
        ui.openFiles.value = '';
    });
    ui.loadExample.addEventListener('click', loadExample);
    ui.clearFiles.addEventListener('click', clearFiles);
    ui.save.addEventListener('click', save);
    ui.resetView.addEventListener('click', () => state.view && state.view.resetView());
    ui.showEdges.addEventListener('change', () => state.view && state.view.setEdgesVisible(ui.showEdges.checked));
    ui.dropZone.addEventListener('dragover', (event) => {
        event.preventDefault();
        ui.dropZone.classList.add('over');
    });
    ui.dropZone.addEventListener('dragleave', () => ui.dropZone.classList.remove('over'));
    ui.dropZone.addEventListener('drop', async (event) => {
        event.preventDefault();
        ui.dropZone.classList.remove('over');
        await addFiles([...event.dataTransfer.files]);
    });
    // A file dropped anywhere else must not make the browser leave the page.
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => event.preventDefault());
}

async function start() {
    wire();
    showControls(controlsFromArguments(['spanrel', '', '', 'surface.dat']));
    startWorker();
    try {
        const { SurfaceView } = await import('./view.js');
        state.view = new SurfaceView(ui.view);
    } catch (error) {
            showPageMessage('The 3D view is not available in this browser (' + error.message +
            '); runs, the console and Save still work.', 'view');
    }
}

start();
