// Runs the whole tool in memory on fuzzed command lines: the option slots
// come from the input, the three file names from a fixed set of files made
// once in a fresh temporary folder (line files, a folder, a missing file, the
// surface). Checks that every run ends in the usage text, a value message, a
// file message or a run's counts, with the exit code that goes with it; that
// no line file is ever changed and nothing is left behind in the folder; and
// that a failed run keeps the old surface while a successful one leaves a
// complete one.
//
// Input: byte 0 says how many file names follow the options (mostly three)
// and, in its top bit, that the surface file is removed before the run;
// bytes 1 to 3 pick the names; the rest, split at NUL bytes, are the option
// slots.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/working_set.h"
#include "fuzz/fuzz_check.h"
#include "lines/line_texts.h"
#include "output/surface_writer.h"
#include "text/console_text.h"
#include "text/general_notation.h"

namespace {

using namespace spanrel;
namespace fs = std::filesystem;

constexpr std::size_t k_max_option_slots = 12;
constexpr std::size_t k_max_slot_length = 64;

/// Runs that would make more sub-segments than this, but few enough to fit
/// a polyline, are skipped: they only take long. Those far beyond a
/// polyline's room fail fast and are kept.
constexpr double k_max_run_sub_segments = 2000.0;
constexpr double k_fast_failure_sub_segments = 2.0 * k_max_sub_segments;
/// Edge lines of the longest walked fixture file: one more sub-segment each
/// at most than its length gives.
constexpr double k_most_walked_edge_lines = 4.0;

constexpr const char* k_chain1 = "0 chain\n2 24 0 0 0 10 0 0\n2 24 20 0 0 10 0 0\n";
constexpr const char* k_chain2 = "2 24 0 10 0 10 10 5\r\n2 24 10 10 5 20 10 0\r\n";
constexpr const char* k_square = "2 24 0 0 5 10 0 5\n2 24 10 0 5 10 10 5\n"
                                 "2 24 10 10 5 0 10 5\n2 24 0 10 5 0 0 5\n";
constexpr const char* k_no_edges = "0 no edge lines\n3 16 0 0 0 1 0 0 0 1 0\n";

struct FileState {
    bool exists = false;
    std::string text;
};

FileState file_state(const std::string& name) {
    FileState state;
    std::ifstream file(name, std::ios::in | std::ios::binary);
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        state.exists = true;
        state.text = text.str();
    }
    return state;
}

/// Place of the folder among the line file names: the line files, then a
/// missing file, the folder and the surface.
constexpr std::size_t k_folder_index = 6;

