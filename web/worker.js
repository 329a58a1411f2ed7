// The page's worker: runs the tool, compiled to WebAssembly, on the page's
// files, one run at a time, each in a fresh folder of the in-memory file
// system. The page may terminate this worker at any time and start another.
//
// The one-file page starts this worker from a Blob that holds the tool's
// module before this script; the served page loads the module from its file.
//
// Runs of spanrel-curves for the part mode come here too (see part_file.js);
// the bundler puts that module into this script.
/* global createSpanrel */
import { moduleRunner, removeTree } from './part_file.js';
import { surfaceMeasures } from './measures.js';

if (typeof createSpanrel === 'undefined') importScripts('spanrel_web.js');

const encoder = new TextEncoder();
const decoder = new TextDecoder();
// A larger surface is saved but not drawn: its geometry would take the
// page's memory for a picture no one could read.
const MAX_DRAWN_BYTES = 48 * 1024 * 1024;
let tool = null;
// The polylines of the last run, kept while its files, -r and -l stay the same.
let lastPolylines = { key: '', curves: null };

async function loadModule() {
    // The tool writes nothing to standard output or error of its own: its
    // console goes to a file. Anything printed here is the runtime's.
    tool = await createSpanrel({ print: () => {}, printErr: () => {} });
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
            points[k * 3] = x;
            points[k * 3 + 1] = y;
            points[k * 3 + 2] = z;
        }
        curves.push(points);
    }
    return curves;
}

/// Grows a typed array to hold at least `size` elements.
function reserve(array, size) {
    if (size <= array.length) return array;
    const grown = new array.constructor(Math.max(size, array.length * 2));
    grown.set(array);
    return grown;
}

/// The facets and conditional lines of an LDraw surface text, for the view,
/// as one indexed mesh: each distinct corner once (`positions`), three
/// corner indices per triangle (a quad as the two triangles a b c and a c d,
/// `quadTriangles` counting those), the outline of every facet as index
/// pairs, each edge once, and 12 numbers per conditional line (its two ends
/// and its two control points).
function parseSurface(text) {
    let positions = new Float32Array(3 * 4096);
    let triangles = new Uint32Array(3 * 4096);
    let edges = new Uint32Array(2 * 4096);
    let conditionals = new Float32Array(12 * 1024);
    let vertexCount = 0;
    let triangleCount = 0;
    let edgeCount = 0;
    let conditionalCount = 0;
    let quads = 0;
    const corners = new Map(); // "x y z" as written -> corner index
    const edgeSeen = new Set();
    let facetsAt = new Uint32Array(4096); // facets (a quad as one) at each corner
    // The words of the line being read, as offsets into the text: one
    // character-code scan a line, no strings made but the numbers and keys.
    const starts = new Int32Array(16);
    const ends = new Int32Array(16);
    const corner = (at) => {
        // The key is the three words with one space between them, as the
        // tool writes them.
        const key = starts[at + 1] === ends[at] + 1 && starts[at + 2] === ends[at + 1] + 1
            ? text.slice(starts[at], ends[at + 2])
            : `${text.slice(starts[at], ends[at])} ${text.slice(starts[at + 1], ends[at + 1])} ` +
              `${text.slice(starts[at + 2], ends[at + 2])}`;
        let index = corners.get(key);
        if (index === undefined) {
            index = vertexCount++;
            corners.set(key, index);
            positions = reserve(positions, vertexCount * 3);
            facetsAt = reserve(facetsAt, vertexCount);
            for (let k = 0; k < 3; ++k) {
                positions[index * 3 + k] = Number(text.slice(starts[at + k], ends[at + k]));
            }
        }
        return index;
    };
    const edge = (a, b) => {
        const key = a < b ? a * 4294967296 + b : b * 4294967296 + a;
        if (edgeSeen.has(key)) return;
        edgeSeen.add(key);
        edges = reserve(edges, (edgeCount + 1) * 2);
        edges[edgeCount * 2] = a;
        edges[edgeCount * 2 + 1] = b;
        ++edgeCount;
    };
    const triangle = (a, b, c) => {
        triangles = reserve(triangles, (triangleCount + 1) * 3);
        triangles[triangleCount * 3] = a;
        triangles[triangleCount * 3 + 1] = b;
        triangles[triangleCount * 3 + 2] = c;
        ++triangleCount;
    };
    // Blanks as /\s/ reads them in an LDraw line: space, tab, CR, VT, FF.
    const blank = (code) => code === 32 || (code >= 9 && code <= 13);
    const size = text.length;
    for (let at = 0; at < size;) {
        let end = text.indexOf('\n', at);
        if (end < 0) end = size;
        // The words of the line, up to 14 (type, colour and 12 numbers).
        let words = 0;
        for (let i = at; i < end && words < 14;) {
            while (i < end && blank(text.charCodeAt(i))) ++i;
            if (i >= end) break;
            starts[words] = i;
            while (i < end && !blank(text.charCodeAt(i))) ++i;
            ends[words++] = i;
        }
        at = end + 1;
        if (words === 0 || ends[0] - starts[0] !== 1) continue;
        const type = text.charCodeAt(starts[0]);
        if (type === 51 && words >= 11) {
            const a = corner(2);
            const b = corner(5);
            const c = corner(8);
            facetsAt[a]++;
            facetsAt[b]++;
            facetsAt[c]++;
            triangle(a, b, c);
            edge(a, b);
            edge(b, c);
            edge(c, a);
        } else if (type === 52 && words >= 14) {
            const a = corner(2);
            const b = corner(5);
            const c = corner(8);
            const d = corner(11);
            facetsAt[a]++;
            facetsAt[b]++;
            facetsAt[c]++;
            facetsAt[d]++;
            triangle(a, b, c);
            triangle(a, c, d);
            ++quads;
            edge(a, b);
            edge(b, c);
            edge(c, d);
            edge(d, a);
        } else if (type === 53 && words >= 14) {
            conditionals = reserve(conditionals, (conditionalCount + 1) * 12);
            for (let k = 0; k < 12; ++k) {
                conditionals[conditionalCount * 12 + k] =
                    Number(text.slice(starts[2 + k], ends[2 + k]));
            }
            ++conditionalCount;
        }
    }
    const kept = {
        positions: positions.slice(0, vertexCount * 3),
        triangles: triangles.slice(0, triangleCount * 3),
        edges: edges.slice(0, edgeCount * 2),
        conditionals: conditionals.slice(0, conditionalCount * 12),
        quads,
    };
    kept.measures = surfaceMeasures(kept.positions, kept.triangles, quads);
    // A corner of a strip swept in step has two or three facets; one with
    // four or more is the hub of a fan.
    let fans = 0;
    for (let k = 0; k < vertexCount; ++k) if (facetsAt[k] >= 4) ++fans;
    kept.measures.fans = fans;
    return kept;
}

