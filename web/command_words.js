// How a command line is split into words, as a shell splits it, and how a
// word is written back; the name the page's command lines start with.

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
            const escape = c === '\\' && i + 1 < text.length && '"\\$`'.includes(text[i + 1]);
            if (c === '"') quote = '';
            else if (escape) word += text[++i];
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
