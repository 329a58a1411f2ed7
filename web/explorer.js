// Hints and the options explorer: what the page tells an author about a
// surface, in plain words, each with a button that applies it; and the
// four option combinations (and, for two closed loops, every start of loop
// 2) run side by side, each as a small picture with its measures.
//
// Everything here is derived from what the tool returns (the surface, its
// measures and the polylines); the tool's bytes and transcript are never
// changed. A turned loop is a copy of line file 2 with its lines rotated.
import { TOOL_NAME } from './command_words.js';

// The switches the explorer tries, by the tool's names for them, and their
// combinations.
const TRIED = ['reverse', 'sequential'];
const COMBINATIONS = [[], ['reverse'], ['sequential'], ['reverse', 'sequential']];
const MAX_TURNS = 64; // starts of loop 2 tried at most, evenly spread

/// Whether a polyline (x y z per point) comes back to its first point.
export function isClosed(points) {
    const n = points.length / 3;
    if (n < 4) return false;
    let size = 0;
    for (let k = 0; k < points.length; ++k) size = Math.max(size, Math.abs(points[k]));
    const gap = Math.hypot(points[0] - points[3 * n - 3], points[1] - points[3 * n - 2], points[2] - points[3 * n - 1]);
    return gap <= 1e-9 * Math.max(size, 1);
}

/// The text of a line file with its type-2 lines rotated by `k`: the k-th
/// edge line comes first; every other line keeps its place.
export function turnedText(text, k) {
    const lines = text.split(/(?<=\n)/);
    const at = [];
    lines.forEach((line, i) => { if (/^\s*2\s/.test(line)) at.push(i); });
    const turned = [...lines];
    at.forEach((i, j) => { turned[i] = lines[at[(j + k) % at.length]]; });
    // The last line of a file may lack its line end: keep the ends in place.
    const ending = (line) => /\r?\n$/.exec(line)?.[0] ?? '';
    at.forEach((i) => { turned[i] = turned[i].replace(/\r?\n$/, '') + ending(lines[i]); });
    return turned.join('');
}

/// The number of type-2 lines of a line file's text.
export function edgeLineCount(text) {
    return text.split('\n').filter((line) => /^\s*2\s/.test(line)).length;
}

/// Name of the copy of `name` turned by `k` lines.
export function turnedName(name, k) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? `${name.slice(0, dot)}-turned-${k}${name.slice(dot)}` : `${name}-turned-${k}`;
}

/// Orders two measures, the better first: no fold back over itself, fewer
/// facets against the rest, fewer fans and thin triangles, a gentler
/// sharpest fold, more quads.
export function compareMeasures(a, b) {
    return ((a.sharpestFold > 150) - (b.sharpestFold > 150)) || (a.against - b.against) ||
        (a.fans - b.fans) || (a.thin - b.thin) ||
        (Math.round(a.sharpestFold / 10) - Math.round(b.sharpestFold / 10)) || (b.quads - a.quads);
}

