/*
 * Turns the words of a command line into a CurvesCommand in stages, each of which returns "" or
 * the text of a refusal, so that the first stage to object decides the message. Options are looked
 * up in k_curves_options and stored through the row's flag or field, while the other words are
 * gathered apart and become FILE and what follows it. Checks on how the options combine, on the
 * corner angle and on the chain words come after that, and later ones rely on what earlier ones
 * let through. The help text is put together here too, its option list laid out row by row.
 */
#include "curves/curves_options.h"

#include <algorithm>
#include <set>
#include <utility>

#include "curves/selection.h"
#include "text/decimal_scan.h"
#include "text/header_text.h"

namespace spanrel {

namespace {

constexpr std::string_view k_usage =
    "Usage: spanrel-curves [--library DIR] FILE                list the edge chains of FILE\n"
    "       spanrel-curves [--library DIR] [-o OUT] FILE N [N...]"
    "  write chains N... as a line file\n"
    "       spanrel-curves [--library DIR] [-o OUT] --part SURFACE [--part SURFACE...]\n"
    "                      [--whole] [--flip] [--title TEXT] [--name NAME]\n"
    "                      [--author TEXT] [--ldraw-org TEXT] [--license TEXT]\n"
    "                      FILE N [N...]                       write a part file\n"
    "       spanrel-curves --check [--json] FILE...            check part files\n"
    "       spanrel-curves --help | --version\n";

// Starts and ends with an empty line, which sets it apart from the usage text before it and the
// option list after it in curves_help.
constexpr std::string_view k_about =
    "\n"
    "Finds the chains of edge lines (type 2) in the LDraw file FILE, with every\n"
    "sub-file reference (type 1) inlined, and writes what is asked to standard\n"
    "output. FILE - is standard input. Sub-files are looked for in the folder of\n"
    "the file that refers to them (not for a file of the library), then in the\n"
    "p/, parts/ and models/ folders of the library DIR (default: $LDRAWDIR) and\n"
    "of its Unofficial/ tree; the circle edge primitives (4-4edge.dat,\n"
    "48\\1-4edge.dat, 8\\3-8edge.dat, ...) are built in.\n"
    "\n"
    "In place of a chain number N, N.K is curve K of chain N (chains are cut into\n"
    "curves where three or more ends meet and at corners sharper than --corner),\n"
    "and @L the edges that line L of FILE draws; pieces joined by + (or given\n"
    "apart, with a curve or a line among them) are written as one path and must\n"
    "meet end to end. Edges drawn twice count once.\n"
    "\n";

constexpr std::string_view k_exit_codes =
    "\n"
    "Exit codes: 0 done, 1 wrong command line, 2 a file cannot be found, read or\n"
    "written, 3 a file holds what cannot be used.\n";

/// The row whose long form is `name` ("--" and the name) or whose short
/// form it is ("-" and the letter); nullptr when none is.
const CurvesOptionRow* option_named(std::string_view name) {
    for (const CurvesOptionRow& row : k_curves_options) {
        // The sizes must agree, so a shortened name such as "--lib" finds no row.
        const bool long_form = name.size() == row.name.size() + 2 && name.starts_with("--") &&
                               name.substr(2) == row.name;
        // Exactly two characters: "-oOUT" is not read as -o with its value attached.
        const bool short_form =
            row.letter != '\0' && name.size() == 2 && name[0] == '-' && name[1] == row.letter;
        if (long_form || short_form) {
            return &row;
        }
    }
    return nullptr;
}

/// Reads the options of `args` into `command` and its other words into
/// `positional`; "" or what is wrong with an option.
std::string read_words(const std::vector<std::string>& args, CurvesCommand& command,
                       std::vector<std::string>& positional) {
    bool options_end = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& word = args[k];
        // A lone "-" is FILE for standard input, not an option. After "--" even a word such as
        // "-x.ldr" lands here.
        if (options_end || word == "-" || !word.starts_with("-")) {
            positional.push_back(word);
            continue;
        }
        if (word == "--") {
            options_end = true;
            continue;
        }
        // Only a long option takes its value after '=': "-o=x" names no option.
        const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
        // Without '=' the position is npos and the name is the whole word; "--corner=45" gives
        // "--corner" here and "45" below.
        const std::string name = word.substr(0, equals);
        const CurvesOptionRow* row = option_named(name);
        if (row == nullptr) {
            return "unknown option " + word;
        }
        if (!row->takes_value()) {
            if (equals != std::string::npos) {
                return "option " + name + " takes no value";
            }
            command.*row->flag = true;
            continue;
        }
        // Only a missing value is refused. "--title=" passes and stores an empty one.
        if (equals == std::string::npos && k + 1 >= args.size()) {
            return "option " + name + " needs a value";
        }
        // Calling field also sets the option's "given" mark, and for --part appends a new empty
        // surface. The reference it returns is used up at once, before another --part can grow the
        // vector and leave it dangling. The next argument is taken even when it starts with "-",
        // and ++k keeps the loop from reading it again as a word of its own.
        row->field(command) = equals != std::string::npos ? word.substr(equals + 1) : args[++k];
    }
    return "";
}

/// Whether any header option is given.
bool header_given(const PartHeader& header) {
    // Goes by the values, so a header option given an empty value counts as not given.
    return !header.title.empty() || !header.name.empty() || !header.author.empty() ||
           !header.ldraw_org.empty() || !header.license.empty();
}

/// The header options and the fields they set, for their refusal.
std::vector<std::pair<std::string_view, const std::string*>>
header_fields(const PartHeader& header) {
    // The pointers lead into `header`, which must outlive the list.
    return {{"--title", &header.title},
            {"--name", &header.name},
            {"--author", &header.author},
            {"--ldraw-org", &header.ldraw_org},
            {"--license", &header.license}};
}

/// What is wrong with the options given together, or "".
std::string combination_problem(const CurvesCommand& command) {
    // With --part settled here, the tests below can take it that a part has chain words.
    if (command.part && command.chain_words.empty()) {
        return "--part needs the numbers of the chains whose edges the part holds";
    }
    if (!command.part && (command.flip || command.whole || header_given(command.header))) {
        return "--flip, --whole and the header options go with --part";
    }
    if (command.json && (command.part || !command.chain_words.empty())) {
        return "--json lists the chains; it takes no chain numbers";
    }
    if (!command.output.empty() && command.chain_words.empty()) {
        return "-o goes with chain numbers; the list of chains goes to standard output";
    }
    // Without --part a header value that is not empty was refused above, so what can fail here
    // belongs to a part.
    for (const auto& [option, value] : header_fields(command.header)) {
        if (has_control_character(*value)) {
            return "the value of " + std::string(option) + " holds a control character";
        }
    }
    if (command.pairs && (command.part || !command.chain_words.empty())) {
        return "--pairs goes with the list; it takes no selections";
    }
    if (command.align_given && (command.part || command.chain_words.empty())) {
        return "--align-to goes with writing a line file";
    }
    return "";
}

/// Reads --corner's value into `command.corner`; "" or the refusal.
std::string read_corner(CurvesCommand& command) {
    // Leaves `corner` at k_default_corner.
    if (!command.corner_given) {
        return "";
    }
    const DecimalScan scan = scan_decimal(command.corner_text);
    // The number must fill the whole text, so "45x" is refused although it starts with one. The
    // range is tested as a negated "within", which refuses a value that is not a number as well; 0
    // and 180 themselves pass.
    if (scan.status == DecimalStatus::none || scan.length != command.corner_text.size() ||
        !(scan.value >= 0.0 && scan.value <= 180.0)) {
        return "--corner needs an angle in degrees from 0 to 180, not " + command.corner_text;
    }
    command.corner = scan.value;
    return "";
}

/// What is wrong with the selections written to a line file, or "".
std::string selection_problem(const CurvesCommand& command) {
    // Scratch space for parse_selection: only whether a word parses counts here, and the pieces
    // are not handed on.
    std::vector<SelectionPiece> pieces;
    if (command.align_given && !parse_selection(command.align_to, pieces)) {
        return "not a selection: " + command.align_to;
    }
    // Words are compared as typed, not by the edges they stand for: "1+2" and "2+1" count as
    // different.
    std::set<std::string> seen;
    for (const std::string& word : command.chain_words) {
        // Only chooses the wording of the messages: "3" is spoken of as a chain, "3.1", "@12" and
        // "1+2" as selections.
        const bool chain_number = word.find_first_of(".@+") == std::string::npos;
        // A piece given twice would be written twice: most likely a typing slip.
        if (!seen.insert(word).second) {
            return (chain_number ? "chain " : "") + word + " is given twice";
        }
        // Comes after the insertion, yet a malformed word given twice is still reported as
        // malformed, since its first appearance already ends the loop.
        if (!parse_selection(word, pieces)) {
            return (chain_number ? "not a chain number: " : "not a selection: ") + word;
        }
    }
    return "";
}

/// What is wrong with the chain numbers of a part, or "".
std::string part_chains_problem(const CurvesCommand& command) {
    for (const std::string& word : command.chain_words) {
        // Nine digits at most keep the number within int for std::stoi below (999999999 is less
        // than 2147483647). Refusing a leading zero rules out 0 itself. An empty word fails here,
        // before word[0] is looked at.
        bool digits = !word.empty() && word.size() <= 9 && word[0] != '0';
        for (const char c : word) {
            // Any other character fails the word, so "3.1" or "1+2", which a line file accepts, is
            // refused for a part.
            digits = digits && is_decimal_digit(c);
        }
        if (!digits) {
            return "not a chain number: " + word;
        }
    }
    // A chain given twice would be written twice: most likely a typing slip.
    std::vector<int> numbers;
    numbers.reserve(command.chain_words.size());
    for (const std::string& word : command.chain_words) {
        // Cannot throw, because the loop above has passed every word before the first conversion.
        numbers.push_back(std::stoi(word));
    }
    // Sorting brings equal numbers side by side for adjacent_find. It works on a copy, so
    // chain_words keeps the order given. For "5 2 5 2" the message names 2, the smallest number
    // repeated.
    std::sort(numbers.begin(), numbers.end());
    const auto twice = std::adjacent_find(numbers.begin(), numbers.end());
    if (twice != numbers.end()) {
        return "chain " + std::to_string(*twice) + " is given twice";
    }
    return "";
}

} // namespace

