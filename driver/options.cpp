/*
 * Turns a command line's option slots into run options and the console text that goes with them.
 * Reading and printing are separate passes: read_option_slots walks the arguments against
 * k_options without output and records each slot, then read_options replays those records to print
 * echoes, a refusal or the usage text.
 */
#include "driver/options.h"

#include <ostream>

#include "driver/run.h"
#include "text/decimal_scan.h"
#include "text/general_notation.h"

namespace spanrel {

int option_row(char letter) {
    for (std::size_t row = 0; row < k_options.size(); ++row) {
        if (k_options[row].letter == letter) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

std::string usage_text() {
    std::string text = "Usage: spanrel";
    std::array<std::string_view, k_options.size()> help;
    for (const OptionRow& row : k_options) {
        text += " ";
        text += row.synopsis;
        // Help lines are filed by help_place, not table order: -r is row 0 with place 1, so its
        // line follows that of -s, place 0. Places must be distinct and below the row count, since
        // at() throws beyond it.
        help.at(static_cast<std::size_t>(row.help_place)) = row.help;
    }
    text += " LdrawLine1 LdrawLine2 LdrawSurfaceOut\nOptions\n";
    for (const std::string_view lines : help) {
        text += lines;
    }
    return text;
}

bool option_value(const std::string& text, double& value) {
    std::size_t pos = 0;
    while (pos < text.size() && is_c_space(text[pos])) {
        ++pos;
    }
    const DecimalScan scan = scan_decimal(std::string_view(text).substr(pos));
    if (scan.status == DecimalStatus::none) {
        return false;
    }
    value = scan.value;
    return true;
}

double read_option_value(const std::string& text, double previous) {
    double value = previous;
    // The result can be ignored: on failure option_value leaves value untouched, so previous
    // survives.
    option_value(text, value);
    return value;
}

OptionReading read_option_slots(const std::vector<std::string>& args, const RunOptions& options) {
    OptionReading reading;
    reading.options = options;
    if (args.size() <= k_file_arguments) {
        reading.status = k_exit_syntax;
        return reading;
    }
    // With 7 arguments first_file is 4; a value option at 3 takes args[4], so k + 1 stays inside
    // the list.
    const std::size_t first_file = args.size() - k_file_arguments;
    for (std::size_t k = 1; k < first_file;) {
        const std::string& arg = args[k];
        // Only the second character selects; the rest of the argument is ignored.
        OptionSlot slot{k, arg.size() >= 2 && arg[0] == '-' ? option_row(arg[1]) : -1};
        if (slot.row < 0) {
            reading.slots.push_back(slot);
            reading.status = k_exit_syntax;
            return reading;
        }
        const OptionRow& row = k_options[static_cast<std::size_t>(slot.row)];
        if (!row.takes_value) {
            reading.options.*row.flag = 1;
            reading.slots.push_back(slot);
            k += 1;
            continue;
        }
        // The value is always the next argument, even a file name.
        double& value = reading.options.*row.value;
        // Text without a number leaves the field alone, so the slot records the earlier value and
        // accepts checks that one.
        slot.number = option_value(args[k + 1], value);
        slot.value = value;
        // Recorded before the check, so that read_options can show a refused value.
        reading.slots.push_back(slot);
        k += 2;
        if (!row.accepts(value)) {
            reading.status = k_exit_invalid_input;
            return reading;
        }
    }
    return reading;
}

int read_options(const std::vector<std::string>& args, RunOptions& options, std::ostream& console) {
    const OptionReading reading = read_option_slots(args, options);
    // Copied whatever the status, so a refused value also reaches the caller's options.
    options = reading.options;
    for (const OptionSlot& slot : reading.slots) {
        // Such a slot is the last one recorded; the usage text then follows the echoes of earlier
        // values.
        if (slot.row < 0) {
            break;
        }
        const OptionRow& row = k_options[static_cast<std::size_t>(slot.row)];
        if (!row.takes_value) {
            continue;
        }
        if (!row.accepts(slot.value)) {
            console << row.refused_before << format_general(slot.value, k_console_digits)
                    << row.refused_after;
            return reading.status;
        }
        console << row.echo << format_general(slot.value, k_console_digits) << "\n";
    }
    if (reading.status == k_exit_syntax) {
        console << usage_text();
    }
    return reading.status;
}

} // namespace spanrel