/// The hints for a shown run: `result` with its `geometry.measures`,
/// `curves` and `reading` (the tool's reading of its command line),
/// `controls` as the page reads them.
/// Each hint is { id, text, action } with `action` one of 'reverse',
/// 'sequential', 'turn', 'add-s' for its button.
export function hintsFor(result, controls) {
    const hints = [];
    const { reading } = result;
    if (reading && reading.slots.some((slot) => slot.option === 'bias') && reading.options.sequential !== 1) {
        hints.push({ id: 'bias-without-s', action: 'add-s', button: 'Add -s',
            text: '-b steers the sequential sweep only: without -s it has no effect on the surface.' });
    }
    const measures = result.geometry && result.geometry.measures;
    if (result.exitCode !== 0 || !measures || measures.facets === 0) return hints;
    const folds = measures.sharpestFold > 150 || measures.against > 0.2 * measures.facets;
    if (folds) {
        const other = controls.reverse ? 'without -r' : 'with -r';
        const against = measures.against > 0 ? `, and ${measures.against} of ${measures.facets} facets face against the rest` : '';
        hints.push({ id: 'folds', action: 'reverse', button: controls.reverse ? 'Remove -r' : 'Try -r',
            text: `The strip folds back over itself: two facets meet at ${measures.sharpestFold.toFixed(0)}°${against}. ` +
                `Line file 2 probably runs the other way: try ${other}.` });
    }
    // Fans matter once the strip no longer folds.
    if (!folds && !controls.sequential && measures.fans >= 2) {
        hints.push({ id: 'thin', action: 'sequential', button: 'Try -s',
            text: `Fans of thin triangles: at ${measures.fans} corners four or more facets meet ` +
                `(${measures.thin} triangles have a corner under 5°), where the default sweep drifts out of step ` +
                'with the curves. Try -s, the sequential sweep.' });
    }
    const curves = result.curves;
    if (curves && isClosed(curves[0]) && isClosed(curves[1])) {
        const [one, two] = curves;
        const start = (k) => Math.hypot(two[3 * k] - one[0], two[3 * k + 1] - one[1], two[3 * k + 2] - one[2]);
        let nearest = 0;
        for (let k = 0; k < two.length / 3; ++k) if (start(k) < start(nearest)) nearest = k;
        let extent = 0;
        for (let k = 0; k < two.length / 3; ++k) extent = Math.max(extent, start(k));
        if (start(0) > 2 * start(nearest) + 0.1 * extent) {
            hints.push({ id: 'loops-apart', action: 'turn', button: 'Turn loop 2',
                text: 'The loops start far apart: the start ball of line 2 is across the loop from line 1\'s. ' +
                    'Turn loop 2 so that it starts nearer (the page tries every start and picks the best).' });
        }
    }
    if (controls.lengthText.trim() !== '' && curves) {
        const pieces = curves.map((points) => points.length / 3 - 1);
        // A piece whose ends lie closer than 0.1 (|dx|+|dy|+|dz|, as the
        // sweep measures) gives only degenerate triangles, which are dropped.
        const short = curves.map((points) => {
            let count = 0;
            for (let k = 3; k < points.length; k += 3) {
                const gap = Math.abs(points[k] - points[k - 3]) + Math.abs(points[k + 1] - points[k - 2]) +
                    Math.abs(points[k + 2] - points[k - 1]);
                if (gap < 0.1) ++count;
            }
            return count;
        });
        const dropped = short[0] + short[1] === 0 ? '' :
            ` Pieces under 0.1 make triangles that are dropped: ${short[0]} on line 1 and ${short[1]} on line 2.`;
        hints.push({ id: 'length', action: null,
            text: `-l ${controls.lengthText.trim()} cuts line 1 into ${pieces[0]} pieces and line 2 into ` +
                `${pieces[1]} pieces (as drawn).` + dropped });
    }
    return hints;
}

/// The candidate runs of the explorer for the shown run, `args` its argument
/// list and `reading` the tool's reading of it, written by `commandLine`:
/// the four combinations of -r and -s (other options kept), or with `turns`
/// the starts of loop 2, with the shown options. A candidate's `switches`
/// are the names of its switches.
export function candidates(commandLine, reading, args, folder, turns) {
    const count = args.length;
    const [file1, file2, surface] = args.slice(count - 3);
    const shown = [];
    const rest = [];
    for (const option of commandLine.options) {
        if (option.takesValue) {
            if (reading.texts[option.name] !== '') rest.push([option.name, reading.texts[option.name]]);
        } else if (reading.options[option.name] === 1) {
            (TRIED.includes(option.name) ? shown : rest).push([option.name]);
        }
    }
    const argsWith = (switches, line2) =>
        [TOOL_NAME, ...commandLine.optionWords([...switches.map((name) => [name]), ...rest]), file1, line2, surface];
    if (!turns) {
        return COMBINATIONS.map((switches) => {
            const words = commandLine.optionWords(switches.map((name) => [name]));
            return {
                label: words.length ? words.join(' ') : 'no -r, no -s',
                switches, args: argsWith(switches, file2), extra: null,
            };
        });
    }
    const text = new TextDecoder().decode(folder.get(file2));
    const lines = edgeLineCount(text);
    const step = Math.max(1, Math.ceil(lines / MAX_TURNS));
    const switches = shown.map(([name]) => name);
    const list = [];
    for (let k = 0; k < lines; k += step) {
        const name = k === 0 ? file2 : turnedName(file2, k);
        list.push({
            label: k === 0 ? 'loop 2 as it is' : `loop 2 turned by ${k} line${k === 1 ? '' : 's'}`,
            switches, turn: k, args: argsWith(switches, name),
            extra: k === 0 ? null : { name, bytes: new TextEncoder().encode(turnedText(text, k)) },
        });
    }
    return list;
}