std::string_view curves_usage() {
    return k_usage;
}

std::string curves_option_list() {
    std::string out;
    // Outlives a single row: rows marked listed_with_next pile up their names here until a row
    // with help lines writes them out.
    std::string names;
    for (const CurvesOptionRow& row : k_curves_options) {
        if (!row.listed()) {
            continue;
        }
        // Must be worked out before this row's name is added, while an empty `names` still means
        // that no earlier row shares the entry.
        const bool alone = names.empty() && !row.listed_with_next;
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
        // "text" + std::string at -O2.
        names += names.empty() ? "  " : ", ";
        if (row.letter != '\0') {
            names += '-';
            names += row.letter;
            names += ", ";
        }
        names += "--";
        names += row.name;
        // Keeps `names` for the next row, so the last row of such a group has to be one with help
        // lines, as "license" is after "title" to "ldraw-org".
        if (row.listed_with_next) {
            continue;
        }
        if (alone && row.takes_value()) {
            names += ' ';
            names += row.value_name;
        }
        // The first line beside the names where they leave a space before
        // the column, else on a line of its own.
        std::size_t column = names.size();
        out += names;
        // At exactly the column no space would be left, hence >=. It also keeps the unsigned
        // subtraction below from wrapping. "  -o, --output OUT" is 18 wide and still gets one
        // space before column 19.
        if (column >= k_curves_help_column) {
            out += '\n';
            column = 0;
        }
        for (std::size_t start = 0; start < row.help.size();) {
            // find gives npos on the last line, which min turns into the end of the text; start
            // then moves past the end and the loop stops.
            const std::size_t end = std::min(row.help.find('\n', start), row.help.size());
            out.append(k_curves_help_column - column, ' ');
            out += row.help.substr(start, end - start);
            out += '\n';
            column = 0;
            start = end + 1;
        }
        names.clear();
    }
    return out;
}