/// The temporary folder with its files, made once per process under the
/// system's temporary folder (TMPDIR) and removed at its end; a worker that
/// libFuzzer stops, or one that finds a fault, leaves it behind.
class Fixture {
public:
    Fixture() {
        std::random_device random;
        std::error_code error;
        for (;;) {
            folder_ = fs::temp_directory_path() / ("spanrel-fuzz-" + std::to_string(random()));
            if (fs::create_directory(folder_, error)) {
                break;
            }
            SPANREL_FUZZ_CHECK(!error);
        }
        std::string many;
        for (int k = 0; k <= k_max_edge_lines; ++k) {
            many += "2 24 0 0 0 1 0 0\n";
        }
        many_lines_ = many;
        add_line_file("chain1.dat", k_chain1, 20.0);
        add_line_file("chain2.dat", k_chain2, 2.0 * 11.180339887498949);
        add_line_file("square.dat", k_square, 40.0);
        add_line_file("no_edges.dat", k_no_edges, 0.0);
        add_line_file("many.dat", many_lines_.c_str(), 0.0); // fails before the walk
        line_names_.push_back(path("missing.dat"));
        fs::create_directory(folder_ / "folder");
        line_names_.push_back(path("folder"));
        surface_ = path("surface.dat");
        line_names_.push_back(surface_);

        surface_names_ = {surface_, path("no_such_folder") + "/surface.dat", path("folder")};
#ifndef _WIN32
        surface_names_.push_back("/dev/null");
#endif
    }
    ~Fixture() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    const std::vector<std::string>& line_names() const {
        return line_names_;
    }
    const std::vector<std::string>& surface_names() const {
        return surface_names_;
    }
    /// The greatest total edge length of a line file that gets walked.
    double longest_walk() const {
        return longest_walk_;
    }
    const std::string& surface() const {
        return surface_;
    }
    /// Checks that every line file still holds what it was made with, and
    /// that a run left nothing else behind in the folder: no missing file
    /// made, no temporary file kept.
    void check_files() const {
        for (std::size_t k = 0; k < originals_.size(); ++k) {
            const FileState state = file_state(line_names_[k]);
            SPANREL_FUZZ_CHECK(state.exists && state.text == originals_[k]);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().string();
            bool known = name == surface_ || name == line_names_[k_folder_index];
            for (std::size_t k = 0; k < originals_.size(); ++k) {
                known = known || name == line_names_[k];
            }
            SPANREL_FUZZ_CHECK(known);
        }
    }

private:
    std::string path(const char* name) const {
        return (folder_ / name).string();
    }
    void add_line_file(const char* name, const char* text, double length) {
        const std::string file_name = path(name);
        std::ofstream file(file_name, std::ios::out | std::ios::binary);
        file << text;
        SPANREL_FUZZ_CHECK(file.good());
        line_names_.push_back(file_name);
        originals_.emplace_back(text);
        if (length > longest_walk_) {
            longest_walk_ = length;
        }
    }

    fs::path folder_;
    std::string many_lines_;
    std::string surface_;
    std::vector<std::string> line_names_; ///< the first originals_.size() are line files
    std::vector<std::string> originals_;
    std::vector<std::string> surface_names_;
    double longest_walk_ = 0.0;
};

/// What the option slots alone must lead to.
enum class OptionOutcome { usage, refused, files };

struct OptionModel {
    OptionOutcome outcome = OptionOutcome::files;
    const OptionRow* refused = nullptr; ///< the option whose value was refused
    double value = 0.0;                 ///< the refused value
    double split_length = RunOptions{}.split_length;
    std::vector<std::string> echoes;
};

/// The option loop, from the rules of the command line: only the second
/// character selects, the value is always the next argument, a value that
/// is no number keeps the one before, and the first fault ends the loop.
/// The options themselves (their letters, values, texts and ranges) and the
/// value rule are the tool's own table: the loop around them is what this
/// model checks.
OptionModel model_options(const std::vector<std::string>& args) {
    OptionModel model;
    RunOptions options;
    const std::size_t first_file = args.size() - k_file_arguments;
    for (std::size_t k = 1; k < first_file;) {
        const std::string& arg = args[k];
        const OptionRow* row = nullptr;
        for (const OptionRow& option : k_options) {
            if (arg.size() >= 2 && arg[0] == '-' && arg[1] == option.letter) {
                row = &option;
            }
        }
        if (row == nullptr) {
            model.outcome = OptionOutcome::usage;
            return model;
        }
        if (!row->takes_value) {
            ++k;
            continue;
        }
        double& value = options.*row->value;
        value = read_option_value(args[k + 1], value);
        k += 2;
        if (!row->accepts(value)) {
            model.outcome = OptionOutcome::refused;
            model.refused = row;
            model.value = value;
            return model;
        }
        model.echoes.push_back(std::string(row->echo) + format_general(value, k_console_digits));
    }
    model.split_length = options.split_length;
    return model;
}

constexpr std::string_view k_banner = messages::banner;
constexpr std::string_view k_prompt = messages::quit_prompt;

/// Whether `line` is one of the messages that end a run with exit code 3
/// once its files are open.
bool is_line_input_failure(std::string_view line) {
    for (const std::string_view format : line_texts::failures) {
        if (line.starts_with(console_text_prefix(format))) {
            return true;
        }
    }
    return false;
}

