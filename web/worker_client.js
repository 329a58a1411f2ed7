// The page's side of a worker that runs the tool (worker.js): each request
// gets an id and a promise, answered by the worker's reply with that id. The
// promise is rejected when the tool fails on it, when the worker cannot load
// the tool or stops with an error, and when the worker is stopped before it
// answers; a request after a stop starts a fresh worker.

/// Why a request got no answer: `kind` is 'crashed' (the tool stopped on it;
/// the worker goes on), 'failed' (the tool could not be loaded), 'error'
/// (the worker itself stopped with an error) or 'stopped' (stopped by the
/// page).
export class WorkerFailure extends Error {
    constructor(kind, message) {
        super(message);
        this.kind = kind;
    }
}

export class WorkerClient {
    /// `url`: the worker's script; `onFailure(failure)`, when given, hears of
    /// every failure of the worker itself, also one with no request waiting.
    constructor(url, onFailure = null) {
        this.url = url;
        this.onFailure = onFailure;
        this.worker = null;
        this.waiting = new Map();   // id -> { resolve, reject }
        this.nextId = 1;
        this.ready = null;
        this.readyHandlers = null;
    }

    /// Starts the worker when none runs. Returns a promise of the tool's
    /// console texts, which the worker sends once the tool is loaded.
    start() {
        if (this.worker) return this.ready;
        this.worker = new Worker(this.url);
        this.ready = new Promise((resolve, reject) => {
            this.readyHandlers = { resolve, reject };
        });
        // A failure before the tool is loaded is told through onFailure and
        // the requests waiting; no one need wait on `ready`.
        this.ready.catch(() => {});
        this.worker.onmessage = ({ data }) => this.receive(data);
        this.worker.onerror = (event) => {
            event.preventDefault();
            this.fail(new WorkerFailure('error', event.message || 'worker error'));
        };
        return this.ready;
    }

    receive(message) {
        if (message.type === 'ready') {
            this.readyHandlers.resolve(message.texts);
            return;
        }
        if (message.type === 'failed') {
            this.fail(new WorkerFailure('failed', message.message));
            return;
        }
        const waiting = this.waiting.get(message.id);
        if (!waiting) return;
        this.waiting.delete(message.id);
        if (message.type !== 'crashed') waiting.resolve(message);
        else waiting.reject(new WorkerFailure('crashed', message.message));
    }

    /// Sends `message` (a request of worker.js, without its id) and returns
    /// a promise of the answer.
    request(message) {
        this.start();
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            this.waiting.set(id, { resolve, reject });
            this.worker.postMessage({ ...message, id });
        });
    }

    /// Stops the worker; every request waiting is rejected as stopped.
    stop() {
        this.end(new WorkerFailure('stopped', 'stopped by the page'));
    }

    fail(failure) {
        this.end(failure);
        if (this.onFailure) this.onFailure(failure);
    }

    end(failure) {
        if (!this.worker) return;
        this.worker.terminate();
        this.worker = null;
        this.readyHandlers.reject(failure);
        const waiting = [...this.waiting.values()];
        this.waiting.clear();
        for (const { reject } of waiting) reject(failure);
    }
}
