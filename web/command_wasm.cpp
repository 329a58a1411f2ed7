// The command line for the page: spanrel's option table and its reading of
// an argument list, as JSON, and the argument list written from the page's
// settings. The page reads typed command lines and writes its own only with
// these, so that its controls always show the run the tool makes.
//
// Linked into the page's command module (loaded by the page itself) and into
// the tool's module (where the worker reads each run's options).
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "text/general_notation.h"
#include "text/json_text.h"
#include "web/wasm_arguments.h"

namespace {

using spanrel::json_string;
using spanrel::k_options;

/// A number for JSON, with every digit a double needs: null for an infinity
/// or a NaN.
std::string json_number(double value) {
    return std::isfinite(value) ? spanrel::format_general(value, 17) : "null";
}

/// `text` as a C string of its own, which the page reads and frees.
char* handed_over(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

/// The option table: each row's letter, name, whether it takes a value, and
/// its usage lines.
std::string option_table_json() {
    std::string out = "[";
    for (const spanrel::OptionRow& row : k_options) {
        out += out.size() > 1 ? "," : "";
        out += "{\"letter\":" + json_string(std::string(1, row.letter)) +
               ",\"name\":" + json_string(row.name) +
               ",\"takesValue\":" + (row.takes_value ? "true" : "false") +
               ",\"synopsis\":" + json_string(row.synopsis) + ",\"help\":" + json_string(row.help) +
               "}";
    }
    return out + "]";
}

/// The reading of `args` as JSON: `status` (-1, or the exit code of the usage
/// text or of a refused value); `usage`, whether it is the usage text; `slots`, each slot read with
/// its place `at`, the `option` it selects (null for none) and for a value option its `text`,
/// whether that text began with a number and the value after it; `options`,
/// every option by name as read (1 or 0 for a switch, the value or null for
/// an infinity); `texts`, for each value option the text that gave its value
/// (empty when none did); `files`, the three file names (fewer when the list
/// is too short).
std::string reading_json(const std::vector<std::string>& args) {
    const spanrel::OptionReading reading = spanrel::read_option_slots(args, spanrel::RunOptions{});
    std::vector<std::string> texts(k_options.size());
    std::string slots;
    for (const spanrel::OptionSlot& slot : reading.slots) {
        slots += slots.empty() ? "" : ",";
        slots += "{\"at\":" + std::to_string(slot.at) + ",\"option\":";
        if (slot.row < 0) {
            slots += "null}";
            continue;
        }
        const spanrel::OptionRow& row = k_options[static_cast<std::size_t>(slot.row)];
        slots += json_string(row.name);
        if (row.takes_value) {
            const std::string& text = args[slot.at + 1];
            slots += ",\"text\":" + json_string(text) +
                     ",\"number\":" + (slot.number ? "true" : "false") +
                     ",\"value\":" + json_number(slot.value);
            if (slot.number) {
                texts[static_cast<std::size_t>(slot.row)] = text;
            }
        }
        slots += "}";
    }
    std::string options;
    std::string value_texts;
    for (std::size_t k = 0; k < k_options.size(); ++k) {
        const spanrel::OptionRow& row = k_options[k];
        options += (k == 0 ? "" : ",") + json_string(row.name) + ":";
        if (row.takes_value) {
            options += json_number(reading.options.*row.value);
            value_texts += (value_texts.empty() ? "" : ",") + json_string(row.name) + ":" +
                           json_string(texts[k]);
        } else {
            options += std::to_string(reading.options.*row.flag);
        }
    }
    std::string files;
    const std::size_t first_file =
        args.size() > spanrel::k_file_arguments ? args.size() - spanrel::k_file_arguments : 1;
    for (std::size_t k = first_file; k < args.size(); ++k) {
        files += (k == first_file ? "" : ",") + json_string(args[k]);
    }
    const bool usage = reading.status == spanrel::k_exit_syntax;
    return "{\"status\":" + std::to_string(reading.status) +
           ",\"usage\":" + (usage ? "true" : "false") + ",\"slots\":[" + slots + "],\"options\":{" +
           options + "},\"texts\":{" + value_texts + "},\"files\":[" + files + "]}";
}

/// The option words for `settings`, pairs of an option's name and its value
/// text (empty for a switch): each named option once, in the table's order,
/// as the slot "-" and its letter, a value option's text after it. Names the
/// table does not hold are left out.
std::string option_words_json(const std::vector<std::string>& settings) {
    std::string out = "[";
    for (const spanrel::OptionRow& row : k_options) {
        for (std::size_t k = 0; k + 1 < settings.size(); k += 2) {
            if (settings[k] != row.name) {
                continue;
            }
            out += out.size() > 1 ? "," : "";
            out += json_string(std::string("-") + row.letter);
            if (row.takes_value) {
                out += "," + json_string(settings[k + 1]);
            }
            break;
        }
    }
    return out + "]";
}

} // namespace

extern "C" {

// Each call returns its JSON as a C string that the caller frees.

/// The option table as JSON (see option_table_json).
EMSCRIPTEN_KEEPALIVE char* spanrel_web_option_table() {
    return handed_over(option_table_json());
}

/// The tool's reading of the NUL-separated argument list at `blob` (the
/// tool's name first, each text followed by a NUL) as JSON (see
/// reading_json).
EMSCRIPTEN_KEEPALIVE char* spanrel_web_read_command(const char* blob, int size) {
    return handed_over(reading_json(split_arguments(blob, size)));
}

/// The option words for the NUL-separated settings at `blob` (an option's
/// name, then its value text, empty for a switch) as a JSON array (see
/// option_words_json).
EMSCRIPTEN_KEEPALIVE char* spanrel_web_write_command(const char* blob, int size) {
    return handed_over(option_words_json(split_arguments(blob, size)));
}

} // extern "C"
