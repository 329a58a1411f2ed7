// spanrel's options, one row each, and the reading of a command line's
// option slots. The option reading, the usage text, the page (through
// web/command_wasm.cpp) and the command-line fuzz target's model all take
// the options from this table: adding an option is one row here, its
// behaviour in the phases and its tests.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// One option of the command line.
struct OptionRow {
    char letter = '\0';              ///< the second character of the slot, which alone selects it
    bool takes_value = false;        ///< the next argument is its value, whatever it holds
    std::string_view name{};         ///< what the page calls it
    int RunOptions::*flag = nullptr; ///< a switch's field, set to 1
    double RunOptions::*value = nullptr; ///< a value option's field
    bool (*accepts)(double) = nullptr;   ///< whether a value read is kept, or refused
    std::string_view echo{};             ///< shown before an accepted value, which ends its line
    std::string_view refused_before{};   ///< a refused value is shown between these two texts
    std::string_view refused_after{};
    std::string_view synopsis{}; ///< its part of the usage text's first line
    std::string_view help{};     ///< its lines in the usage text's list
    int help_place = 0;          ///< the place of those lines in the list, from 0
};

/// The options, in the order of the usage text's first line; the page writes
/// its command lines in this order too.
inline constexpr std::array<OptionRow, 4> k_options{{
    {.letter = 'r',
     .name = "reverse",
     .flag = &RunOptions::reverse_second,
     .synopsis = "[-r]",
     .help = "  -r: Reverse order of second file\n",
     .help_place = 1},
    {.letter = 's',
     .name = "sequential",
     .flag = &RunOptions::sequential_sweep,
     .synopsis = "[-s]",
     .help = "  -s: Use sequential sweep (old method)\n",
     .help_place = 0},
    {.letter = 'b',
     .takes_value = true,
     .name = "bias",
     .value = &RunOptions::bias,
     .accepts = [](double value) { return value >= k_bias_min && value <= k_bias_max; },
     .echo = "Bias = ",
     .refused_before = "Bias (-b ",
     .refused_after = ") must be in [-100..100] range\n",
     .synopsis = "[-b <bias>]",
     .help = "  -b: Bias triangle spreading towards one end\n"
             "      or the other according to <bias [-100..100]>\n",
     .help_place = 3},
    {.letter = 'l',
     .takes_value = true,
     .name = "length",
     .value = &RunOptions::split_length,
     .accepts = [](double value) { return value > 0; },
     .echo = "l = ",
     .refused_before = "Length (-l ",
     .refused_after = ") must be > 0\n",
     .synopsis = "[-l <length>]",
     .help = "  -l: Split segment lines longer than <length>\n",
     .help_place = 2},
}};

/// The file names that end every command line: two line files, the surface.
inline constexpr std::size_t k_file_arguments = 3;

/// The row of the option `letter` selects; -1 when none does.
int option_row(char letter);

/// The usage text, from the table: the synopsis line, then each option's
/// lines.
std::string usage_text();

/// One option slot of a command line, as the tool reads it.
struct OptionSlot {
    std::size_t at = 0;  ///< its place in the argument list; a value follows at `at + 1`
    int row = -1;        ///< its row of k_options, -1 when no option has its letter
    bool number = false; ///< a value option's text begins with a number, which it takes
    double value = 0.0;  ///< a value option's value after this slot
};

/// What the tool reads from a command line's option slots.
struct OptionReading {
    RunOptions options;            ///< the options as read, up to the slot that ended the reading
    std::vector<OptionSlot> slots; ///< the slots read, in order
    int status = -1;               ///< -1 to go on, or the exit code of the run: the usage
                                   ///< text, a refused value
};

/// Reads the option slots of `args` (the tool's name first, the three file
/// names last), starting from `options`: only the second character of a slot
/// selects, a value is always the next argument, even a file name, and the
/// last occurrence of an option wins. The reading ends at a slot that selects
/// no option or whose value is refused; fewer than four arguments are the
/// usage text at once.
OptionReading read_option_slots(const std::vector<std::string>& args, const RunOptions& options);

/// The value a value option's text gives: a decimal number at the start of
/// `text` after any white space, whatever follows it; false when the text
/// does not begin with one. Out of range reads as an infinity or a zero.
bool option_value(const std::string& text, double& value);

/// The value of a value option: option_value, or `previous` when the text
/// does not begin with a number.
double read_option_value(const std::string& text, double previous);

/// Reads the option slots of `args` into `options`, echoing each accepted
/// value to `console`. Returns -1 to go on, or the exit code after its
/// message: the usage text for a slot no option selects, the refusal of a
/// value outside its range.
int read_options(const std::vector<std::string>& args, RunOptions& options, std::ostream& console);

} // namespace spanrel
