#include "curves/curves_command.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <ostream>
#include <set>
#include <string_view>
#include <utility>

#include "curves/chain_output.h"
#include "curves/chains.h"
#include "curves/check_command.h"
#include "curves/curve_listing.h"
#include "curves/file_failures.h"
#include "curves/inliner.h"
#include "curves/library_files.h"
#include "curves/output_target.h"
#include "curves/part_facets.h"
#include "curves/part_header.h"
#include "curves/part_writer.h"
#include "curves/selection_file.h"
#include "curves/surface_tidy.h"
#include "platform/file_identity.h"
#include "platform/surface_file_system.h"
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

constexpr std::string_view k_help =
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
    "\n"
    "  --library DIR    the LDraw library folder\n"
    "  -o, --output OUT write the line file or part to OUT instead, replacing an old\n"
    "                   OUT only when complete; never a file the run reads\n"
    "  --corner DEG     cut chains into curves at corners sharper than DEG degrees\n"
    "                   (default 60)\n"
    "  --align-to SEL   when the curve written is a closed loop, start it where SEL\n"
    "                   starts and run it the same way round\n"
    "  --pairs          with the list: the pairs of curves that likely bound a\n"
    "                   strip, best first, with the options that span them best\n"
    "  --part SURFACE   write one part: header, the edge lines of chains N... as\n"
    "                   FILE draws them, and the facets of the spanrel surface file\n"
    "                   SURFACE, facing as FILE's facets beside them, with\n"
    "                   conditional lines where they join FILE's facets smoothly;\n"
    "                   give --part once for each strip of the part\n"
    "  --whole          with --part: FILE's own lines with the strips added\n"
    "  --json           list the chains as JSON, every edge with its ends, for\n"
    "                   programs that draw them\n"
    "  --check          check each FILE as a part for the official library: header,\n"
    "                   CR LF line ends, how numbers are written, the shape of\n"
    "                   each facet, lines drawn twice; \"FILE:LINE: error: text\"\n"
    "                   or \"warning\", exit code 3 when there is an error (with\n"
    "                   --json: the findings as JSON)\n"
    "  --flip           with --part: turn each strip over from the facing chosen\n"
    "  --title, --name, --author, --ldraw-org, --license\n"
    "                   with --part: the header's fields (default: FILE's title,\n"
    "                   author and licence, the name of OUT or FILE-part.dat,\n"
    "                   Unofficial_Part); no control characters\n"
    "\n"
    "Exit codes: 0 done, 1 wrong command line, 2 a file cannot be found, read or\n"
    "written, 3 a file holds what cannot be used.\n";

constexpr std::string_view k_version = "spanrel-curves 1.3\n";

struct CurvesCommand {
    std::string library;
    bool library_given = false;
    std::string output; ///< -o OUT; empty: standard output
    bool part = false;
    std::vector<std::string> surfaces;
    bool whole = false;
    bool flip = false;
    bool json = false;
    bool check = false;
    bool pairs = false;
    double corner = k_default_corner;
    std::string corner_text;
    std::string align_to;
    PartHeader header;
    std::string file;
    std::vector<std::string> chain_words;
    bool help = false;
    bool version = false;
};

int usage_error(std::ostream& err, const std::string& problem) {
    err << "spanrel-curves: " << problem << '\n' << k_usage;
    return k_curves_usage;
}

/// The header options and the fields they set.
std::vector<std::pair<std::string_view, const std::string*>>
header_fields(const PartHeader& header) {
    return {{"--title", &header.title},
            {"--name", &header.name},
            {"--author", &header.author},
            {"--ldraw-org", &header.ldraw_org},
            {"--license", &header.license}};
}

