// The part-file flow of the page, apart from the page itself: one LDraw part
// file in (with sub-files beside it and, optionally, the user's library), its
// edge chains listed, two of them written as line files for spanrel, and the
// finished part out. Every step is a run of spanrel-curves, compiled into the
// page's WebAssembly module, on the module's in-memory file system: the page
// does exactly what the command lines it shows do.
import { quoteWord, TOOL_NAME } from './command.js';

export const CURVES_NAME = 'spanrel-curves';
/// Where the user's library folder lies in the working folder of a run.
export const LIBRARY_FOLDER = 'ldraw';
/// The folders of a library that sub-files are looked up in (their
/// Unofficial/ counterparts too); other files of a library folder are left
/// out of the runs.
const LIBRARY_SUBFOLDERS = ['p', 'parts', 'models'];

const decoder = new TextDecoder();

// ---- names and command lines ---------------------------------------------------

/// The file name of `name` without its folder and its LDraw extension.
export function partBaseName(name) {
    const file = name.split(/[\\/]/).pop();
    const base = file.replace(/\.(dat|ldr|mpd)$/i, '');
    return base === '' ? 'part' : base;
}

/// The line file the page writes for chain `number` of the part `partName`.
export function chainFileName(partName, number) {
    return `${partBaseName(partName)}-chain${number}.dat`;
}

