// The part-file flow of the page, apart from the page itself: one LDraw part
// file in (with sub-files beside it and, optionally, the user's library), its
// edge chains listed, two of them written as line files for spanrel, and the
// finished part out. Every step is a run of spanrel-curves, compiled into the
// page's WebAssembly module, on the module's in-memory file system: the page
// does exactly what the command lines it shows do.
import { quoteWord, TOOL_NAME } from './command_words.js';

export const CURVES_NAME = 'spanrel-curves';
/// Where the user's library folder lies in the working folder of a run.
export const LIBRARY_FOLDER = 'ldraw';
/// The folders of a library that sub-files are looked up in (their
/// Unofficial/ counterparts too); other files of a library folder are left
/// out of the runs.
const LIBRARY_SUBFOLDERS = ['p', 'parts', 'models'];
/// Those folders in the order looked in, lower case, '/' ended.
const LIBRARY_LOOKUP = [...LIBRARY_SUBFOLDERS, ...LIBRARY_SUBFOLDERS.map((f) => 'unofficial/' + f)]
    .map((f) => f + '/');

const decoder = new TextDecoder();

// ---- names and command lines ---------------------------------------------------

/// The file name of `name` without its folder and its LDraw extension.
export function partBaseName(name) {
    const file = name.split(/[\\/]/).pop();
    const base = file.replace(/\.(dat|ldr|mpd)$/i, '');
    return base === '' ? 'part' : base;
}

/// The line file the page writes for the selection `selection` of the part
/// `partName`: "3" (a chain), "3.1" (curve 1 of chain 3), "@143" (the edges
/// line 143 draws), pieces joined by "+"; part-chain3.dat, part-chain3.1.dat,
/// part-line143.dat, part-chain3.1+chain3.2.dat.
export function chainFileName(partName, selection) {
    const pieces = String(selection).split('+')
        .map((piece) => (piece.startsWith('@') ? 'line' + piece.slice(1) : 'chain' + piece));
    return `${partBaseName(partName)}-${pieces.join('+')}.dat`;
}

