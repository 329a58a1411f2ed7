// The page's runs of the tool: one worker that runs one command line at a
// time, the newest request waiting while it is busy. A run that goes on too
// long is stopped with a fresh worker, and a newer request stops a run that
// has gone on too long for an interactive page.

const RUN_TIME_LIMIT_MS = 20000;            // a run still going then is stopped
const PREEMPT_AFTER_MS = 500;               // a newer request stops a run this old

export class ToolRuns {
    /// `page`: what the page lends its runs: `state`, whose `folder` and
    /// `folderVersion` are the files of every run and which holds the runs'
    /// own record (`worker`, `workerReady`, `running`, `pending`,
    /// `lastRequestId`, `watchdog`, `nextId`), `workerUrl()`,
    /// `onReady(texts)` when the tool is loaded (with its console texts),
    /// `showResult(request, result)`, `showStatus(text)` and
    /// `showPageMessage(text)`.
    constructor(page) {
        this.page = page;
    }

    start() {
        const { state } = this.page;
        state.workerReady = false;
        state.worker = new Worker(this.page.workerUrl());
        state.worker.onmessage = (event) => this.onMessage(event.data);
        state.worker.onerror = (event) => {
            event.preventDefault();
            this.stop('The tool could not be loaded or stopped unexpectedly (' + (event.message || 'worker error') + ').');
        };
    }

    restart() {
        const { state } = this.page;
        clearTimeout(state.watchdog);
        state.worker.terminate();
        state.running = null;
        this.start();
    }

    /// Ends the run in progress with a page message, and starts a fresh worker.
    stop(message) {
        this.restart();
        this.page.showPageMessage(message);
        this.page.showStatus('Stopped.');
        if (this.page.state.pending) this.send(this.page.state.pending);
    }

    send(request) {
        const { state } = this.page;
        state.pending = null;
        state.running = request;
        request.sentAt = performance.now();
        this.page.showStatus('Running…');
        // The page keeps its files: the worker gets copies.
        state.worker.postMessage({
            type: 'run', id: request.id, args: request.args, files: request.files, folderVersion: request.folderVersion,
        });
        clearTimeout(state.watchdog);
        state.watchdog = setTimeout(() => this.stop(
            `The run took longer than ${RUN_TIME_LIMIT_MS / 1000} s and was stopped. ` +
            'Change the files or options to run again.'), RUN_TIME_LIMIT_MS);
    }

    onMessage(message) {
        const { state } = this.page;
        if (message.type === 'ready') {
            state.workerReady = true;
            this.page.onReady(message.texts);
            if (state.pending && !state.running) this.send(state.pending);
            return;
        }
        if (message.type === 'failed') {
            this.stop('The tool could not be loaded: ' + message.message);
            return;
        }
        if (!state.running || message.id !== state.running.id) return;
        clearTimeout(state.watchdog);
        const request = state.running;
        state.running = null;
        if (message.type === 'crashed') {
            this.page.showPageMessage('The run stopped without an answer from the tool (' + message.message +
                '). The input is probably too large for the page; the command-line tool has no such limit.');
            this.page.showStatus('Stopped.');
        } else if (request.folderVersion === state.folderVersion || !state.pending) {
            this.page.showResult(request, message);
        }
        if (state.pending) this.send(state.pending);
    }

    /// Runs `args` on the folder now, or as soon as the worker is free; a run
    /// that has gone on too long for an interactive page is given up for the
    /// newer one.
    request(args, inputAt) {
        const { state } = this.page;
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
                this.restart(); // the fresh worker takes the pending request once ready
            }
        } else {
            this.send(request);
        }
    }
}