/// Reads the command line into `command`; an empty text, or what is wrong.
std::string parse_command(const std::vector<std::string>& args, CurvesCommand& command) {
    std::vector<std::string> positional;
    bool options_end = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& word = args[k];
        if (options_end || word == "-" || !word.starts_with("-")) {
            positional.push_back(word);
            continue;
        }
        if (word == "--") {
            options_end = true;
            continue;
        }
        std::string name = word;
        std::string value;
        bool has_value = false;
        const std::size_t equals = word.find('=');
        if (word.starts_with("--") && equals != std::string::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
            has_value = true;
        }
        if (name == "--help" || name == "-h") {
            command.help = true;
            continue;
        }
        if (name == "--version") {
            command.version = true;
            continue;
        }
        if (name == "--json") {
            command.json = true;
            continue;
        }
        if (name == "--check") {
            command.check = true;
            continue;
        }
        if (name == "--pairs") {
            command.pairs = true;
            continue;
        }
        if (name == "--flip") {
            command.flip = true;
            continue;
        }
        if (name == "--whole") {
            command.whole = true;
            continue;
        }
        std::string* target = nullptr;
        if (name == "-o" || name == "--output") {
            target = &command.output;
        } else if (name == "--library") {
            target = &command.library;
            command.library_given = true;
        } else if (name == "--part") {
            command.surfaces.emplace_back();
            target = &command.surfaces.back();
            command.part = true;
        } else if (name == "--corner") {
            target = &command.corner_text;
        } else if (name == "--align-to") {
            target = &command.align_to;
        } else if (name == "--title") {
            target = &command.header.title;
        } else if (name == "--name") {
            target = &command.header.name;
        } else if (name == "--author") {
            target = &command.header.author;
        } else if (name == "--ldraw-org") {
            target = &command.header.ldraw_org;
        } else if (name == "--license") {
            target = &command.header.license;
        } else {
            return "unknown option " + word;
        }
        if (!has_value) {
            if (k + 1 >= args.size()) {
                return "option " + name + " needs a value";
            }
            value = args[++k];
        }
        *target = value;
    }
    if (command.help || command.version) {
        return "";
    }
    if (positional.empty()) {
        return "no FILE given";
    }
    const bool header_given = !command.header.title.empty() || !command.header.name.empty() ||
                              !command.header.author.empty() || !command.header.ldraw_org.empty() ||
                              !command.header.license.empty();
    if (command.check) {
        command.chain_words = positional;
        return command.part || command.flip || command.whole || command.library_given ||
                       header_given
                   ? "--check takes the files to check and no other option than --json"
                   : "";
    }
    command.file = positional[0];
    command.chain_words.assign(positional.begin() + 1, positional.end());
    if (command.part && command.chain_words.empty()) {
        return "--part needs the numbers of the chains whose edges the part holds";
    }
    if (!command.part && (command.flip || command.whole || header_given)) {
        return "--flip, --whole and the header options go with --part";
    }
    if (command.json && (command.part || !command.chain_words.empty())) {
        return "--json lists the chains; it takes no chain numbers";
    }
    if (!command.output.empty() && command.chain_words.empty()) {
        return "-o goes with chain numbers; the list of chains goes to standard output";
    }
    for (const auto& [option, value] : header_fields(command.header)) {
        if (has_control_character(*value)) {
            return "the value of " + std::string(option) + " holds a control character";
        }
    }
    if (command.pairs && (command.part || !command.chain_words.empty())) {
        return "--pairs goes with the list; it takes no selections";
    }
    if (!command.align_to.empty() && (command.part || command.chain_words.empty())) {
        return "--align-to goes with writing a line file";
    }
    if (!command.corner_text.empty()) {
        const DecimalScan scan = scan_decimal(command.corner_text);
        if (scan.status == DecimalStatus::none || scan.length != command.corner_text.size() ||
            !(scan.value >= 0.0 && scan.value <= 180.0)) {
            return "--corner needs an angle in degrees from 0 to 180, not " + command.corner_text;
        }
        command.corner = scan.value;
    }
    std::vector<SelectionPiece> pieces;
    if (!command.align_to.empty() && !parse_selection(command.align_to, pieces)) {
        return "not a selection: " + command.align_to;
    }
    if (!command.part) {
        std::set<std::string> seen;
        for (const std::string& word : command.chain_words) {
            // A piece given twice would be written twice: most likely a typing slip.
            if (!seen.insert(word).second) {
                return (word.find_first_of(".@+") == std::string::npos ? "chain " : "") + word +
                       " is given twice";
            }
            if (!parse_selection(word, pieces)) {
                return (word.find_first_of(".@+") == std::string::npos ? "not a chain number: "
                                                                       : "not a selection: ") +
                       word;
            }
        }
        return "";
    }
    for (const std::string& word : command.chain_words) {
        bool digits = !word.empty() && word.size() <= 9 && word[0] != '0';
        for (const char c : word) {
            digits = digits && is_decimal_digit(c);
        }
        if (!digits) {
            return "not a chain number: " + word;
        }
    }
    // A chain given twice would be written twice: most likely a typing slip.
    std::vector<int> numbers;
    for (const std::string& word : command.chain_words) {
        numbers.push_back(std::stoi(word));
    }
    std::sort(numbers.begin(), numbers.end());
    const auto twice = std::adjacent_find(numbers.begin(), numbers.end());
    if (twice != numbers.end()) {
        return "chain " + std::to_string(*twice) + " is given twice";
    }
    return "";
}

/// Whether `guard` refuses one of the surfaces of --part (it names it).
bool refuses_a_surface(const CurvesCommand& command, OutputGuard& guard) {
    for (const std::string& name : command.surfaces) {
        if (command.part && guard.refuses(name, identity_of_file(name))) {
            return true;
        }
    }
    return false;
}

