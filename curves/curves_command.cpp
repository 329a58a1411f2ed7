#include "curves/curves_command.h"

#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include "curves/chain_output.h"
#include "curves/chains.h"
#include "curves/check_command.h"
#include "curves/inliner.h"
#include "curves/library_files.h"
#include "curves/part_facets.h"
#include "curves/part_header.h"
#include "curves/part_writer.h"
#include "curves/surface_tidy.h"
#include "text/decimal_scan.h"

namespace spanrel {

namespace {

constexpr std::string_view k_usage =
    "Usage: spanrel-curves [--library DIR] FILE                list the edge chains of FILE\n"
    "       spanrel-curves [--library DIR] FILE N [N...]       write chains N... as a line file\n"
    "       spanrel-curves [--library DIR] --part SURFACE [--part SURFACE...]\n"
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
    "the file that refers to them, then in the p/, parts/ and models/ folders of\n"
    "the library DIR (default: $LDRAWDIR) and of its Unofficial/ tree; the circle\n"
    "edge primitives (4-4edge.dat, 48\\1-4edge.dat, 8\\3-8edge.dat, ...) are built in.\n"
    "\n"
    "  --library DIR    the LDraw library folder\n"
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
    "                   author and licence, the name FILE-part.dat, Unofficial_Part)\n"
    "\n"
    "Exit codes: 0 done, 1 wrong command line, 2 a file cannot be found, read or\n"
    "written, 3 a file holds what cannot be used.\n";

constexpr std::string_view k_version = "spanrel-curves 1.3\n";

struct CurvesCommand {
    std::string library;
    bool library_given = false;
    bool part = false;
    std::vector<std::string> surfaces;
    bool whole = false;
    bool flip = false;
    bool json = false;
    bool check = false;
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
        if (name == "--flip") {
            command.flip = true;
            continue;
        }
        if (name == "--whole") {
            command.whole = true;
            continue;
        }
        std::string* target = nullptr;
        if (name == "--library") {
            target = &command.library;
            command.library_given = true;
        } else if (name == "--part") {
            command.surfaces.emplace_back();
            target = &command.surfaces.back();
            command.part = true;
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
    for (const std::string& word : command.chain_words) {
        bool digits = !word.empty() && word.size() <= 9 && word[0] != '0';
        for (const char c : word) {
            digits = digits && is_decimal_digit(c);
        }
        if (!digits) {
            return "not a chain number: " + word;
        }
    }
    return "";
}

/// The Name: a part of `file` gets when none is given: the file's name
/// without its folder and extension, in lower case, with -part.dat added.
std::string default_part_name(const std::string& file) {
    if (file == "-") {
        return "untitled-part.dat";
    }
    std::string base = file.substr(file.find_last_of("/\\") + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        std::string extension = base.substr(dot);
        for (char& c : extension) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (extension == ".dat" || extension == ".ldr" || extension == ".mpd") {
            base.erase(dot);
        }
    }
    for (char& c : base) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return base + "-part.dat";
}

/// --part: the header, the strips, and the part written to `out`.
int write_part_file(const CurvesCommand& command, const InlinedEdges& part,
                    const std::vector<EdgeChain>& chains, const std::vector<int>& chosen,
                    const PartFacets& facets, PartFiles& files, const std::string& shown,
                    std::ostream& out, std::ostream& err) {
    PartInput input;
    input.part = &part;
    input.chains = &chains;
    input.chosen = chosen;
    input.facets = &facets;
    input.source = shown;
    input.whole = command.whole;
    input.flip = command.flip;
    const InlineLimits limits;
    for (const std::string& name : command.surfaces) {
        std::string surface;
        if (!files.read(name, surface, limits.max_file_bytes)) {
            err << "spanrel-curves: cannot read " << name << '\n';
            return k_curves_file;
        }
        Strip strip;
        std::string message;
        if (!read_strip(surface, name, strip, message)) {
            err << "spanrel-curves: " << message << '\n';
            return k_curves_content;
        }
        input.strips.push_back(std::move(strip));
    }
    const FinishedHeader header =
        finish_header(command.header, part.lines, default_part_name(command.file));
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
    out << written.text;
    return check_written_part(written.text, "standard output", err);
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

    LibraryFiles files(command.library_given ? command.library : library_env);
    if (command.check) {
        return run_check(command.chain_words, command.json, files, in, out, err);
    }
    const InlineLimits limits;
    const bool from_stdin = command.file == "-";
    const std::string shown = from_stdin ? std::string("standard input") : command.file;
    std::string text;
    if (from_stdin ? !read_stream(in, text, limits.max_file_bytes)
                   : !files.read(command.file, text, limits.max_file_bytes)) {
        err << "spanrel-curves: cannot read " << shown << '\n';
        return k_curves_file;
    }
    if (text.size() > limits.max_file_bytes) {
        err << "spanrel-curves: " << shown << " is larger than " << limits.max_file_bytes
            << " bytes\n";
        return k_curves_content;
    }
    const std::string path = from_stdin ? std::string() : command.file;
    const std::string key = from_stdin ? std::string("-") : LibraryFiles::file_key(command.file);
    PartFacets facets;
    PartFacetCollector collector(facets);
    const InlinedEdges part =
        inline_edges(text, shown, path, key, files, limits, command.part ? &collector : nullptr);
    if (!part.ok) {
        err << "spanrel-curves: " << part.message << '\n';
        return part.file_missing ? k_curves_file : k_curves_content;
    }
    const std::vector<EdgeChain> chains = find_chains(part.edges);
    if (chains.empty()) {
        err << "spanrel-curves: " << shown << " holds no edge lines\n";
        return k_curves_content;
    }
    if (command.chain_words.empty()) {
        out << (command.json ? chain_list_json(part, chains) : chain_list(part, chains));
        return k_curves_success;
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
        out << chain_line_file(part, chains, chosen, shown);
        return k_curves_success;
    }
    return write_part_file(command, part, chains, chosen, facets, files, shown, out, err);
}

} // namespace spanrel