/// The file a saved part is written to: the header's Name where it has a
/// usable one, else the Name spanrel-curves gives it, derived from the
/// part's own name.
export function savedPartName(partName, header = {}) {
    const name = (header.name || '').split(/[\\/]/).pop().trim();
    if (name !== '' && /^[^\0<>:"|?*]+$/.test(name)) return name;
    return `${partBaseName(partName).toLowerCase()}-part.dat`;
}

/// The surface file a strip kept with "Add another strip" is written as:
/// strip `number` from 1.
export function stripFileName(partName, number) {
    return `${partBaseName(partName).toLowerCase()}-strip${number}.dat`;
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
        (top === 'unofficial' && inside.length > 2 &&
            LIBRARY_SUBFOLDERS.includes(inside[1].toLowerCase()));
    if (!reachable || !/\.(dat|ldr)$/i.test(inside[inside.length - 1])) return null;
    return inside.join('/');
}

/// Whether a dropped LDraw file is a part rather than one curve's line file:
/// it refers to sub-files (which spanrel passes over), or its edge lines
/// make several chains.
export function isPartFile(text, chainCount) {
    return /^[ \t\uFEFF]*1[ \t]/m.test(text) || chainCount > 1;
}

/// The header fields of Save as part and their options.
const HEADER_OPTIONS = [
    ['title', '--title'], ['name', '--name'], ['author', '--author'],
    ['ldrawOrg', '--ldraw-org'], ['license', '--license'],
];

/// The arguments of spanrel-curves, its name first, for each step.
export function listArguments(flow, pairs = false) {
    const pairsOption = pairs ? ['--pairs'] : [];
    return [CURVES_NAME, ...libraryArguments(flow), '--json', ...pairsOption, flow.partName];
}
/// The arguments that write selection `selection`, lined up with `alignTo`
/// (a selection, or '' for none) when it is a closed loop.
export function chainArguments(flow, selection, alignTo = '') {
    const align = alignTo ? ['--align-to', alignTo] : [];
    return [CURVES_NAME, ...libraryArguments(flow), ...align, flow.partName, String(selection)];
}
export function partArguments(flow, surfaceName, header = {}, flip = false) {
    const args = [CURVES_NAME, ...libraryArguments(flow)];
    for (const strip of flow.strips) args.push('--part', strip.surfaceName);
    args.push('--part', surfaceName);
    if (flip) args.push('--flip');
    for (const [field, option] of HEADER_OPTIONS) {
        const value = (header[field] || '').trim();
        if (value !== '') args.push(option, value);
    }
    args.push(flow.partName, ...partChains(flow).map(String));
    return args;
}

/// The chains a saved part holds as the part file draws them: those that
/// lines 1 and 2 of every strip kept and of the pair on show lie in, each
/// once (a curve's chain, a source line's chains).
export function partChains(flow) {
    const chains = [];
    const pieces = [...flow.strips, flow]
        .flatMap(({ line1, line2 }) => [...line1.split('+'), ...line2.split('+')]);
    for (const piece of pieces) {
        const line = /^@(\d+)$/.exec(piece);
        const numbers = line
            ? flow.chains.filter((chain) => chain.source_lines.includes(Number(line[1])))
                .map((chain) => chain.number)
            : [Number(piece.split('.')[0])];
        for (const number of numbers) if (!chains.includes(number)) chains.push(number);
    }
    return chains;
}

function libraryArguments(flow) {
    return flow.library.length > 0 ? ['--library', LIBRARY_FOLDER] : [];
}

/// A command line as a console takes it; `output` is the file it writes
/// (spanrel-curves -o, which replaces an old file only when complete).
function commandText(args, output) {
    const line = args.map(quoteWord).join(' ');
    return output ? `${line} -o ${quoteWord(output)}` : line;
}

/// What writes line 1 and line 2: [selection, what it is lined up with]
/// each; line 2 is lined up with line 1 when the flow says so.
function lineWrites(flow) {
    return [[flow.line1, ''], [flow.line2, flow.align ? flow.line1 : '']];
}

/// The command lines that reproduce the page's run on a console: the two
/// line files from the part, then spanrel with `spanrelArgs` (its name first,
/// as the page runs it).
export function commandLines(flow, spanrelArgs) {
    const lines = [];
    for (const [selection, alignTo] of lineWrites(flow)) {
        lines.push(commandText(chainArguments(flow, selection, alignTo),
            chainFileName(flow.partName, selection)));
    }
    if (spanrelArgs) lines.push(commandText([TOOL_NAME, ...spanrelArgs.slice(1)]));
    return lines;
}

/// The command line that writes the part the page saves.
export function partCommandLine(flow, surfaceName, header, flip) {
    return commandText(partArguments(flow, surfaceName, header, flip),
        savedPartName(flow.partName, header));
}

// ---- the flow ----------------------------------------------------------------

/// The names the type-1 lines of an LDraw text refer to, '/' separated.
function referencedNames(text) {
    const names = [];
    for (const line of text.split(/\r?\n/)) {
        const words = line.trim().split(/\s+/);
        if (words[0] === '1' && words.length >= 15) {
            names.push(words.slice(14).join(' ').replace(/\\/g, '/'));
        }
    }
    return names;
}

/// Where files dropped with a part go in its folder: each where the part
/// or another dropped file refers to it (`s\x.dat` under s/, `48\x.dat`
/// under 48/), matched as LDraw matches names, and always at the top too.
/// `files`: [name, bytes], the part among them.
export function placeFiles(files) {
    const wanted = new Map(); // lower-case file name -> the paths it is referred to by
    for (const [, bytes] of files) {
        for (const name of referencedNames(decoder.decode(bytes))) {
            const base = name.split('/').pop().toLowerCase();
            if (!wanted.has(base)) wanted.set(base, new Set());
            if (name.includes('/')) wanted.get(base).add(name);
        }
    }
    const placed = new Map();
    for (const [name, bytes] of files) {
        placed.set(name, bytes);
        for (const path of wanted.get(name.toLowerCase()) || []) {
            if (!path.split('/').includes('..') && !path.startsWith('/')) placed.set(path, bytes);
        }
    }
    return [...placed];
}

/// The part among files dropped together, or null: the one file that no
/// other dropped file refers to, when it refers to sub-files itself and
/// every other file is one the dropped files refer to (two line files with
/// a stray reference in one stay two line files).
export function partAmong(files) {
    const names = files.map(([name]) => name.toLowerCase());
    const references = files.map(([, bytes]) => referencedNames(decoder.decode(bytes))
        .map((name) => name.split('/').pop().toLowerCase()));
    const referredBy = (k) => references.some((list, j) => j !== k && list.includes(names[k]));
    const tops = files.filter((file, k) => !referredBy(k));
    if (tops.length !== 1) return null;
    const top = files.indexOf(tops[0]);
    return references[top].some((name) => name !== names[top]) ? tops[0] : null;
}

/// A part file taken into the page: `files` are the part and any files
/// dropped with it (name -> bytes, found in the part's own folder),
/// `library` the user's library folder ([path below its top, Blob or bytes]).
/// Lines 1 and 2 are selections ('' while none is picked); `align` lines
/// up line 2 with line 1 (--align-to).
export function newFlow(partName, files, library = []) {
    return {
        partName, files: new Map(files), library, chains: [], pairs: [], duplicates: 0,
        selections: false, line1: '', line2: '', align: false, strips: [],
    };
}

/// The curves of a chain: those the listing gives, or the chain as its one
/// curve when it gives none. Each with its selection as `number` (text) and
/// `chain`, its chain's number.
export function curvesOf(chain) {
    if (Array.isArray(chain.curves) && chain.curves.length > 0) {
        return chain.curves.map((curve) =>
            ({ ...curve, number: String(curve.number), chain: chain.number }));
    }
    return [{ ...chain, number: String(chain.number), chain: chain.number }];
}

/// Error of a run of spanrel-curves that did not succeed: its message is
/// the command's own standard error.
export class CurvesError extends Error {
    constructor(result) {
        super(result.stderr.trim() || `${CURVES_NAME} ended with exit code ${result.exitCode}`);
        this.exitCode = result.exitCode;
    }
}

/// The message of a part that cannot be read, for the page: where a
/// sub-file is missing, the page's way to a library (its library folder) in
/// place of the command line's (a line naming --library or LDRAWDIR).
export function pageMessageOf(text) {
    if (!/cannot find sub-file/.test(text)) return text;
    const kept = text.split('\n').filter((line) => !/LDRAWDIR|--library/.test(line));
    return [...kept, 'Drop the sub-files together with the part, ' +
        'or choose the library folder (Library folder…).'].join('\n');
}

async function runChecked(run, args, files, library) {
    const result = await run(args, files, library);
    if (result.exitCode !== 0) throw new CurvesError(result);
    return result;
}

/// The files of the library folder that the part may need: every file
/// that a reference of the part, of a file beside it or of a file so taken
/// could name, in any of the folders spanrel-curves looks in, whatever the
/// case. Only those go into the runs, not the whole library. Kept in
/// `flow.needed` ([path below the library's top, bytes]).
export async function neededLibraryFiles(flow) {
    if (flow.needed) return flow.needed;
    const byPath = new Map(); // lower-case path below the top -> [path, data]
    for (const entry of flow.library) byPath.set(entry[0].toLowerCase(), entry);
    const needed = new Map();
    const pending = [...flow.files].map(([name, bytes]) => ['', name, bytes]);
    while (pending.length > 0) {
        const [inLibrary, name, bytes] = pending.pop();
        const folder = name.includes('/') ? name.slice(0, name.lastIndexOf('/') + 1) : '';
        for (const reference of referencedNames(decoder.decode(bytes))) {
            const wanted = reference.toLowerCase();
            const candidates = LIBRARY_LOOKUP.map((top) => top + wanted);
            if (inLibrary) candidates.unshift((folder + wanted).toLowerCase());
            for (const candidate of candidates) {
                const entry = byPath.get(candidate);
                if (!entry || needed.has(candidate)) continue;
                const data = entry[1] instanceof Uint8Array ? entry[1]
                    : new Uint8Array(await entry[1].arrayBuffer());
                needed.set(candidate, [entry[0], data]);
                pending.push(['library', entry[0], data]);
            }
        }
    }
    flow.needed = [...needed.values()];
    return flow.needed;
}

/// Lists the chains of the part into `flow.chains` (see spanrel-curves
/// --json), with the suggested pairs into `flow.pairs` and the count of
/// duplicate edges dropped; nothing is picked. `flow.selections` says whether
/// this spanrel-curves knows curves within chains (its listing gives each
/// chain's curves), and so selections by curve, by line and joined ones.
export async function listChains(flow, run) {
    const result = await runChecked(run, listArguments(flow), flow.files,
        await neededLibraryFiles(flow));
    const listing = JSON.parse(decoder.decode(result.stdout));
    flow.chains = listing.chains;
    flow.pairs = Array.isArray(listing.pairs) ? listing.pairs : [];
    flow.duplicates = Number(listing.duplicates) || 0;
    flow.selections = flow.chains.some((chain) => Array.isArray(chain.curves));
    flow.line1 = '';
    flow.line2 = '';
    flow.align = false;
    return flow.chains;
}

/// The suggested pairs of the part's curves into `flow.pairs`, best first
/// (see spanrel-curves --pairs): apart from the listing, since finding them
/// runs spanrel on many pairs. None from a spanrel-curves that knows no
/// curves within chains.
export async function listPairs(flow, run) {
    if (!flow.selections) return flow.pairs;
    const result = await runChecked(run, listArguments(flow, true), flow.files,
        await neededLibraryFiles(flow));
    const listing = JSON.parse(decoder.decode(result.stdout));
    flow.pairs = Array.isArray(listing.pairs) ? listing.pairs : [];
    return flow.pairs;
}

/// Whether `selection` names what the part has: chains and curves listed,
/// source lines that draw edges, pieces joined by "+".
export function knownSelection(flow, selection) {
    const pieces = String(selection).split('+');
    return pieces.every((piece) => {
        const line = /^@([1-9]\d*)$/.exec(piece);
        if (line) return flow.chains.some((chain) => chain.source_lines.includes(Number(line[1])));
        const curve = /^([1-9]\d*)(\.[1-9]\d*)?$/.exec(piece);
        if (!curve) return false;
        const chain = flow.chains[Number(curve[1]) - 1];
        return Boolean(chain) && (!curve[2] || curvesOf(chain).some((c) => c.number === piece));
    });
}

/// Makes `selection` (a chain number or a selection text) line `which` (1
/// or 2); what is chosen for the other line changes places with the one it
/// had.
export function chooseChain(flow, which, selection) {
    const chosen = String(selection);
    if (!knownSelection(flow, chosen)) throw new RangeError(`no chain ${selection}`);
    const other = which === 1 ? 'line2' : 'line1';
    const own = which === 1 ? 'line1' : 'line2';
    if (flow[other] === chosen) flow[other] = flow[own];
    flow[own] = chosen;
}

/// Writes the line files of line 1 and line 2: [[name, bytes], [name, bytes]],
/// line 1 first, each what its command line writes.
export async function writeLineFiles(flow, run) {
    const written = [];
    for (const [selection, alignTo] of lineWrites(flow)) {
        const result = await runChecked(run, chainArguments(flow, selection, alignTo), flow.files,
            await neededLibraryFiles(flow));
        written.push([chainFileName(flow.partName, selection), result.stdout]);
    }
    return written;
}

/// Keeps the pair on show and its surface (bytes) as a strip of the part,
/// and picks the next pair: what line 2 was as line 1, so that the strips
/// share that curve, and the first chain or curve of the listing that no
/// strip uses as line 2.
export function keepStrip(flow, surface) {
    const strip = { surfaceName: stripFileName(flow.partName, flow.strips.length + 1), surface,
        line1: flow.line1, line2: flow.line2 };
    flow.strips.push(strip);
    const used = new Set([...flow.strips.flatMap(({ line1, line2 }) => [line1, line2])]);
    const usedChains = new Set(partChains(flow));
    const next = flow.chains
        .flatMap((chain) => (usedChains.has(chain.number) && curvesOf(chain).length === 1
            ? [] : curvesOf(chain)))
        .map((curve) => curve.number).find((number) => !used.has(number));
    const line1 = flow.line2;
    flow.line2 = next !== undefined ? next : flow.line1;
    flow.line1 = line1;
    return strip;
}

/// The files of a run of --part: the part's, the kept strips' surfaces and
/// the one on show.
function partFiles(flow, surfaceName, surface) {
    const files = new Map(flow.files);
    for (const strip of flow.strips) files.set(strip.surfaceName, strip.surface);
    files.set(surfaceName, surface);
    return files;
}

/// What spanrel-curves --part makes of the strips before it is saved: the
/// part's text, its messages (the facing of each strip and why, the joins,
/// the check), whether each strip was turned over by the facing chosen
/// (`reversed`, by surface name), each strip's facets (`facets`, by surface
/// name, the corners' numbers) and the conditional lines of the smooth joins
/// (`joins`, 12 numbers each). Without --flip: the choice is the tool's own.
export async function previewPart(flow, run, surfaceName, surface, header = {}) {
    const fields = { ...header };
    // The author is asked for on saving; the preview shows the rest.
    if (!(fields.author || '').trim()) fields.author = 'preview';
    const result = await run(partArguments(flow, surfaceName, fields, false),
        partFiles(flow, surfaceName, surface),
        await neededLibraryFiles(flow));
    if (result.exitCode !== 0 && result.exitCode !== 3) throw new CurvesError(result);
    const text = decoder.decode(result.stdout);
    const reversed = new Map();
    const facets = new Map();
    const joins = [];
    let section = null;
    for (const line of text.split('\r\n')) {
        const surfaceLine = /^0 \/\/ Surface: (.*?)(, corners reversed)?$/.exec(line);
        if (surfaceLine) {
            section = surfaceLine[1];
            reversed.set(section, Boolean(surfaceLine[2]));
            facets.set(section, []);
            continue;
        }
        if (line === '0 // Smooth joins') {
            section = '';
            continue;
        }
        const words = line.split(' ');
        if (section === '' && words[0] === '5' && words.length === 14) {
            joins.push(...words.slice(2).map(Number));
        } else if (section && (words[0] === '3' || words[0] === '4')) {
            facets.get(section).push(words.slice(2).map(Number));
        }
    }
    return { text, messages: result.stderr, reversed, facets, joins: Float32Array.from(joins) };
}

/// The arguments of the part check of a saved part.
export function checkArguments(name) {
    return [CURVES_NAME, '--check', '--json', name];
}

/// The lines of standard error of --part that are not its check's (the
/// check's findings name the part "standard output"; the page reads them from
/// a check of its own that names the saved file).
function notesBesideTheCheck(stderr) {
    return stderr.split('\n').filter((line) => line !== '' &&
        !line.startsWith('standard output:') &&
        !line.startsWith(`${CURVES_NAME}: the part's check:`)).join('\n');
}

/// The findings of spanrel-curves --check on the part `bytes` saved as
/// `name`: [{ line, severity, text }], in line order.
export async function checkPart(run, name, bytes) {
    const result = await run(checkArguments(name), new Map([[name, bytes]]), []);
    if (result.exitCode !== 0 && result.exitCode !== 3) throw new CurvesError(result);
    return JSON.parse(decoder.decode(result.stdout)).files[0].findings;
}

/// The finished part from the surface spanrel wrote (`surfaceName`,
/// `surface` bytes) and the strips kept before it, and its check: { name,
/// bytes, warnings, findings }. A part whose check finds errors is still
/// written (exit code 3 with the part on standard output).
export async function writePart(flow, run, surfaceName, surface, header = {}, flip = false) {
    const files = partFiles(flow, surfaceName, surface);
    const result = await run(partArguments(flow, surfaceName, header, flip), files,
        await neededLibraryFiles(flow));
    if (result.exitCode !== 0 && !(result.exitCode === 3 && result.stdout.length > 0)) {
        throw new CurvesError(result);
    }
    const name = savedPartName(flow.partName, header);
    const findings = await checkPart(run, name, result.stdout);
    return { name, bytes: result.stdout, warnings: notesBesideTheCheck(result.stderr), findings };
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
/// the `library` files ([path, bytes]) below LIBRARY_FOLDER. Returns
/// { exitCode, stdout (bytes), stderr (text) }.
export function moduleRunner(module) {
    return (args, files, library = []) => {
        const FS = module.FS;
        const folder = `/curves${nextFolder++}`;
        FS.mkdir(folder);
        try {
            FS.chdir(folder);
            for (const [name, bytes] of files) {
                makeFolders(FS, name);
                FS.writeFile(name, bytes);
            }
            for (const [name, bytes] of library) {
                const path = LIBRARY_FOLDER + '/' + name;
                makeFolders(FS, path);
                FS.writeFile(path, bytes);
            }
            const blob = new TextEncoder().encode(args.join('\0') + '\0');
            const exitCode = module.ccall('spanrel_web_curves', 'number',
                ['array', 'number', 'string', 'string'],
                [blob, blob.length, '/curves.out', '/curves.err']);
            const stdout = FS.readFile('/curves.out');
            const stderr = FS.readFile('/curves.err', { encoding: 'utf8' });
            return { exitCode, stdout, stderr };
        } finally {
            FS.chdir('/');
            removeTree(FS, folder);
        }
    };
}
