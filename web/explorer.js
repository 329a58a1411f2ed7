// Hints and the options explorer: what the page tells an author about a
// surface, in plain words, each with a button that applies it; and the
// four option combinations (and, for two closed loops, every start of loop
// 2) run side by side, each as a small picture with its measures.
//
// Everything here is derived from what the tool returns (the surface, its
// measures and the polylines); the tool's bytes and transcript are never
// changed. A turned loop is a copy of line file 2 with its lines rotated.
import { TOOL_NAME } from './command_words.js';
import {
    AGAINST_SHARE, FOLD_BACK_DEGREES, SHORTEST_PIECE, THIN_CORNER_DEGREES,
} from './measures.js';

// The switches the explorer tries, by the tool's names for them, and their
// combinations.
const TRIED = ['reverse', 'sequential'];
const COMBINATIONS = [[], ['reverse'], ['sequential'], ['reverse', 'sequential']];
const MAX_TURNS = 64; // starts of loop 2 tried at most, evenly spread
const LOOP_START_APART_DEGREES = 30; // loop starts further apart than the best turn give a hint

/// Whether a polyline (x y z per point) comes back to its first point.
export function isClosed(points) {
    const n = points.length / 3;
    if (n < 4) return false;
    let size = 0;
    for (let k = 0; k < points.length; ++k) size = Math.max(size, Math.abs(points[k]));
    const gap = Math.hypot(points[0] - points[3 * n - 3], points[1] - points[3 * n - 2],
        points[2] - points[3 * n - 1]);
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


/// The edge lines of a polyline as the tool split them: each run of pieces
/// of one length and direction is one edge line, { length, size } with its
/// Euclidean length and its |dx|+|dy|+|dz|.
function splitEdges(points) {
    const edges = [];
    let last = null;
    for (let k = 3; k < points.length; k += 3) {
        const d = [points[k] - points[k - 3], points[k + 1] - points[k - 2],
            points[k + 2] - points[k - 1]];
        const length = Math.hypot(...d);
        if (length === 0) continue;
        const same = last && Math.abs(length - last.piece) <= 1e-9 * length &&
            d.every((v, i) => Math.abs(v - last.d[i]) <= 1e-9 * length);
        if (same) {
            last.count++;
        } else {
            const size = Math.abs(d[0]) + Math.abs(d[1]) + Math.abs(d[2]);
            last = { d, piece: length, size, count: 1 };
            edges.push(last);
        }
    }
    return edges.map(({ piece, size, count }) => ({ length: piece * count, size: size * count }));
}

/// A value for -l at or above `current` that cuts no piece under SHORTEST_PIECE out of
/// the edge lines of `curves` (as the tool counts pieces: the whole part of
/// length / L + 1), from the values 1, 2 and 5 times a power of ten; null
/// when none up to the tool's default does.
export function lengthWithoutDroppedPieces(curves, current) {
    const edges = curves.flatMap(splitEdges);
    const fits = (value) => edges.every(({ length, size }) =>
        size / Math.floor(length / value + 1) >= SHORTEST_PIECE * 1.001);
    for (let power = -3; power <= 5; ++power) {
        for (const step of [1, 2, 5]) {
            const value = Number((step * 10 ** power).toPrecision(1));
            if (value > current && value <= 100000 && fits(value)) return value;
        }
    }
    return null;
}

/// The centre of a closed polyline's points (the repeated last one left out)
/// and the unit normal of its plane (Newell's method), or null for a loop
/// with no area.
function loopFrame(points) {
    const n = points.length / 3 - 1;
    const centre = [0, 0, 0];
    for (let k = 0; k < n; ++k) for (let i = 0; i < 3; ++i) centre[i] += points[3 * k + i] / n;
    const normal = [0, 0, 0];
    for (let k = 0; k < n; ++k) {
        const a = 3 * k;
        const b = 3 * ((k + 1) % n);
        normal[0] += (points[a + 1] - points[b + 1]) * (points[a + 2] + points[b + 2]);
        normal[1] += (points[a + 2] - points[b + 2]) * (points[a] + points[b]);
        normal[2] += (points[a] - points[b]) * (points[a + 1] + points[b + 1]);
    }
    const size = Math.hypot(...normal);
    return size > 0 ? { centre, normal: normal.map((v) => v / size) } : null;
}

/// How far the start of loop 2 is turned from the start of loop 1 about the
/// loops' axis, whatever their heights and sizes: for each point k of loop
/// 2 the angle (degrees) between it and the start of loop 1, each seen from
/// its own loop's centre in the plane of loop 1. { atStart, best, turn }:
/// the angle of the start as it is, the smallest angle and the point (the
/// number of lines to turn loop 2 by) that has it; null for flat loops.
export function loopStartTurn(one, two) {
    const a = loopFrame(one);
    const b = loopFrame(two);
    if (!a || !b) return null;
    const direction = (points, k, centre) => {
        const d = [0, 1, 2].map((i) => points[3 * k + i] - centre[i]);
        const along = d[0] * a.normal[0] + d[1] * a.normal[1] + d[2] * a.normal[2];
        const flat = d.map((v, i) => v - along * a.normal[i]);
        const size = Math.hypot(...flat);
        return size > 0 ? flat.map((v) => v / size) : null;
    };
    const first = direction(one, 0, a.centre);
    if (!first) return null;
    const angle = (k) => {
        const d = direction(two, k, b.centre);
        if (!d) return 180;
        const cosine =
            Math.max(-1, Math.min(1, d[0] * first[0] + d[1] * first[1] + d[2] * first[2]));
        return (Math.acos(cosine) * 180) / Math.PI;
    };
    let turn = 0;
    for (let k = 1; k < two.length / 3 - 1; ++k) if (angle(k) < angle(turn)) turn = k;
    return { atStart: angle(0), best: angle(turn), turn };
}

/// Why a run that wrote its surface made no facet, in plain words, naming
/// the value of -l to use when the split length is to blame.
function emptyHint(result, args, controls, suggested) {
    const count = args.length;
    const [one, two] = result.curves || [];
    const sameCurve = one && two && one.length === two.length && one.every((v, k) => v === two[k]);
    let why;
    if (count >= 3 && args[count - 3] === args[count - 2]) {
        why = `Line files 1 and 2 are the same file, ${args[count - 3]}: ` +
            'both curves lie on each other, so every triangle between them is flat and dropped. ' +
            'Choose another file as line file 2.';
    } else if (sameCurve) {
        why = 'Line files 1 and 2 hold the same curve: ' +
            'every triangle between them is flat and dropped.';
    } else if (controls.lengthText.trim() !== '' && suggested !== null) {
        why = `Every triangle was dropped: -l ${controls.lengthText.trim()} cuts the edge lines ` +
            `into pieces under ${SHORTEST_PIECE}, whose triangles are degenerate. ` +
            `-l ${suggested} cuts none that short.`;
    } else {
        why = 'Every triangle between the two curves was degenerate (no area) and dropped: ' +
            'the curves lie on one another or on one line.';
    }
    // The button for -l is the -l hint's, below.
    return { id: 'empty', text: `The surface is empty. ${why}`, action: null };
}

/// The hints for a shown run: `result` with its `geometry.measures`,
/// `curves`, `args` (its argument list) and `reading` (the tool's reading of
/// its command line), `controls` as the page reads them.
/// Each hint is { id, text, action } with `action` one of 'reverse',
/// 'sequential', 'turn', 'add-s' or 'length' (with its `value`) for its
/// button. A run that wrote an empty surface gets hints too, the first
/// saying why it is empty.
export function hintsFor(result, controls) {
    const hints = [];
    const { reading } = result;
    if (reading && reading.slots.some((slot) => slot.option === 'bias') &&
        reading.options.sequential !== 1) {
        hints.push({ id: 'bias-without-s', action: 'add-s', button: 'Add -s',
            text: '-b steers the sequential sweep only: ' +
                'without -s it has no effect on the surface.' });
    }
    const measures = result.geometry && result.geometry.measures;
    if (result.exitCode !== 0 || !measures) return hints;
    const curves = result.curves;
    const lengthText = controls.lengthText.trim();
    const current = Number(lengthText);
    const suggested = lengthText !== '' && curves && Number.isFinite(current) ?
        lengthWithoutDroppedPieces(curves, current) : null;
    const empty = measures.facets === 0;
    if (empty) hints.unshift(emptyHint(result, result.args || [], controls, suggested));
    const folds = !empty && (measures.sharpestFold > FOLD_BACK_DEGREES ||
        measures.against > AGAINST_SHARE * measures.facets);
    if (folds) {
        const other = controls.reverse ? 'without -r' : 'with -r';
        const against = measures.against > 0
            ? `, and ${measures.against} of ${measures.facets} facets face against the rest` : '';
        hints.push({ id: 'folds', action: 'reverse',
            button: controls.reverse ? 'Remove -r' : 'Try -r',
            text: 'The strip folds back over itself: ' +
                `two facets meet at ${measures.sharpestFold.toFixed(0)}°${against}. ` +
                `Line file 2 probably runs the other way: try ${other}.` });
    }
    // Fans matter once the strip no longer folds.
    if (!empty && !folds && !controls.sequential && measures.fans >= 2) {
        hints.push({ id: 'thin', action: 'sequential', button: 'Try -s',
            text: `Fans of thin triangles: at ${measures.fans} corners four or more facets meet ` +
                `(${measures.thin} triangles have a corner under ${THIN_CORNER_DEGREES}°), ` +
                'where the default sweep drifts out of step with the curves. ' +
                'Try -s, the sequential sweep.' });
    }
    if (curves && isClosed(curves[0]) && isClosed(curves[1])) {
        // The turn about the loops' axis, which lines the starts up whatever
        // the loops' heights and sizes (the explorer's starts of loop 2 are
        // these turns).
        const turn = loopStartTurn(curves[0], curves[1]);
        if (turn && turn.atStart > turn.best + LOOP_START_APART_DEGREES) {
            hints.push({ id: 'loops-apart', action: 'turn', button: 'Turn loop 2',
                text: `The loops start ${turn.atStart.toFixed(0)}° apart around their axis: ` +
                    `turned by ${turn.turn} line${turn.turn === 1 ? '' : 's'}, ` +
                    `loop 2 would start in line with loop 1 (${turn.best.toFixed(0)}° apart). ` +
                    'Turn loop 2 (the page tries every start and picks the best).' });
        }
    }
    if (lengthText !== '' && curves) {
        const pieces = curves.map((points) => points.length / 3 - 1);
        // A piece whose ends lie closer than SHORTEST_PIECE (|dx|+|dy|+|dz|,
        // as the sweep measures) gives only degenerate triangles, which are
        // dropped.
        const short = curves.map((points) => {
            let count = 0;
            for (let k = 3; k < points.length; k += 3) {
                const gap = Math.abs(points[k] - points[k - 3]) +
                    Math.abs(points[k + 1] - points[k - 2]) +
                    Math.abs(points[k + 2] - points[k - 1]);
                if (gap < SHORTEST_PIECE) ++count;
            }
            return count;
        });
        const dropped = short[0] + short[1] === 0 ? '' :
            ` Pieces under ${SHORTEST_PIECE} make triangles that are dropped: ` +
            `${short[0]} on line 1 and ${short[1]} on line 2.`;
        const offer = short[0] + short[1] > 0 && suggested !== null;
        hints.push({ id: 'length', action: offer ? 'length' : null,
            button: offer ? `Use -l ${suggested}` : '',
            value: suggested,
            text: `-l ${lengthText} cuts line 1 into ${pieces[0]} pieces and line 2 into ` +
                `${pieces[1]} pieces (as drawn).` + dropped +
                (offer ? ` -l ${suggested} cuts no piece under ${SHORTEST_PIECE}.` : '') });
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
            if (reading.texts[option.name] !== '') {
                rest.push([option.name, reading.texts[option.name]]);
            }
        } else if (reading.options[option.name] === 1) {
            (TRIED.includes(option.name) ? shown : rest).push([option.name]);
        }
    }
    const argsWith = (switches, line2) =>
        [TOOL_NAME, ...commandLine.optionWords([...switches.map((name) => [name]), ...rest]),
            file1, line2, surface];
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
