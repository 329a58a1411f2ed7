// spanrel-curves' options, one row each, and the reading of its command
// line. The option reading and the option list of the help text both take
// the options from this table (the page's tests check the options it writes
// against it too): adding an option is one row here, its field in
// CurvesCommand, its behaviour and its tests.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "curves/curve_split.h"
#include "curves/part_header.h"

namespace spanrel {

/// What a command line of spanrel-curves asks for.
struct CurvesCommand {
    std::string library; ///< --library DIR
    bool library_given = false;
    std::string output;                ///< -o OUT; empty: standard output
    bool part = false;                 ///< --part given at least once
    std::vector<std::string> surfaces; ///< each --part SURFACE, in order
    bool whole = false;
    bool flip = false;
    bool json = false;
    bool check = false;
    bool pairs = false;
    double corner = k_default_corner; ///< --corner as read
    std::string corner_text;          ///< --corner's value as given
    bool corner_given = false;
    std::string align_to; ///< --align-to SEL
    bool align_given = false;
    PartHeader header;                    ///< the header options
    std::string file;                     ///< FILE, "-" for standard input; empty with --check
    std::vector<std::string> chain_words; ///< what follows FILE; with --check, every FILE
    bool help = false;
    bool version = false;
};

/// One option of spanrel-curves.
struct CurvesOptionRow {
    std::string_view name;               ///< the long form is "--" and the name
    char letter = '\0';                  ///< the short form is "-" and the letter; '\0': none
    bool CurvesCommand::*flag = nullptr; ///< a switch's field, set to true
    std::string& (*field)(CurvesCommand&) = nullptr; ///< a value option's field, made ready
                                                     ///< for the value (which replaces it)
    std::string_view value_name{};                   ///< a value option's value in the help list
    std::string_view help{};       ///< its lines in the help list, after the names
    bool listed_with_next = false; ///< named in the list together with the next row, whose
                                   ///< lines say what both do

    /// Whether the option takes a value: "--name=VALUE", or the next argument,
    /// whatever it holds.
    [[nodiscard]] constexpr bool takes_value() const {
        return field != nullptr;
    }
    /// Whether the option has lines in the help list.
    [[nodiscard]] constexpr bool listed() const {
        return !help.empty() || listed_with_next;
    }
};

/// The options, in the order of the help list.
inline constexpr std::array<CurvesOptionRow, 17> k_curves_options{{
    {.name = "library",
     .field = [](CurvesCommand& c) -> std::string& {
         c.library_given = true;
         return c.library;
     },
     .value_name = "DIR",
     .help = "the LDraw library folder"},
    {.name = "output",
     .letter = 'o',
     .field = [](CurvesCommand& c) -> std::string& { return c.output; },
     .value_name = "OUT",
     .help = "write the line file or part to OUT instead, replacing an old\n"
             "OUT only when complete; never a file the run reads"},
    {.name = "corner",
     .field = [](CurvesCommand& c) -> std::string& {
         c.corner_given = true;
         return c.corner_text;
     },
     .value_name = "DEG",
     .help = "cut chains into curves at corners sharper than DEG degrees\n"
             "(default 60)"},
    {.name = "align-to",
     .field = [](CurvesCommand& c) -> std::string& {
         c.align_given = true;
         return c.align_to;
     },
     .value_name = "SEL",
     .help = "when the curve written is a closed loop, start it where SEL\n"
             "starts and run it the same way round"},
    {.name = "pairs",
     .flag = &CurvesCommand::pairs,
     .help = "with the list: the pairs of curves that likely bound a\n"
             "strip, best first, with the options that span them best"},
    {.name = "part",
     .field = [](CurvesCommand& c) -> std::string& {
         c.part = true;
         return c.surfaces.emplace_back();
     },
     .value_name = "SURFACE",
     .help = "write one part: header, the edge lines of chains N... as\n"
             "FILE draws them, and the facets of the spanrel surface file\n"
             "SURFACE, facing as FILE's facets beside them, with\n"
             "conditional lines where they join FILE's facets smoothly;\n"
             "give --part once for each strip of the part"},
    {.name = "whole",
     .flag = &CurvesCommand::whole,
     .help = "with --part: FILE's own lines with the strips added"},
    {.name = "json",
     .flag = &CurvesCommand::json,
     .help = "list the chains as JSON, every edge with its ends, for\n"
             "programs that draw them"},
    {.name = "check",
     .flag = &CurvesCommand::check,
     .help = "check each FILE as a part for the official library: header,\n"
             "CR LF line ends, how numbers are written, the shape of\n"
             "each facet, lines drawn twice; \"FILE:LINE: error: text\"\n"
             "or \"warning\", exit code 3 when there is an error (with\n"
             "--json: the findings as JSON)"},
    {.name = "flip",
     .flag = &CurvesCommand::flip,
     .help = "with --part: turn each strip over from the facing chosen"},
    {.name = "title",
     .field = [](CurvesCommand& c) -> std::string& { return c.header.title; },
     .value_name = "TEXT",
     .listed_with_next = true},
    {.name = "name",
     .field = [](CurvesCommand& c) -> std::string& { return c.header.name; },
     .value_name = "NAME",
     .listed_with_next = true},
    {.name = "author",
     .field = [](CurvesCommand& c) -> std::string& { return c.header.author; },
     .value_name = "TEXT",
     .listed_with_next = true},
    {.name = "ldraw-org",
     .field = [](CurvesCommand& c) -> std::string& { return c.header.ldraw_org; },
     .value_name = "TEXT",
     .listed_with_next = true},
    {.name = "license",
     .field = [](CurvesCommand& c) -> std::string& { return c.header.license; },
     .value_name = "TEXT",
     .help = "with --part: the header's fields (default: FILE's title,\n"
             "author and licence, the name of OUT or FILE-part.dat,\n"
             "Unofficial_Part); no control characters"},
    {.name = "help", .letter = 'h', .flag = &CurvesCommand::help},
    {.name = "version", .flag = &CurvesCommand::version},
}};

/// `name`, checked against the table, for code that writes an option into
/// its output ("--" and the name): a name no row has does not compile (the
/// throw is never run, it only stops the compilation).
consteval std::string_view curves_option_name(std::string_view name) {
    for (const CurvesOptionRow& row : k_curves_options) {
        if (row.name == name) {
            return row.name;
        }
    }
    throw "no option of spanrel-curves has this name";
}

/// The column the help list's explanations start in.
inline constexpr std::size_t k_curves_help_column = 19;

/// The usage text: the forms of the command line.
std::string_view curves_usage();

/// The help text: the usage text, what the program does, the option list
/// made from k_curves_options and the exit codes.
std::string curves_help();

/// The option list of the help text: each listed row's names (its letter
/// first, its value after them when it is named alone), then its lines from
/// k_curves_help_column on, on a line of their own when the names reach it.
std::string curves_option_list();

/// Reads `args` (the program's name first) into `command`: options anywhere
/// up to "--", FILE "-" for standard input, a long option's value after "="
/// or as the next argument, the last of a value option given twice (--part
/// collects each), then how they combine. Returns "" when the command line is
/// sound, else what is wrong, as the usage error says it. With --help or
/// --version, only the options themselves are checked.
std::string read_curves_command(const std::vector<std::string>& args, CurvesCommand& command);

} // namespace spanrel
