// The page's worker: runs the tool, compiled to WebAssembly, on the page's
// files, one run at a time, each in a fresh folder of the in-memory file
// system. The page may terminate this worker at any time and start another.
/* global createSpanrel, importScripts */
importScripts('spanrel_web.js');

const encoder = new TextEncoder();
// A larger surface is saved but not drawn: its geometry would take the
// page's memory for a picture no one could read.
const MAX_DRAWN_BYTES = 48 * 1024 * 1024;
let module = null;
// The polylines of the last run, kept while its files, -r and -l stay the same.
let lastPolylines = { key: '', curves: null };

async function loadModule() {
    // The tool writes nothing to standard output or error of its own: its
    // console goes to a file. Anything printed here is the runtime's.
    module = await createSpanrel({ print: () => {}, printErr: () => {} });
}

/// Removes `path` and everything below it.
function removeTree(FS, path) {
    const stat = FS.lstat(path);
    if (FS.isDir(stat.mode)) {
        for (const name of FS.readdir(path)) {
            if (name !== '.' && name !== '..') removeTree(FS, path + '/' + name);
        }
        FS.rmdir(path);
    } else {
        FS.unlink(path);
    }
}

/// The regular files directly in `folder`, by name.
function filesIn(FS, folder) {
    const files = {};
    for (const name of FS.readdir(folder)) {
        const path = folder + '/' + name;
        if (name !== '.' && name !== '..' && FS.isFile(FS.lstat(path).mode)) {
            files[name] = FS.readFile(path);
        }
    }
    return files;
}

/// Parses the points file of spanrel_web_polylines: for each polyline its
/// point count, then one "x y z" line per point.
function parsePolylines(text) {
    const lines = text.split('\n');
    const curves = [];
    let at = 0;
    for (let curve = 0; curve < 2; ++curve) {
        const count = Number(lines[at++]);
        const points = new Float64Array(count * 3);
        for (let k = 0; k < count; ++k) {
            const [x, y, z] = lines[at++].split(' ').map(Number);
            points.set([x, y, z], k * 3);
        }
        curves.push(points);
    }
    return curves;
}

/// The facets and conditional lines of an LDraw surface text, for the view:
/// triangle corners (a quad as the two triangles a b c and a c d), the
/// outline of every facet (two ends per edge) and, 12 numbers per
/// conditional line, its two ends and its two control points.
function parseSurface(text) {
    const triangles = [];
    const edges = [];
    const conditionals = [];
    for (const line of text.split('\n')) {
        const words = line.trim().split(/\s+/);
        const n = words.slice(2).map(Number);
        if (words[0] === '3' && n.length >= 9) {
            triangles.push(...n.slice(0, 9));
            edges.push(...n.slice(0, 6), ...n.slice(3, 9), ...n.slice(6, 9), ...n.slice(0, 3));
        } else if (words[0] === '4' && n.length >= 12) {
            triangles.push(...n.slice(0, 9), ...n.slice(0, 3), ...n.slice(6, 12));
            edges.push(...n.slice(0, 6), ...n.slice(3, 9), ...n.slice(6, 12), ...n.slice(9, 12), ...n.slice(0, 3));
        } else if (words[0] === '5' && n.length >= 12) {
            conditionals.push(...n.slice(0, 12));
        }
    }
    return {
        triangles: new Float32Array(triangles),
        edges: new Float32Array(edges),
        conditionals: new Float32Array(conditionals),
    };
}

const decoder = new TextDecoder();

function runOnce(request) {
    const FS = module.FS;
    const folder = '/run' + request.id;
    FS.mkdir(folder);
    try {
        for (const [name, bytes] of Object.entries(request.files)) {
            FS.writeFile(folder + '/' + name, bytes);
        }
        FS.chdir(folder);
        const blob = encoder.encode(request.args.join('\0') + '\0');
        const start = performance.now();
        const exitCode = module.ccall('spanrel_web_run', 'number', ['array', 'number', 'string'],
            [blob, blob.length, '/console']);
        const runMs = performance.now() - start;
        const stages = { run: runMs };
        const transcript = FS.readFile('/console');
        const files = filesIn(FS, folder);
        const count = request.args.length;
        let surface = null;
        let curves = null;
        let geometry = null;
        stages.files = performance.now() - start;
        if (exitCode === 0) {
            const name = request.args[count - 1];
            surface = Object.prototype.hasOwnProperty.call(files, name) ? files[name] : FS.readFile(name);
            if (surface.length <= MAX_DRAWN_BYTES) geometry = parseSurface(decoder.decode(surface));
            const key = JSON.stringify([request.folderVersion, request.args[count - 3], request.args[count - 2],
                request.reverse, request.splitLength]);
            if (key !== lastPolylines.key) {
                const status = module.ccall('spanrel_web_polylines', 'number',
                    ['string', 'string', 'number', 'number', 'string'],
                    [request.args[count - 3], request.args[count - 2], request.reverse ? 1 : 0,
                        request.splitLength, '/points']);
                const parsed = status === 0 ? parsePolylines(FS.readFile('/points', { encoding: 'utf8' })) : null;
                lastPolylines = { key, curves: parsed };
            }
            curves = lastPolylines.curves;
            stages.polylines = performance.now() - start;
        }
        return { type: 'result', id: request.id, exitCode, transcript, files, surface, geometry, curves, runMs, stages };
    } finally {
        FS.chdir('/');
        removeTree(FS, folder);
    }
}

let loading = loadModule();
loading.then(
    () => postMessage({ type: 'ready' }),
    (error) => postMessage({ type: 'failed', message: String(error) }));

onmessage = async (event) => {
    const request = event.data;
    if (request.type !== 'run') return;
    const receivedAt = performance.timeOrigin + performance.now();
    try {
        await loading;
    } catch (error) {
        postMessage({ type: 'failed', id: request.id, message: String(error) });
        return;
    }
    try {
        const result = runOnce(request);
        result.stages.receivedAt = receivedAt;
        result.stages.postedAt = performance.timeOrigin + performance.now();
        const transfer = new Set([result.transcript.buffer, ...Object.values(result.files).map((b) => b.buffer)]);
        if (result.surface) transfer.add(result.surface.buffer);
        if (result.geometry) {
            const { triangles, edges, conditionals } = result.geometry;
            for (const array of [triangles, edges, conditionals]) transfer.add(array.buffer);
        }
        postMessage(result, [...transfer]);
    } catch (error) {
        // An abort leaves the module unusable: a fresh one serves the next run.
        postMessage({ type: 'crashed', id: request.id, message: String((error && error.message) || error) });
        loading = loadModule();
    }
};