/// Reads and tidies the surface `name` of --part into `strip`, counting its
/// bytes against the budget of all files read (`read_so_far` of it used);
/// an exit code, k_curves_success when it was read.
int read_surface(const std::string& name, const InlineLimits& limits, std::size_t& read_so_far,
                 Strip& strip, std::ostream& err) {
    std::string surface;
    std::string surface_key;
    int cause = 0;
    const std::size_t left = limits.max_total_bytes - std::min(read_so_far, limits.max_total_bytes);
    switch (read_file_text(name, std::min(left, limits.max_file_bytes), KnownFile(), surface,
                           surface_key, cause)) {
    case ReadResult::failed:
        print_file_failure(err, name, cause);
        return k_curves_file;
    case ReadResult::too_large: {
        // Over the cap of one file, or only over what the budget leaves.
        const bool over_budget = left < limits.max_file_bytes &&
                                 read_file_text(name, limits.max_file_bytes, KnownFile(), surface,
                                                surface_key, cause) != ReadResult::too_large;
        err << "spanrel-curves: " << name
            << (over_budget ? " would bring the files read to more than " : " is larger than ")
            << (over_budget ? limits.max_total_bytes : limits.max_file_bytes) << " bytes\n";
        return k_curves_content;
    }
    default:
        break;
    }
    read_so_far += surface.size();
    std::string message;
    if (!read_strip(surface, name, strip, message)) {
        err << "spanrel-curves: " << header_name(message) << '\n';
        return k_curves_content;
    }
    return k_curves_success;
}

/// The Name: a part gets when none is given: the name of `output` (the -o
/// file) where there is one, else the name of `file` without its folder and
/// extension, in lower case, with -part.dat added.
std::string default_part_name(const std::string& file, const std::string& output) {
    if (!output.empty()) {
        return output.substr(output.find_last_of("/\\") + 1);
    }
    if (file == "-") {
        return "untitled-part.dat";
    }
    std::string base = file.substr(file.find_last_of("/\\") + 1);
    for (char& c : base) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        const std::string extension = base.substr(dot);
        if (extension == ".dat" || extension == ".ldr" || extension == ".mpd") {
            base.erase(dot);
        }
    }
    return base + "-part.dat";
}

} // namespace

