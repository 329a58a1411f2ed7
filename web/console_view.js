// How the page reads and shows the tool's console. The tool hands the page
// its own console texts (banner, quit prompt, option echoes, phase headings
// and counts); any line that is none of these is a warning in a run that made
// its surface and the failure message in one that did not.

/// A pattern for one of the tool's console formats: %d a count, %g a
/// number as the console writes it, %s a name.
function formatPattern(format) {
    const escaped = format.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    return escaped.replace(/%d/g, '\\d+').replace(/%g/g, '[-+0-9.a-z]+').replace(/%s/g, '.*');
}

/// How the page reads a transcript, from the tool's own console texts: the
/// lines of a run that goes to plan (banner, option echoes, phase headings
/// and counts) and the failure messages.
export function consoleReader(texts) {
    const progress = [...texts.banner.split('\n'), texts.quitPrompt]
        .map((line) => new RegExp(`^${formatPattern(line)}$`));
    for (const format of [...texts.echoes, ...texts.progress]) {
        progress.push(new RegExp(`^${formatPattern(format)}$`));
    }
    return { ...texts, progress };
}

/// The class of a console line: any other line is the tool's warning in a
/// run that made its surface, and its failure message in one that did not.
function lineClass(reader, line, exitCode) {
    if (reader.progress.some((pattern) => pattern.test(line))) return '';
    return exitCode === 0 ? 'warning' : 'error';
}

/// The tool's warnings in the console `text` of a run that made its surface:
/// its lines that are not part of a run that goes to plan.
export function warningLines(reader, text) {
    return text.split('\n').map((line) => line.trim())
        .filter((line) => line !== '' && lineClass(reader, line, 0) === 'warning');
}

/// Shows a run's console `text` in `element`, a span for each line, read
/// with `reader` (from consoleReader).
export function showConsole(element, reader, text, exitCode) {
    element.replaceChildren();
    const lines = text.split('\n');
    lines.forEach((line, i) => {
        const span = document.createElement('span');
        const kind = lineClass(reader, line, exitCode);
        if (kind) span.className = kind;
        span.textContent = line + (i < lines.length - 1 ? '\n' : '');
        element.appendChild(span);
    });
}

/// The tool's own message of a failed run: its console without the banner
/// and the quit prompt.
export function failureMessage(reader, text) {
    const { banner, quitPrompt } = reader;
    let message = text.startsWith(banner) ? text.slice(banner.length) : text;
    if (message.endsWith(quitPrompt)) message = message.slice(0, -quitPrompt.length);
    return message.trim();
}
