// Writes the one-file page: the built site's index.html with its style sheet
// and bundled script inlined, the worker and the tool (its WebAssembly held
// in the script) inlined as a script the page starts from a Blob, and the
// example's line files inlined, so that the page opens from disk with no
// server and no network.
//
// Usage: node make_single_file.mjs SITE_DIR SINGLE_TOOL_JS EXAMPLES_DIR OUT_HTML
import fs from 'node:fs';
import path from 'node:path';

const [siteDir, toolScript, examplesDir, outFile] = process.argv.slice(2);
if (!outFile) {
    console.error('usage: node make_single_file.mjs SITE_DIR SINGLE_TOOL_JS EXAMPLES_DIR OUT_HTML');
    process.exit(1);
}
const read = (file) => fs.readFileSync(file, 'utf8');

/// `text` made safe inside a script element: the HTML parser ends the
/// element at "</script" and changes state at "<!--", whatever the script
/// language; in a JavaScript string or pattern "<\/" and "<\!" read the same.
function scriptText(text) {
    return text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
}

/// Replaces the one occurrence of `from` in `text`.
function replaceOnce(text, from, to) {
    const at = text.indexOf(from);
    if (at < 0 || text.indexOf(from, at + 1) >= 0) {
        throw new Error(`expected one ${from} in the page`);
    }
    return text.slice(0, at) + to + text.slice(at + from.length);
}

let page = read(path.join(siteDir, 'index.html'));
page = replaceOnce(page, '<link rel="stylesheet" href="style.css">',
    `<style>\n${read(path.join(siteDir, 'style.css'))}</style>`);
page = replaceOnce(page, '<script type="module" src="page.js"></script>',
    `<script type="module">\n${scriptText(read(path.join(siteDir, 'page.js')))}</script>`);
const worker = read(toolScript) + '\n' + read(path.join(siteDir, 'worker.js'));
const example = {};
for (const name of ['lower-arc.dat', 'upper-arc.dat']) {
    example[name] = read(path.join(examplesDir, name));
}
page = replaceOnce(page, '</body>',
    `<script type="text/plain" id="spanrel-worker">\n${scriptText(worker)}</script>\n` +
    '<script type="application/json" id="spanrel-example">' +
    `${scriptText(JSON.stringify(example))}</script>\n</body>`);
fs.writeFileSync(outFile, page);
