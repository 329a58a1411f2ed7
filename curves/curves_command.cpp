/*
 * Carries one spanrel-curves command from its argument words to an exit code. Help, version and
 * check return early; otherwise the output is opened and its guard made before any input is read.
 * The input text is then inlined into edges and indexed into chains, and the words given choose
 * what follows: a listing, a selection of curves, whole chains, or a part with surfaces and a
 * header. Problems go to the error stream, and written files reach the output only once their
 * whole text is built, with the commit deciding the exit code.
 */
#include "curves/curves_command.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include "curves/chain_output.h"
#include "curves/chains.h"
#include "curves/check_command.h"
#include "curves/curve_listing.h"
#include "curves/curves_options.h"
#include "curves/curves_version.h"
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
#include "text/header_text.h"

namespace spanrel {

namespace {

int usage_error(std::ostream& err, const std::string& problem) {
    err << "spanrel-curves: " << problem << '\n' << curves_usage();
    return k_curves_usage;
}

/// Whether `guard` refuses one of the surfaces of --part (it names it).
bool refuses_a_surface(const CurvesCommand& command, OutputGuard& guard) {
    for (const std::string& name : command.surfaces) {
        // Without --part the guard is not asked at all; with it, the first refusal ends the loop.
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
    // The inner min keeps the unsigned subtraction from wrapping: with a budget of 100 and 120
    // already read, 0 is left, not a huge number.
    const std::size_t left = limits.max_total_bytes - std::min(read_so_far, limits.max_total_bytes);
    switch (read_file_text(name, std::min(left, limits.max_file_bytes), KnownFile(), surface,
                           surface_key, cause)) {
    case ReadResult::failed:
        print_file_failure(err, name, cause);
        return k_curves_file;
    // The second read runs only where the budget was the tighter cap. With 10 bytes allowed per
    // file and 4 left, a file of 6 fails the first read but not the second, so the message gives
    // the total; a file of 12 fails both, and the message gives the cap of one file.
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
    // Counted before the strip is parsed, and through the caller's variable, so the next surface
    // sees a smaller budget.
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
    // Where there is no separator, npos + 1 wraps to 0 and the whole name is kept. "out/Arc.dat"
    // gives "Arc.dat", its case unchanged.
    if (!output.empty()) {
        return output.substr(output.find_last_of("/\\") + 1);
    }
    if (file == "-") {
        return "untitled-part.dat";
    }
    std::string base = file.substr(file.find_last_of("/\\") + 1);
    for (char& c : base) {
        // Only A to Z change, whatever the locale; other bytes pass through. This comes before the
        // extension test so that ".DAT" matches too.
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::size_t dot = base.find_last_of('.');
    // "Arc.LDR" becomes "arc-part.dat", while "arc.txt" keeps its extension and becomes
    // "arc.txt-part.dat". The test for dot > 0 keeps a name such as ".dat" from being emptied.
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
    const std::string problem = read_curves_command(args, command);
    if (!problem.empty()) {
        return usage_error(err, problem);
    }
    if (command.help) {
        out << curves_help();
        return k_curves_success;
    }
    if (command.version) {
        out << k_curves_version;
        return k_curves_success;
    }

    // The flag decides, not the text, so a library given as an empty string still takes precedence
    // over library_env.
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
    // Asked before the input is opened for reading. Standard input has no name to look up, so its
    // identity comes from stream 0. The surfaces are asked about only when the input itself
    // passes.
    if ((from_stdin ? guard.refuses(shown, identity_of_standard_stream(0))
                    : guard.refuses(shown, identity_of_file(command.file))) ||
        refuses_a_surface(command, guard)) {
        err << "spanrel-curves: " << guard.message() << '\n';
        return k_curves_file;
    }
    std::string text;
    // Stays "-" for standard input, since only a named file goes through read_file_text.
    std::string key = "-";
    int cause = 0;
    // A stream of exactly max_file_bytes is accepted; one byte more counts as too large, so a cut
    // text is never taken for a whole one.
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
    // Has to live until write_part, which gets a pointer to it. Without --part inline_edges is
    // given no collector, and this stays empty.
    PartFacets facets;
    PartFacetCollector collector(facets);
    InlinedEdges inlined = inline_edges(std::move(text), shown, path, key, files, limits,
                                        command.part ? &collector : nullptr);
    // A file drawn in during inlining may have been refused, so the guard is asked before
    // inlined.ok: its message then takes precedence over whatever inlining reports.
    if (guard.refused()) {
        err << "spanrel-curves: " << guard.message() << '\n';
        return k_curves_file;
    }
    if (!inlined.ok) {
        err << "spanrel-curves: " << inlined.message << '\n';
        if (inlined.file_missing) {
            tell_missing_library(err, library);
        }
        // A file that is missing counts as a file failure, all else that stops inlining as a
        // content failure.
        return inlined.file_missing ? k_curves_file : k_curves_content;
    }
    // The index takes over the inlined edges; use `part` from here on, not `inlined`. The two
    // references below point into the index and hold only while it lives.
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
        // Null leaves the pairs out of the listing, while a pointer to an empty list makes the
        // text say that there are none.
        const std::vector<PairSuggestion>* shown_pairs = command.pairs ? &pairs : nullptr;
        out << (command.json ? curve_list_json(index, shown_pairs)
                             : curve_list(index, shown, shown_pairs));
        return k_curves_success;
    }
    // The listing above reports duplicates itself; here they go to the error stream, to stay out
    // of the written file.
    if (index.duplicates > 0) {
        err << "spanrel-curves: " << index.duplicates
            << (index.duplicates == 1 ? " duplicate edge" : " duplicate edges")
            << " dropped (each drawn again over another edge line)\n";
    }
    // Whole chains given as separate numbers are written one after the
    // other, each as spanrel walks it, as they always were.
    bool whole_chains = !command.align_given;
    for (const std::string& word : command.chain_words) {
        // One word with any of these characters sends all words down the selection way: "3 5"
        // stays whole chains, "3 5.1" does not.
        whole_chains = whole_chains && word.find_first_of(".@+") == std::string::npos;
    }
    if (!command.part && !whole_chains) {
        std::vector<SelectionPiece> pieces;
        std::vector<SelectionPiece> align_to;
        for (const std::string& word : command.chain_words) {
            parse_selection(word, pieces);
        }
        // Without an alignment the list stays empty, and written_selection is given it all the
        // same.
        if (command.align_given) {
            parse_selection(command.align_to, align_to);
        }
        const WrittenSelection written = written_selection(index, pieces, align_to, shown);
        // Every problem is told on a line of its own, and nothing has gone to the output stream by
        // then.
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
        // The highest number is the count itself: with 4 chains, 4 passes and 5 is refused.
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
    // Holds pointers to the edges, chains and facets, so these must outlive the call of
    // write_part; the strips are moved in.
    PartInput input;
    input.part = &part;
    input.chains = &chains;
    input.chosen = chosen;
    input.facets = &facets;
    input.source = shown;
    input.whole = command.whole;
    input.flip = command.flip;
    // Starts from what inlining read, so the part's files and its surfaces share one budget.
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
    // Views of the part's lines, not copies, so the index must stay alive while they are used.
    std::vector<std::string_view> source_lines;
    source_lines.reserve(part.lines.size());
    for (std::size_t k = 0; k < part.lines.size(); ++k) {
        source_lines.push_back(part.lines[k]);
    }
    // For standard output an empty name is passed, so the default Name: comes from the input file
    // and never from "-".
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
    // A warning only: the part is still written and the exit code does not change.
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
    // The part is already committed here, so what the check finds decides the exit code but not
    // whether the part is written.
    return check_written_part(written.text, to_stdout ? "standard output" : command.output, err);
}

} // namespace spanrel
