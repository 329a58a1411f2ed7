// The part mode's list beside the view: each chain of the part, and below a
// chain of several curves each curve, with its two choices (line 1 and line
// 2) and the source lines that draw it; what is picked, in words; and the
// suggested pairs as one-click choices. The list is made once for each part
// and changed in place as lines are picked, so that the keyboard's place in
// it stays where it was.
import { curvesOf } from './part_file.js';

const MAX_SOURCE_BUTTONS = 12;  // source lines of a curve offered as picks
const MAX_PAIRS_SHOWN = 3;      // suggested pairs offered as one-click choices

/// What a chain is, in words: "16 lines, closed, colour 24, length 124.859".
export function chainSummary(chain) {
    const colours = chain.colours.length === 1 ? `colour ${chain.colours[0]}`
        : `colours ${chain.colours.join(' ')}`;
    // A branched chain is told as spanrel-curves lists it.
    const leftOut = chain.left_out > 0 ? `, ${chain.left_out} left out` : '';
    const shape = chain.shape === 'branched' ? `branched (${chain.paths} paths${leftOut})`
        : chain.shape;
    const length = chain.length === null ? '' : `, length ${Number(chain.length.toPrecision(6))}`;
    return `${chain.lines} ${chain.lines === 1 ? 'line' : 'lines'}, ${shape}, ${colours}${length}`;
}

/// What a curve within a chain is: "12 lines, open, length 40".
export function curveSummary(curve) {
    const length = curve.length === null ? '' : `, length ${Number(curve.length.toPrecision(6))}`;
    return `${curve.lines} ${curve.lines === 1 ? 'line' : 'lines'}, ${curve.shape}${length}`;
}

export class PartList {
    /// `mode`: the part mode, whose `flow` and `nextLine` the list shows and
    /// whose `pickFromList(which, selection)`, `chooseByClick(selection,
    /// extend)`, `choosePair(pair)` and `highlightSelection(selection)` its
    /// controls call. `ui`: the table body `chains`, `picked` (the words),
    /// `align` (the line-up choice) and `pairs` (the list of suggestions).
    constructor(mode, ui) {
        this.mode = mode;
        this.ui = ui;
        this.rows = new Map(); // the row of each chain and curve, by its selection
    }

    clear() {
        this.rows = new Map();
        this.ui.chains.replaceChildren();
        this.ui.pairs.replaceChildren();
        this.ui.pairs.hidden = true;
        this.ui.picked.textContent = '';
    }

    /// Makes the list for the part's chains and shows its suggestions.
    show() {
        const rows = [];
        this.rows = new Map();
        for (const chain of this.mode.flow.chains) {
            const curves = curvesOf(chain);
            rows.push(this.row(chain, false, curves.length === 1 ? chain.source_lines : []));
            if (curves.length > 1) {
                for (const curve of curves) {
                    rows.push(this.row(curve, true, curve.source_lines || []));
                }
            }
        }
        this.ui.chains.replaceChildren(...rows);
        this.showPairs();
        this.showPicked();
    }

    /// One row: a chain, or a curve within one.
    row(item, isCurve, sourceLines) {
        const selection = String(item.number);
        const row = document.createElement('tr');
        row.dataset.selection = selection;
        if (isCurve) row.className = 'curve';
        const head = document.createElement('th');
        head.scope = 'row';
        head.textContent = selection;
        const summary = document.createElement('td');
        const text = document.createElement('span');
        text.className = 'summary';
        text.textContent = isCurve ? curveSummary(item) : chainSummary(item);
        summary.appendChild(text);
        if (sourceLines.length > 0 && this.mode.flow.selections) {
            summary.appendChild(this.sourceButtons(sourceLines));
        }
        row.append(head, summary);
        const what = isCurve ? `Curve ${selection}` : `Chain ${selection}`;
        for (const which of [1, 2]) {
            const cell = document.createElement('td');
            const radio = document.createElement('input');
            radio.type = 'radio';
            radio.name = `part-line${which}`;
            radio.value = selection;
            radio.setAttribute('aria-label', `${what} as line ${which}`);
            radio.addEventListener('change', () => this.mode.pickFromList(which, selection));
            cell.appendChild(radio);
            row.appendChild(cell);
        }
        // The curve under the pointer or the keyboard is drawn wider in the view.
        const show = () => this.mode.highlightSelection(selection);
        const hide = () => this.mode.highlightSelection('');
        row.addEventListener('pointerenter', show);
        row.addEventListener('pointerleave', hide);
        row.addEventListener('focusin', show);
        row.addEventListener('focusout', hide);
        this.rows.set(selection, row);
        return row;
    }

    /// "lines 40 41 …": each a button that picks the edges that line draws
    /// (@L) as the next line, or with shift joins them to the line picked
    /// last.
    sourceButtons(sourceLines) {
        const box = document.createElement('span');
        box.className = 'sources';
        box.append(sourceLines.length === 1 ? 'line' : 'lines');
        for (const line of sourceLines.slice(0, MAX_SOURCE_BUTTONS)) {
            const button = document.createElement('button');
            button.type = 'button';
            button.textContent = String(line);
            button.title = `The edges line ${line} of the part draws (@${line})`;
            button.setAttribute('aria-label', `Pick the edges of line ${line} (@${line})`);
            button.addEventListener('click',
                (event) => this.mode.chooseByClick(`@${line}`, event.shiftKey));
            box.append(button);
        }
        if (sourceLines.length > MAX_SOURCE_BUTTONS) {
            box.append(` and ${sourceLines.length - MAX_SOURCE_BUTTONS} more`);
        }
        return box;
    }

    /// What is picked, in the rows and in words; the line-up choice with it.
    showPicked() {
        const { flow, nextLine } = this.mode;
        for (const [selection, row] of this.rows) {
            const line = flow.line1 === selection ? 1 : flow.line2 === selection ? 2 : 0;
            row.classList.toggle('line1', line === 1);
            row.classList.toggle('line2', line === 2);
            for (const radio of row.querySelectorAll('input[type=radio]')) {
                radio.checked = flow[radio.name === 'part-line1' ? 'line1' : 'line2'] === selection;
            }
        }
        const words = (which) => flow[`line${which}`] || 'none';
        this.ui.picked.textContent = flow.chains.length === 0 ? ''
            : `Line 1: ${words(1)}; line 2: ${words(2)}` +
              (flow.line1 && flow.line2 ? '' : ` (next click: line ${nextLine})`);
        this.ui.align.disabled = !flow.selections;
        this.ui.align.checked = flow.align;
        this.ui.align.parentElement.title = flow.selections ? ''
            : 'This spanrel-curves cannot line up loops (--align-to).';
    }

    /// The best few suggested pairs, each a button that takes it.
    showPairs() {
        const pairs = this.mode.flow.pairs.slice(0, MAX_PAIRS_SHOWN);
        const items = pairs.map((pair, k) => {
            const item = document.createElement('li');
            const button = document.createElement('button');
            button.type = 'button';
            const options = [...(pair.options || []), ...(pair.curves_options || [])];
            button.textContent = `${pair.line1} and ${pair.line2}` +
                (options.length ? ` (${options.join(' ')})` : '');
            button.title = `Suggestion ${k + 1}: line 1 ${pair.line1}, line 2 ${pair.line2}` +
                (Number.isFinite(pair.facets) ? `, ${pair.facets} facets` : '');
            button.addEventListener('click', () => this.mode.choosePair(pair));
            item.appendChild(button);
            return item;
        });
        this.ui.pairs.replaceChildren(...items);
        this.ui.pairs.hidden = items.length === 0;
    }
}