/// The last `count` lines before the prompt, without their line ends.
std::vector<std::string_view> last_lines(std::string_view text, std::size_t count) {
    std::vector<std::string_view> lines;
    SPANREL_FUZZ_CHECK(text.ends_with('\n'));
    text.remove_suffix(1);
    while (lines.size() < count) {
        const std::size_t at = text.rfind('\n');
        lines.insert(lines.begin(), at == std::string_view::npos ? text : text.substr(at + 1));
        if (at == std::string_view::npos) {
            break;
        }
        text = text.substr(0, at);
    }
    return lines;
}

void check_file_outcome(std::string_view body, int exit_code,
                        const std::vector<std::string>& args) {
    const std::size_t count = args.size();
    const std::vector<std::string_view> tail = last_lines(body, 2);
    SPANREL_FUZZ_CHECK(tail.size() == 2);
    switch (exit_code) {
    case k_exit_success:
        SPANREL_FUZZ_CHECK(tail[1].ends_with(console_text_suffix(output_texts::cond_lines)));
        SPANREL_FUZZ_CHECK(body.find(output_texts::heading) != std::string_view::npos);
        break;
    case k_exit_file:
        if (tail[0] == "Can't open file") {
            SPANREL_FUZZ_CHECK(tail[1] == args[count - 3] || tail[1] == args[count - 2]);
        } else {
            SPANREL_FUZZ_CHECK(tail[0] == "Can't create file" || tail[0] == "Can't write file" ||
                               tail[0] == "Surface file is the same as a line file");
            SPANREL_FUZZ_CHECK(tail[1] == args[count - 1]);
        }
        break;
    case k_exit_invalid_input:
        SPANREL_FUZZ_CHECK(is_line_input_failure(tail[1]));
        break;
    default:
        SPANREL_FUZZ_CHECK(!"a run with its files ends in exit code 0, 2 or 3");
    }
}

/// The option slots of an input (bytes 4 on, split at NUL bytes) appended
/// to `args`; false when there are too many or one is too long.
bool append_option_slots(const std::uint8_t* data, std::size_t size,
                         std::vector<std::string>& args) {
    const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
    if (rest.empty()) {
        return true;
    }
    bool too_long = false;
    spanrel::fuzz::for_each_piece(rest, '\0', [&](std::string_view slot) {
        too_long = too_long || slot.size() > k_max_slot_length;
        args.emplace_back(slot);
    });
    return !too_long && args.size() - 1 <= k_max_option_slots;
}

/// The surface file name that byte 3 picks. The last two picks name line
/// file 2 again, as typed or by another name: a line file that is not one of
/// the run's own could be written over, as it may.
std::string surface_name_of(std::uint8_t pick_byte, const Fixture& fixture,
                            const std::string& line_file2) {
    const std::vector<std::string>& surface_names = fixture.surface_names();
    const std::size_t pick = pick_byte % (surface_names.size() + 2);
    if (pick < surface_names.size()) {
        return surface_names[pick];
    }
    if (pick == surface_names.size()) {
        return line_file2;
    }
    const fs::path path(line_file2);
    return (path.parent_path() / "." / path.filename()).string();
}

/// The command line of an input: the tool's name, the option slots, then
/// the file names; `names_given` of them. False for an input not tried.
/// Fewer than three names: nothing else goes on the command line, since any
/// argument could then stand where a file name is read or written.
bool command_line_of(const std::uint8_t* data, std::size_t size, const Fixture& fixture,
                     std::vector<std::string>& args, std::size_t& names_given) {
    args = {"spanrel"};
    names_given = (data[0] & 7) != 0 ? 3 : (data[0] >> 3) % 3;
    if (names_given == 3 && !append_option_slots(data, size, args)) {
        return false;
    }
    const std::vector<std::string>& line_names = fixture.line_names();
    if (names_given >= 1) {
        args.push_back(line_names[data[1] % line_names.size()]);
    }
    if (names_given >= 2) {
        args.push_back(line_names[data[2] % line_names.size()]);
    }
    if (names_given == 3) {
        args.push_back(surface_name_of(data[3], fixture, args.back()));
    }
    return true;
}