/// The file a saved part is written to: the header's Name where it has a
/// usable one, else one derived from the part's own name.
export function savedPartName(partName, header = {}) {
    const name = (header.name || '').split(/[\\/]/).pop().trim();
    if (name !== '' && /^[^\0<>:"|?*]+$/.test(name)) return name;
    return `${partBaseName(partName)}-part.dat`;
}

/// The path in a library folder that `relativePath` (as a directory picker
/// gives it, the picked folder's own name first) has below the library's top,
/// or null for a file no sub-file lookup would reach.
export function libraryPath(relativePath) {
    const parts = relativePath.split(/[\\/]/).filter((p) => p !== '');
    if (parts.length < 2) return null;
    const inside = parts.slice(1);
    const top = inside[0].toLowerCase();
    const reachable = LIBRARY_SUBFOLDERS.includes(top) ||
        (top === 'unofficial' && inside.length > 2 && LIBRARY_SUBFOLDERS.includes(inside[1].toLowerCase()));
    if (!reachable || !/\.(dat|ldr)$/i.test(inside[inside.length - 1])) return null;
    return inside.join('/');
}

/// Whether a dropped LDraw file is a part rather than one curve's line file:
/// it refers to sub-files (which spanrel passes over), or its edge lines
/// make several chains.
export function isPartFile(text, chainCount) {
    return /^[ \t\uFEFF]*1[ \t]/m.test(text) || chainCount > 1;
}

/// The arguments of spanrel-curves, its name first, for each step.
export function listArguments(flow) {
    return [CURVES_NAME, ...libraryArguments(flow), '--json', flow.partName];
}
export function chainArguments(flow, number) {
    return [CURVES_NAME, ...libraryArguments(flow), flow.partName, String(number)];
}
export function partArguments(flow, surfaceName, header = {}, flip = false) {
    const args = [CURVES_NAME, ...libraryArguments(flow), '--part', surfaceName];
    if (flip) args.push('--flip');
    for (const [field, option] of HEADER_OPTIONS) {
        const value = (header[field] || '').trim();
        if (value !== '') args.push(option, value);
    }
    args.push(flow.partName, String(flow.line1), String(flow.line2));
    return args;
}
const HEADER_OPTIONS = [
    ['title', '--title'], ['name', '--name'], ['author', '--author'],
    ['ldrawOrg', '--ldraw-org'], ['license', '--license'],
];

function libraryArguments(flow) {
    return flow.library.length > 0 ? ['--library', LIBRARY_FOLDER] : [];
}

function commandText(args, output) {
    const line = args.map(quoteWord).join(' ');
    return output ? `${line} > ${quoteWord(output)}` : line;
}

/// The command lines that reproduce the page's run on a console: the two
/// line files from the part, then spanrel with `spanrelArgs` (its name first,
/// as the page runs it).
export function commandLines(flow, spanrelArgs) {
    const lines = [];
    for (const number of [flow.line1, flow.line2]) {
        lines.push(commandText(chainArguments(flow, number), chainFileName(flow.partName, number)));
    }
    if (spanrelArgs) lines.push(commandText([TOOL_NAME, ...spanrelArgs.slice(1)]));
    return lines;
}

/// The command line that writes the part the page saves.
export function partCommandLine(flow, surfaceName, header, flip) {
    return commandText(partArguments(flow, surfaceName, header, flip), savedPartName(flow.partName, header));
}

// ---- the flow ----------------------------------------------------------------

/// A part file taken into the page: `files` are the part and any files
/// dropped with it (name -> bytes, found in the part's own folder),
/// `library` the user's library folder ([path below its top, Blob or bytes]).
export function newFlow(partName, files, library = []) {
    return { partName, files: new Map(files), library, chains: [], line1: 0, line2: 0 };
}

/// Error of a run of spanrel-curves that did not succeed: its message is
/// the command's own standard error.
export class CurvesError extends Error {
    constructor(result) {
        super(result.stderr.trim() || `${CURVES_NAME} ended with exit code ${result.exitCode}`);
        this.exitCode = result.exitCode;
    }
}

async function runChecked(run, args, files, library) {
    const result = await run(args, files, library);
    if (result.exitCode !== 0) throw new CurvesError(result);
    return result;
}

/// Lists the chains of the part into `flow.chains` (see spanrel-curves
/// --json) and chooses the first two as line 1 and line 2.
export async function listChains(flow, run) {
    const result = await runChecked(run, listArguments(flow), flow.files, flow.library);
    flow.chains = JSON.parse(decoder.decode(result.stdout)).chains;
    flow.line1 = flow.chains.length > 0 ? 1 : 0;
    flow.line2 = flow.chains.length > 1 ? 2 : 0;
    return flow.chains;
}

/// Makes chain `number` line `which` (1 or 2); a chain chosen for the other
/// line changes places with the one it had.
export function chooseChain(flow, which, number) {
    if (!Number.isInteger(number) || number < 1 || number > flow.chains.length) {
        throw new RangeError(`no chain ${number}`);
    }
    const other = which === 1 ? 'line2' : 'line1';
    const own = which === 1 ? 'line1' : 'line2';
    if (flow[other] === number) flow[other] = flow[own];
    flow[own] = number;
}

/// Writes the line files of line 1 and line 2: [[name, bytes], [name, bytes]],
/// line 1 first, each what `spanrel-curves part N` writes.
export async function writeLineFiles(flow, run) {
    const written = [];
    for (const number of [flow.line1, flow.line2]) {
        const result = await runChecked(run, chainArguments(flow, number), flow.files, flow.library);
        written.push([chainFileName(flow.partName, number), result.stdout]);
    }
    return written;
}

/// The finished part from the surface spanrel wrote (`surfaceName`,
/// `surface` bytes): { name, bytes, warnings }.
export async function writePart(flow, run, surfaceName, surface, header = {}, flip = false) {
    const files = new Map(flow.files);
    files.set(surfaceName, surface);
    const result = await runChecked(run, partArguments(flow, surfaceName, header, flip), files, flow.library);
    return { name: savedPartName(flow.partName, header), bytes: result.stdout, warnings: result.stderr };
}

// ---- running spanrel-curves in the module ----------------------------------------

/// Removes `path` and everything below it.
export function removeTree(FS, path) {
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

function makeFolders(FS, path) {
    let at = '';
    for (const part of path.split('/').slice(0, -1)) {
        at = at === '' ? part : at + '/' + part;
        if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
}

let nextFolder = 1;

/// A run function for the flow on an instance of the page's WebAssembly
/// module: each run in a fresh folder holding `files` (name -> bytes) and
/// the library below LIBRARY_FOLDER; Blobs of a library are mounted as they
/// are where the module has the worker file system, read into memory
/// otherwise. Returns { exitCode, stdout (bytes), stderr (text) }.
export function moduleRunner(module) {
    return async (args, files, library = []) => {
        const FS = module.FS;
        const folder = `/curves${nextFolder++}`;
        FS.mkdir(folder);
        let mounted = null;
        try {
            FS.chdir(folder);
            for (const [name, bytes] of files) {
                makeFolders(FS, name);
                FS.writeFile(name, bytes);
            }
            const blobs = library.filter(([, data]) => !(data instanceof Uint8Array));
            const workerFS = FS.filesystems && FS.filesystems.WORKERFS;
            if (blobs.length > 0 && workerFS && typeof FileReaderSync === 'function') {
                FS.mkdir(LIBRARY_FOLDER);
                mounted = folder + '/' + LIBRARY_FOLDER;
                FS.mount(workerFS, { blobs: blobs.map(([name, data]) => ({ name, data })) }, mounted);
            } else {
                for (const [name, data] of library) {
                    const path = LIBRARY_FOLDER + '/' + name;
                    makeFolders(FS, path);
                    FS.writeFile(path, data instanceof Uint8Array ? data : new Uint8Array(await data.arrayBuffer()));
                }
            }
            const blob = new TextEncoder().encode(args.join('\0') + '\0');
            const exitCode = module.ccall('spanrel_web_curves', 'number', ['array', 'number', 'string', 'string'],
                [blob, blob.length, '/curves.out', '/curves.err']);
            const stdout = FS.readFile('/curves.out');
            const stderr = FS.readFile('/curves.err', { encoding: 'utf8' });
            return { exitCode, stdout, stderr };
        } finally {
            FS.chdir('/');
            if (mounted) FS.unmount(mounted);
            removeTree(FS, folder);
        }
    };
}
