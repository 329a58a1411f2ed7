// The command line of the page: split like a shell splits it, read into the
// controls the way the tool reads its options, and written back from them.

export const TOOL_NAME = 'spanrel';

/// Splits `text` into words: white space separates, single and double quotes
/// keep spaces, a backslash outside single quotes takes the next character as
/// it is. Returns null for an unclosed quote.
export function splitCommandLine(text) {
    const words = [];
    let word = '';
    let inWord = false;
    let quote = '';
    for (let i = 0; i < text.length; ++i) {
        const c = text[i];
        if (quote === "'") {
            if (c === "'") quote = '';
            else word += c;
        } else if (quote === '"') {
            if (c === '"') quote = '';
            else if (c === '\\' && i + 1 < text.length && '"\\$`'.includes(text[i + 1])) word += text[++i];
            else word += c;
        } else if (c === "'" || c === '"') {
            quote = c;
            inWord = true;
        } else if (c === '\\' && i + 1 < text.length) {
            word += text[++i];
            inWord = true;
        } else if (/\s/.test(c)) {
            if (inWord) words.push(word);
            word = '';
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote) return null;
    if (inWord) words.push(word);
    return words;
}

/// `word` as the shell would need it typed: bare when it holds only safe
/// characters, otherwise in single quotes.
export function quoteWord(word) {
    if (word !== '' && /^[A-Za-z0-9_@%+=:,./-]+$/.test(word)) return word;
    return "'" + word.replace(/'/g, "'\\''") + "'";
}

/// The argument list of a typed command line: the tool's name first. A line
/// that starts with the tool's name (or a path ending in it) keeps it; any
/// other line is taken as the arguments alone.
export function commandArguments(text) {
    const words = splitCommandLine(text);
    if (words === null) return null;
    if (words.length > 0 && /(^|[\\/])spanrel(\.exe)?$/.test(words[0])) words.shift();
    return [TOOL_NAME, ...words];
}

/// What the controls show for an argument list: the option slots read the
/// tool's way (only the second character of a slot counts, a value is always
/// the next argument, the last occurrence wins), and the three file names.
/// The -b and -l values stay texts: the number in them is what the tool
/// reads, which the worker asks the tool for. `understood` is false when the
/// list holds something no control shows.
export function controlsFromArguments(args) {
    const controls = {
        reverse: false,
        sequential: false,
        biasText: '',
        lengthText: '',
        lineFile1: '',
        lineFile2: '',
        surfaceFile: '',
        understood: true,
    };
    if (args.length < 4) {
        controls.understood = false;
        [controls.lineFile1 = '', controls.lineFile2 = '', controls.surfaceFile = ''] = args.slice(1);
        return controls;
    }
    const firstFile = args.length - 3;
    for (let k = 1; k < firstFile;) {
        const arg = args[k];
        const selector = arg.length >= 2 && arg[0] === '-' ? arg[1] : '';
        if (selector === 'r') {
            controls.reverse = true;
            k += 1;
        } else if (selector === 's') {
            controls.sequential = true;
            k += 1;
        } else if (selector === 'b') {
            controls.biasText = args[k + 1];
            k += 2;
        } else if (selector === 'l') {
            controls.lengthText = args[k + 1];
            k += 2;
        } else {
            controls.understood = false;
            break;
        }
    }
    [controls.lineFile1, controls.lineFile2, controls.surfaceFile] = args.slice(firstFile);
    return controls;
}

/// The command line for the controls: the switches, -b only with -s (the
/// bias steers the sequential sweep alone), -l when its field is not empty.
export function commandFromControls(controls) {
    const words = [TOOL_NAME];
    if (controls.reverse) words.push('-r');
    if (controls.sequential) {
        words.push('-s');
        if (controls.bias !== 0) words.push('-b', String(controls.bias));
    }
    if (controls.lengthText.trim() !== '') words.push('-l', controls.lengthText.trim());
    words.push(controls.lineFile1, controls.lineFile2, controls.surfaceFile);
    return words.map(quoteWord).join(' ');
}