/// Calls `name` of the tool with `args`, the last of them a file the call
/// writes its JSON to; returns that JSON read.
function callForJson(name, types, args) {
    tool.ccall(name, null, [...types, 'string'], [...args, '/answer.json']);
    return JSON.parse(tool.FS.readFile('/answer.json', { encoding: 'utf8' }));
}

function runOnce(request) {
    const FS = tool.FS;
    const folder = '/run' + request.id;
    FS.mkdir(folder);
    try {
        for (const [name, bytes] of Object.entries(request.files)) {
            FS.writeFile(folder + '/' + name, bytes);
        }
        FS.chdir(folder);
        const blob = encoder.encode(request.args.join('\0') + '\0');
        // The options as the tool reads them: the page shows these values.
        const answer = tool.ccall('spanrel_web_read_command', 'number', ['array', 'number'],
            [blob, blob.length]);
        const reading = JSON.parse(tool.UTF8ToString(answer));
        tool._free(answer);
        // JSON has no infinities: the tool's null is one (a split length of
        // 1e999 splits nothing).
        const { reverse, length = null } = reading.options;
        const splitLength = length === null ? Infinity : length;
        const start = performance.now();
        const exitCode = tool.ccall('spanrel_web_run', 'number', ['array', 'number', 'string'],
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
            surface = Object.prototype.hasOwnProperty.call(files, name) ? files[name]
                : FS.readFile(name);
            if (surface.length <= MAX_DRAWN_BYTES) geometry = parseSurface(decoder.decode(surface));
            stages.parsed = performance.now() - start;
            const key = JSON.stringify([request.folderVersion, request.args[count - 3],
                request.args[count - 2],
                reverse, splitLength]);
            if (key !== lastPolylines.key) {
                const status = tool.ccall('spanrel_web_polylines', 'number',
                    ['string', 'string', 'number', 'number', 'string'],
                    [request.args[count - 3], request.args[count - 2], reverse,
                        splitLength, '/points']);
                const parsed = status === 0
                    ? parsePolylines(FS.readFile('/points', { encoding: 'utf8' })) : null;
                lastPolylines = { key, curves: parsed };
            }
            curves = lastPolylines.curves;
            stages.polylines = performance.now() - start;
        }
        return {
            type: 'result', id: request.id, exitCode, transcript, files, surface, geometry,
            curves, reading,
            runMs, stages,
        };
    } finally {
        FS.chdir('/');
        removeTree(FS, folder);
    }
}

let loading = loadModule();
loading.then(
    () => postMessage({ type: 'ready', texts: callForJson('spanrel_web_messages', [], []) }),
    (error) => postMessage({ type: 'failed', message: String(error) }));

/// A run of spanrel-curves on the files of a request: the part's folder and
/// the library files it may need.
async function runCurves(request) {
    try {
        await loading;
        const result = moduleRunner(tool)(request.args, request.files, request.library);
        postMessage({ type: 'curves', id: request.id, ...result }, [result.stdout.buffer]);
    } catch (error) {
        postMessage({ type: 'curves', id: request.id, exitCode: -1, stdout: new Uint8Array(),
            stderr: 'spanrel-curves stopped: ' + String((error && error.message) || error) });
        loading = loadModule();
    }
}

onmessage = async (event) => {
    const request = event.data;
    if (request.type === 'curves') {
        await runCurves(request);
        return;
    }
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
        const transfer = new Set([result.transcript.buffer,
            ...Object.values(result.files).map((b) => b.buffer)]);
        if (result.surface) transfer.add(result.surface.buffer);
        if (result.geometry) {
            for (const array of Object.values(result.geometry)) {
                if (ArrayBuffer.isView(array)) transfer.add(array.buffer);
            }
        }
        postMessage(result, [...transfer]);
    } catch (error) {
        // An abort leaves the module unusable: a fresh one serves the next run.
        postMessage({
            type: 'crashed', id: request.id, message: String((error && error.message) || error),
        });
        loading = loadModule();
    }
};
