// The page's JavaScript: the linter's recommended rules where they find real
// faults, and the house layout (four-space indent, single quotes, semicolons).
// The rules are listed here rather than imported, so that the configuration
// reads the same from the source folder and from the build's npm folder.
const browser = {
    window: 'readonly', document: 'readonly', navigator: 'readonly', performance: 'readonly',
    requestAnimationFrame: 'readonly', setTimeout: 'readonly', clearTimeout: 'readonly',
    URL: 'readonly', Blob: 'readonly', File: 'readonly', Worker: 'readonly',
    ResizeObserver: 'readonly', TextDecoder: 'readonly', TextEncoder: 'readonly',
    DataTransfer: 'readonly', DragEvent: 'readonly',
    btoa: 'readonly', atob: 'readonly', fetch: 'readonly', console: 'readonly',
};
const worker = {
    postMessage: 'writable', onmessage: 'writable', importScripts: 'readonly', self: 'readonly',
    performance: 'readonly', TextDecoder: 'readonly', TextEncoder: 'readonly',
    ArrayBuffer: 'readonly',
};
const node = {
    process: 'readonly', console: 'readonly', Buffer: 'readonly', URL: 'readonly',
    setTimeout: 'readonly',
};
const rules = {
    'no-undef': 'error',
    'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
    'no-redeclare': 'error',
    'no-dupe-keys': 'error',
    'no-duplicate-case': 'error',
    'no-unreachable': 'error',
    'no-constant-condition': ['error', { checkLoops: false }],
    'no-self-assign': 'error',
    'no-self-compare': 'error',
    'no-unsafe-finally': 'error',
    'no-unsafe-negation': 'error',
    'no-cond-assign': 'error',
    'no-fallthrough': 'error',
    'no-shadow-restricted-names': 'error',
    'no-use-before-define': ['error', { functions: false, classes: true, variables: true }],
    'no-var': 'error',
    'prefer-const': 'error',
    eqeqeq: ['error', 'always'],
    'use-isnan': 'error',
    'valid-typeof': 'error',
    'require-await': 'error',
    // Lines of at most 100 columns, as .clang-format's ColumnLimit for the C++.
    // A test's title is read whole, as a heading, on the line that opens the test.
    'max-len': ['error', { code: 100, tabWidth: 4, ignorePattern: '^\\s*(await t\\.)?test\\(\'' }],
    indent: ['error', 4, {
        SwitchCase: 0,
        CallExpression: { arguments: 'off' },
        FunctionExpression: { parameters: 'off' },
        ignoredNodes: ['ConditionalExpression'],
    }],
};

export default [
    {
        files: ['**/*.js', '**/*.mjs'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'module' },
        rules,
    },
    // Every module of the page but the worker's own runs in the browser's window.
    {
        files: ['*.js'],
        ignores: ['worker.js', 'part_file.js', 'command_words.js', 'eslint.config.js'],
        languageOptions: { globals: browser },
    },
    {
        files: ['part_file.js', 'command_words.js'],
        languageOptions: { globals: { TextDecoder: 'readonly', TextEncoder: 'readonly' } },
    },
    { files: ['worker.js'], languageOptions: { globals: worker } },
    {
        files: ['tests/**/*.mjs', 'bench/**/*.mjs', 'make_single_file.mjs', 'eslint.config.js'],
        languageOptions: { globals: { ...node, ...browser } },
    },
];
