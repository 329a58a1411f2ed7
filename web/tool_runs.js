// The page's runs of the tool: one worker that runs one command line at a
// time, the newest request waiting while it is busy. A run that goes on too
// long is stopped with a fresh worker, and a newer request stops a run that
// has gone on too long for an interactive page. The runs keep their own
// state here.
import { WorkerClient } from './worker_client.js';

const RUN_TIME_LIMIT_MS = 20000;            // a run still going then is stopped
const PREEMPT_AFTER_MS = 500;               // a newer request stops a run this old

export class ToolRuns {
    /// `page`: what the page lends its runs: `workerUrl()`, `folder()` and
    /// `folderVersion()`, the files of every run and their version,
    /// `onReady(texts)` when the tool is loaded (with its console texts),
    /// `showResult(request, result)`, `showStatus(text)` and
    /// `showPageMessage(text)`.
    constructor(page) {
        this.page = page;
        this.client = new WorkerClient(page.workerUrl(), (failure) => this.workerFailed(failure));
        this.generation = 0;    // grows with every worker started
        this.workerReady = false;
        this.running = null;    // the request the worker is on
        this.pending = null;    // the newest request waiting for it
        this.lastRequestId = 0; // the newest request made
        this.watchdog = 0;
        this.nextId = 1;
    }

    start() {
        const generation = ++this.generation;
        this.workerReady = false;
        this.client.start().then((texts) => {
            if (generation !== this.generation) return;
            this.workerReady = true;
            this.page.onReady(texts);
            if (this.pending && !this.running) this.send(this.pending);
        }, () => {});
    }

    restart() {
        clearTimeout(this.watchdog);
        this.running = null;
        this.client.stop();
        this.start();
    }

    workerFailed(failure) {
        this.stop(failure.kind === 'failed' ? 'The tool could not be loaded: ' + failure.message
            : 'The tool could not be loaded or stopped unexpectedly (' + failure.message + ').');
    }

    /// Ends the run in progress with a page message, and starts a fresh worker.
    stop(message) {
        this.restart();
        this.page.showPageMessage(message);
        this.page.showStatus('Stopped.');
        if (this.pending) this.send(this.pending);
    }

    send(request) {
        this.pending = null;
        this.running = request;
        request.sentAt = performance.now();
        this.page.showStatus('Running…');
        // The page keeps its files: the worker gets copies.
        this.client.request({
            type: 'run', args: request.args, files: request.files,
            folderVersion: request.folderVersion,
        }).then((result) => this.answered(request, result),
            (failure) => this.unanswered(request, failure));
        clearTimeout(this.watchdog);
        this.watchdog = setTimeout(() => this.stop(
            `The run took longer than ${RUN_TIME_LIMIT_MS / 1000} s and was stopped. ` +
            'Change the files or options to run again.'), RUN_TIME_LIMIT_MS);
    }

    /// The end of a request that is no longer the one running, stopped or
    /// given up, is dropped.
    finished(request) {
        if (request !== this.running) return false;
        clearTimeout(this.watchdog);
        this.running = null;
        return true;
    }

    answered(request, result) {
        if (!this.finished(request)) return;
        if (request.folderVersion === this.page.folderVersion() || !this.pending) {
            this.page.showResult(request, result);
        }
        if (this.pending) this.send(this.pending);
    }

    unanswered(request, failure) {
        // A worker that failed is told by workerFailed.
        if (failure.kind !== 'crashed' || !this.finished(request)) return;
        this.page.showPageMessage('The run stopped without an answer from the tool (' +
            failure.message + '). The input is probably too large for the page; ' +
            'the command-line tool has no such limit.');
        this.page.showStatus('Stopped.');
        if (this.pending) this.send(this.pending);
    }

    /// Runs `args` on the folder now, or as soon as the worker is free; a run
    /// that has gone on too long for an interactive page is given up for the
    /// newer one.
    request(args, inputAt) {
        const files = {};
        for (const [name, bytes] of this.page.folder()) files[name] = bytes;
        const request = {
            id: this.nextId++, args, files, inputAt: inputAt ?? performance.now(),
            folderVersion: this.page.folderVersion(),
        };
        this.lastRequestId = request.id;
        if (!this.workerReady) {
            this.pending = request;
        } else if (this.running) {
            this.pending = request;
            if (performance.now() - this.running.sentAt > PREEMPT_AFTER_MS) {
                this.restart(); // the fresh worker takes the pending request once ready
            }
        } else {
            this.send(request);
        }
    }
}
