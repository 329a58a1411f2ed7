// The argument lists the page hands the WebAssembly module.
#pragma once

#include <string>
#include <vector>

/// Splits `size` bytes at `blob` into the texts between NUL bytes; the blob
/// ends with a NUL after its last text.
inline std::vector<std::string> split_arguments(const char* blob, int size) {
    std::vector<std::string> words;
    std::string word;
    for (int i = 0; i < size; ++i) {
        if (blob[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(blob[i]);
        }
    }
    return words;
}
