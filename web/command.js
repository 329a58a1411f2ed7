// The command line of the page: typed command lines read into the controls,
// and the controls written as a command line, both by the tool's own option
// table and reading (the command module, web/command_wasm.cpp), so that the
// controls always show the run the tool makes. Words are split and quoted as
// a shell does (command_words.js).
import createCommandModule from './spanrel_command.mjs';
import { quoteWord, splitCommandLine, TOOL_NAME } from './command_words.js';

export { quoteWord, splitCommandLine, TOOL_NAME };

const encoder = new TextEncoder();

/// The argument list of a typed command line: the tool's name first. A line
/// that starts with the tool's name (or a path ending in it) keeps it; any
/// other line is taken as the arguments alone.
export function commandArguments(text) {
    const words = splitCommandLine(text);
    if (words === null) return null;
    if (words.length > 0 && /(^|[\\/])spanrel(\.exe)?$/.test(words[0])) words.shift();
    return [TOOL_NAME, ...words];
}

/// The tool's command line, read and written by the command module.
export class CommandLine {
    /// Loads the command module; the page waits for it before it takes input.
    static async load() {
        return new CommandLine(await createCommandModule({ print: () => {}, printErr: () => {} }));
    }

    constructor(module) {
        this.module = module;
        /// The option table: { letter, name, takesValue, synopsis, help } a row.
        this.options = this.call('spanrel_web_option_table', [], []);
    }

    /// Calls `name` of the module with `args`; returns the JSON it answers
    /// with, read.
    call(name, types, args) {
        const text = this.module.ccall(name, 'number', types, args);
        try {
            return JSON.parse(this.module.UTF8ToString(text));
        } finally {
            this.module._free(text);
        }
    }

    /// The tool's reading of an argument list (the tool's name first):
    /// { status, usage, slots, options, texts, files } (see reading_json in
    /// web/command_wasm.cpp). An infinite value is null.
    read(args) {
        const blob = encoder.encode(args.join('\0') + '\0');
        return this.call('spanrel_web_read_command', ['array', 'number'], [blob, blob.length]);
    }

    /// The option words for `settings`, a list of [name, value text] (the
    /// text ignored for a switch): each option once, in the tool's order.
    optionWords(settings) {
        const blob = encoder.encode(
            settings.map(([name, text]) => `${name}\0${text ?? ''}\0`).join(''));
        return this.call('spanrel_web_write_command', ['array', 'number'], [blob, blob.length]);
    }

    /// What the controls show for an argument list, as the tool reads it:
    /// each switch by its name (true when set), each value option's text as
    /// `<name>Text` (the text that gave the value the tool reads, '' when
    /// none did), the three file names, and `understood`, false when the
    /// list holds something no control shows (the usage text).
    controlsFromArguments(args) {
        const reading = this.read(args);
        const [lineFile1 = '', lineFile2 = '', surfaceFile = ''] = reading.files;
        const controls = { lineFile1, lineFile2, surfaceFile, understood: !reading.usage };
        for (const option of this.options) {
            if (option.takesValue) controls[`${option.name}Text`] = reading.texts[option.name];
            else controls[option.name] = reading.options[option.name] === 1;
        }
        return controls;
    }

    /// The argument list for the controls: the switches, -b only with -s
    /// (the bias steers the sequential sweep alone), -l when its field is not
    /// empty.
    argumentsFromControls(controls) {
        const settings = [];
        if (controls.reverse) settings.push(['reverse']);
        if (controls.sequential) {
            settings.push(['sequential']);
            if (controls.bias !== 0) settings.push(['bias', String(controls.bias)]);
        }
        if (controls.lengthText.trim() !== '') {
            settings.push(['length', controls.lengthText.trim()]);
        }
        return [TOOL_NAME, ...this.optionWords(settings),
            controls.lineFile1, controls.lineFile2, controls.surfaceFile];
    }

    /// The command line for the controls, as a shell takes it.
    commandFromControls(controls) {
        return this.argumentsFromControls(controls).map(quoteWord).join(' ');
    }
}