int run_curves(const std::vector<std::string>& args, const std::string& library_env,
               std::istream& in, std::ostream& out, std::ostream& err) {
    CurvesCommand command;
    const std::string problem = parse_command(args, command);
    if (!problem.empty()) {
        return usage_error(err, problem);
    }
    if (command.help) {
        out << k_usage << k_help;
        return k_curves_success;
    }
    if (command.version) {
        out << k_version;
        return k_curves_success;
    }

    const std::string& library = command.library_given ? command.library : library_env;
    if (command.check) {
        // The findings go to standard output: never onto a file checked.
        LibraryFiles check_files(library);
        OutputGuard check_guard("");
        GuardedFiles guarded_check_files(check_files, check_guard);
        return run_check(command.chain_words, command.json, guarded_check_files, in, out, err);
    }
    // The output first, as spanrel opens its surface before any work: a
    // file that cannot be written is told before anything is read.
    CurvesOutput output;
    if (!output.open(command.output, out, err)) {
        return k_curves_file;
    }
    OutputGuard guard(command.output);
    const InlineLimits limits;
    LibraryFiles library_files(library);
    GuardedFiles files(library_files, guard);
    const bool from_stdin = command.file == "-";
    const std::string shown = from_stdin ? std::string("standard input") : command.file;
    if ((from_stdin ? guard.refuses(shown, identity_of_standard_stream(0))
                    : guard.refuses(shown, identity_of_file(command.file))) ||
        refuses_a_surface(command, guard)) {
        err << "spanrel-curves: " << guard.message() << '\n';
        return k_curves_file;
    }
    std::string text;
    std::string key = "-";
    int cause = 0;
    const ReadResult read =
        from_stdin
            ? (read_stream(in, text, limits.max_file_bytes)
                   ? (text.size() > limits.max_file_bytes ? ReadResult::too_large : ReadResult::ok)
                   : ReadResult::failed)
            : read_file_text(command.file, limits.max_file_bytes, KnownFile(), text, key, cause);
    if (read == ReadResult::failed) {
        // Standard input's cause is the one the failed read left.
        print_file_failure(err, shown, from_stdin ? native::last_error() : cause);
        return k_curves_file;
    }
    if (read == ReadResult::too_large) {
        err << "spanrel-curves: " << shown << " is larger than " << limits.max_file_bytes
            << " bytes\n";
        return k_curves_content;
    }
    const std::string path = from_stdin ? std::string() : command.file;
    PartFacets facets;
    PartFacetCollector collector(facets);
    InlinedEdges inlined =
        inline_edges(text, shown, path, key, files, limits, command.part ? &collector : nullptr);
    // The top file's lines are held in `inlined`: the text read is done with.
    std::string().swap(text);
    if (guard.refused()) {
        err << "spanrel-curves: " << guard.message() << '\n';
        return k_curves_file;
    }
    if (!inlined.ok) {
        err << "spanrel-curves: " << inlined.message << '\n';
        if (inlined.file_missing) {
            tell_missing_library(err, library);
        }
        return inlined.file_missing ? k_curves_file : k_curves_content;
    }
    const CurveIndex index = index_curves(std::move(inlined), command.corner);
    const InlinedEdges& part = index.part;
    const std::vector<EdgeChain>& chains = index.chains;
    if (chains.empty()) {
        err << "spanrel-curves: " << shown << " holds no edge lines\n";
        return k_curves_content;
    }
    if (command.chain_words.empty()) {
        const std::vector<PairSuggestion> pairs =
            command.pairs ? suggest_pairs(index, shown) : std::vector<PairSuggestion>{};
        const std::vector<PairSuggestion>* shown_pairs = command.pairs ? &pairs : nullptr;
        out << (command.json ? curve_list_json(index, shown_pairs)
                             : curve_list(index, shown, shown_pairs));
        return k_curves_success;
    }
    if (index.duplicates > 0) {
        err << "spanrel-curves: " << index.duplicates
            << (index.duplicates == 1 ? " duplicate edge" : " duplicate edges")
            << " dropped (each drawn again over another edge line)\n";
    }
    // Whole chains given as separate numbers are written one after the
    // other, each as spanrel walks it, as they always were.
    bool whole_chains = command.align_to.empty();
    for (const std::string& word : command.chain_words) {
        whole_chains = whole_chains && word.find_first_of(".@+") == std::string::npos;
    }
    if (!command.part && !whole_chains) {
        std::vector<SelectionPiece> pieces;
        std::vector<SelectionPiece> align_to;
        for (const std::string& word : command.chain_words) {
            parse_selection(word, pieces);
        }
        if (!command.align_to.empty()) {
            parse_selection(command.align_to, align_to);
        }
        const WrittenSelection written = written_selection(index, pieces, align_to, shown);
        if (!written.ok) {
            for (const std::string& line : written.problems) {
                err << "spanrel-curves: " << line << '\n';
            }
            return k_curves_content;
        }
        output.stream() << written.text;
        return output.commit(err) ? k_curves_success : k_curves_file;
    }
    std::vector<int> chosen;
    for (const std::string& word : command.chain_words) {
        const int number = std::stoi(word);
        if (static_cast<std::size_t>(number) > chains.size()) {
            err << "spanrel-curves: " << shown << " has " << chains.size()
                << (chains.size() == 1 ? " chain" : " chains") << "; there is no chain " << number
                << '\n';
            return k_curves_content;
        }
        chosen.push_back(number);
    }
    if (!command.part) {
        output.stream() << chain_line_file(part, chains, chosen, shown);
        return output.commit(err) ? k_curves_success : k_curves_file;
    }
    PartInput input;
    input.part = &part;
    input.chains = &chains;
    input.chosen = chosen;
    input.facets = &facets;
    input.source = shown;
    input.whole = command.whole;
    input.flip = command.flip;
    std::size_t read_so_far = part.bytes_read;
    for (const std::string& name : command.surfaces) {
        Strip strip;
        const int failure = read_surface(name, limits, read_so_far, strip, err);
        if (failure != k_curves_success) {
            return failure;
        }
        input.strips.push_back(std::move(strip));
    }
    const bool to_stdout = command.output.empty() || command.output == "-";
    std::vector<std::string_view> source_lines;
    source_lines.reserve(part.lines.size());
    for (std::size_t k = 0; k < part.lines.size(); ++k) {
        source_lines.push_back(part.lines[k]);
    }
    const FinishedHeader header =
        finish_header(command.header, source_lines,
                      default_part_name(command.file, to_stdout ? std::string() : command.output));
    if (!header.ok) {
        err << "spanrel-curves: " << header.problem << '\n';
        return k_curves_usage;
    }
    input.header = header.header;
    const PartWritten written = write_part(input);
    for (const std::string& note : header.notes) {
        err << "spanrel-curves: note: " << note << '\n';
    }
    for (const int line : written.shared_lines) {
        err << "spanrel-curves: warning: " << shown << " line " << line
            << " also draws edges of other chains; the part holds them too\n";
    }
    for (const std::string& note : written.notes) {
        err << "spanrel-curves: " << note << '\n';
    }
    output.stream() << written.text;
    if (!output.commit(err)) {
        return k_curves_file;
    }
    return check_written_part(written.text, to_stdout ? "standard output" : command.output, err);
}

} // namespace spanrel
