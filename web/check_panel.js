// The part check on the page: before Save as part downloads the part, the
// findings of spanrel-curves --check on it are listed, each one on a drawing
// line a button that marks that line's place in the view.

/// The points of line `number` (from 1) of the LDraw text `text` as the view
/// marks them: a reference's position, an edge line's or a conditional
/// line's two ends, a facet's corners; null for a line with no place (a
/// comment, a header line, a line whose numbers do not read).
export function findingPlace(text, number) {
    const line = text.split('\n')[number - 1];
    if (line === undefined) return null;
    const words = line.trim().split(/\s+/);
    const counts = { 1: 1, 2: 2, 3: 3, 4: 4, 5: 2 };
    const count = counts[words[0]];
    if (!count || words.length < 2 + 3 * count) return null;
    const points = words.slice(2, 2 + 3 * count).map(Number);
    return points.every(Number.isFinite) ? Float64Array.from(points) : null;
}

/// "2 errors, 1 warning".
export function findingsSummary(findings) {
    const errors = findings.filter((f) => f.severity === 'error').length;
    const warnings = findings.length - errors;
    const errorWord = errors === 1 ? 'error' : 'errors';
    return `${errors} ${errorWord}, ${warnings} ${warnings === 1 ? 'warning' : 'warnings'}`;
}

export class CheckPanel {
    /// `ui`: the panel's elements (panel, heading name, summary, list, save
    /// and cancel buttons); `view()`: the page's view, or null.
    constructor(ui, view) {
        this.ui = ui;
        this.view = view;
        this.onSave = null;
        ui.save.addEventListener('click', () => {
            const save = this.onSave;
            this.hide();
            if (save) save();
        });
        ui.cancel.addEventListener('click', () => this.hide());
    }

    /// Lists the findings of `part` ({ name, bytes, findings }); `onSave` is
    /// called when the user saves the part as it stands.
    show(part, onSave) {
        const { ui } = this;
        const text = new TextDecoder('latin1').decode(part.bytes);
        const errors = part.findings.filter((f) => f.severity === 'error').length;
        ui.name.textContent = part.name;
        ui.summary.textContent =
            `spanrel-curves --check ${part.name}: ${findingsSummary(part.findings)}. ` +
            (errors > 0
                ? 'The library takes a part without errors: fix them in the part file, ' +
                  'or in the choices here.'
                : 'Warnings are worth a look; the library may take the part as it is.');
        const items = part.findings.map((finding) => {
            const item = document.createElement('li');
            item.className = finding.severity;
            const words = `line ${finding.line}: ${finding.severity}: ${finding.text}`;
            const place = findingPlace(text, finding.line);
            if (place) {
                const button = document.createElement('button');
                button.type = 'button';
                button.textContent = words;
                button.title = 'Show this line in the view';
                button.addEventListener('click', () => {
                    const view = this.view();
                    if (view) view.markPlace(place);
                });
                item.appendChild(button);
            } else {
                item.textContent = words;
            }
            return item;
        });
        ui.list.replaceChildren(...items);
        ui.save.textContent =
            errors > 0 ? `Save with ${errors} ${errors === 1 ? 'error' : 'errors'}` : 'Save';
        this.onSave = onSave;
        ui.panel.hidden = false;
    }

    hide() {
        this.onSave = null;
        this.ui.panel.hidden = true;
        this.ui.list.replaceChildren();
        const view = this.view();
        if (view) view.markPlace(null);
    }
}