/// Whether a run would only be slow: between a few thousand sub-segments
/// and a polyline's room. The edge lines of a fixture file are at most the
/// fixture's longest walk long.
bool only_slow(const OptionModel& model, const Fixture& fixture) {
    const double pieces = fixture.longest_walk() / model.split_length + k_most_walked_edge_lines;
    return model.outcome == OptionOutcome::files && pieces > k_max_run_sub_segments &&
           pieces < k_fast_failure_sub_segments;
}

/// Checks the fixture's own surface file after a run: a failed run leaves it
/// as it was, a successful one leaves a complete surface.
void check_own_surface(const FileState& before, const FileState& after, int exit_code) {
    if (exit_code == k_exit_success) {
        SPANREL_FUZZ_CHECK(after.exists && after.text.starts_with("0 Surface ") &&
                           after.text.ends_with("\r\n0\r\n"));
    } else {
        SPANREL_FUZZ_CHECK(after.exists == before.exists && after.text == before.text);
    }
}

/// Checks the transcript between the banner and the prompt against what the
/// option slots must lead to.
void check_transcript(const std::string& transcript, int exit_code,
                      const std::vector<std::string>& args, const OptionModel& model) {
    const std::string usage = usage_text();
    SPANREL_FUZZ_CHECK(transcript.starts_with(k_banner) && transcript.ends_with(k_prompt));
    const std::string_view body =
        std::string_view(transcript)
            .substr(k_banner.size(), transcript.size() - k_banner.size() - k_prompt.size());
    const bool usage_shown = body.ends_with(usage);
    SPANREL_FUZZ_CHECK(usage_shown == (exit_code == k_exit_syntax));
    if (args.size() < 4) {
        SPANREL_FUZZ_CHECK(body == usage);
        return;
    }
    // The echoes of the accepted values come first, in command-line order.
    std::string echoes;
    for (const std::string& echo : model.echoes) {
        echoes += echo + "\n";
    }
    SPANREL_FUZZ_CHECK(body.starts_with(echoes));
    const std::string_view after = body.substr(echoes.size());
    switch (model.outcome) {
    case OptionOutcome::usage:
        SPANREL_FUZZ_CHECK(after == usage);
        break;
    case OptionOutcome::refused:
        SPANREL_FUZZ_CHECK(exit_code == k_exit_invalid_input &&
                           after == std::string(model.refused->refused_before) +
                                        format_general(model.value, k_console_digits) +
                                        std::string(model.refused->refused_after));
        break;
    case OptionOutcome::files:
        check_file_outcome(body, exit_code, args);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fixture fixture;
    if (size < 4) {
        return -1;
    }
    std::vector<std::string> args;
    std::size_t names_given = 0;
    if (!command_line_of(data, size, fixture, args, names_given)) {
        return -1;
    }
    OptionModel model;
    if (args.size() >= 4) {
        model = model_options(args);
        if (only_slow(model, fixture)) {
            return -1;
        }
    }

    const bool own_surface = names_given == 3 && args.back() == fixture.surface();
    if ((data[0] & 0x80) != 0) {
        // Whatever earlier inputs left: a run on a surface that does not exist yet.
        std::error_code error;
        fs::remove(fixture.surface(), error);
    }
    const FileState surface_before = own_surface ? file_state(args.back()) : FileState{};

    std::istringstream input;
    std::ostringstream console;
    const int exit_code = run(args, input, console);
    if (own_surface) {
        check_own_surface(surface_before, file_state(args.back()), exit_code);
    }
    check_transcript(console.str(), exit_code, args, model);
    fixture.check_files();
    return 0;
}