std::string curves_help() {
    return std::string(k_usage) + std::string(k_about) + curves_option_list() +
           std::string(k_exit_codes);
}

std::string read_curves_command(const std::vector<std::string>& args, CurvesCommand& command) {
    std::vector<std::string> positional;
    std::string word_problem = read_words(args, command, positional);
    // A faulty option met before or after --help still wins over it. Otherwise help and version
    // return before FILE is asked for.
    if (!word_problem.empty() || command.help || command.version) {
        return word_problem;
    }
    if (positional.empty()) {
        return "no FILE given";
    }
    if (command.check) {
        // Every word is a file to check, the first included, so `file` stays empty. This branch
        // has to return before combination_problem, which would take the files for chain numbers
        // and refuse --json.
        command.chain_words = std::move(positional);
        return command.part || command.flip || command.whole || command.library_given ||
                       header_given(command.header)
                   ? "--check takes the files to check and no other option than --json"
                   : "";
    }
    command.file = positional[0];
    command.chain_words.assign(positional.begin() + 1, positional.end());
    // From here on each step runs only if the one before found nothing. On a refusal `command` is
    // left partly filled in.
    std::string problem = combination_problem(command);
    if (problem.empty()) {
        problem = read_corner(command);
    }
    if (problem.empty()) {
        // A part takes plain chain numbers, a line file also selections. With no chain words, as
        // for the list, the second finds nothing to refuse.
        problem = command.part ? part_chains_problem(command) : selection_problem(command);
    }
    return problem;
}

} // namespace spanrel
