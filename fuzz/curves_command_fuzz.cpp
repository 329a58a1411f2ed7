// Runs the whole spanrel-curves command, with its real limits, on a fuzzed
// part file in a small tree of files on disk, made once in a fresh temporary
// folder: the part's own folder (names in other cases, a name holding a
// backslash, a sub-folder, a symbolic link into the library, a loop of links,
// a folder named like a file) and a library (p/, p/48/, p/8/, parts/s/,
// models/, an Unofficial/ tree, a fan of sub-files that places a thousand
// circles and a chain of sub-files nested past the limit). So the lookup,
// the reading and the limits are fuzzed as a run meets them. Checks that
// every run ends with an exit code the command knows, a message exactly when
// it fails, standard output only on success, every message line in the
// command's form, and that no file of the tree is changed and nothing is
// left behind.
//
// Input: byte 0 picks the form of the command (bit 0: --library, bit 1:
// --json, bit 2: write chains 1 and 2, bit 3: --part with a surface file,
// bit 4: chains given as @1 and 1.1, but for a part); the rest up to a line "=== " is the
// part file, and what follows that line is the file extra.dat beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "curves/curves_command.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace spanrel;
namespace fs = std::filesystem;

constexpr std::string_view k_extra_mark = "\n=== \n";
constexpr const char* k_identity = " 0 0 0 1 0 0 0 1 0 0 0 1 ";

std::string read_all(const fs::path& path) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The tree of files, made once per process under the system's temporary
/// folder (TMPDIR) and removed at its end.
class Tree {
public:
    Tree() {
        std::random_device random;
        std::error_code error;
        for (;;) {
            top_ = fs::temp_directory_path() / ("spanrel-curves-fuzz-" + std::to_string(random()));
            if (fs::create_directory(top_, error)) {
                break;
            }
            SPANREL_FUZZ_CHECK(!error);
        }
        const std::string ref = std::string("1 16") + k_identity;
        add("part/Helper.DAT", "0 helper\n2 24 0 0 0 5 0 0\n" + ref + "s\\inner.dat\n");
        add("part/s/inner.dat", "2 4 0 0 0 0 5 0\n");
        add("part/a\\b.dat", "2 24 1 1 1 2 2 2\n");
        add("part/top.dat", "");
        add("part/extra.dat", "");
        add("part/surface.dat", "0 s\r\n3 16 0 0 0 1 0 0 1 1 0\r\n0\r\n");
        add("lib/p/4-4edge.dat", "0 the library's own\n2 24 1 0 0 0 0 1\n2 24 0 0 1 -1 0 0\n");
        add("lib/p/8/4-4edge.dat", "2 24 9 9 9 8 8 8\n"); // beside stud6: never meant
        add("lib/P/8/stud6.dat", ref + "4-4edge.dat\n" + ref + "8\\4-4edge.dat\n");
        add("lib/p/48/1-4edge.dat", "2 24 0 0 0 1 0 0\n");
        add("lib/PARTS/s/Sub.dat", ref + "../p/4-4edge.dat\n" + ref + "4-4EDGE.DAT\n");
        add("lib/models/m.dat", ref + "s/sub.dat\n" + ref + "Helper.dat\n");
        add("lib/Unofficial/parts/u.dat", ref + "48/1-4edge.dat\n");
        // fan.dat places fan1.dat ten times, fan1.dat fan2.dat, and fan2.dat
        // ten 4-4edge.dat: 1,000 circles, 2,000 edges, so that an input of
        // many references to it stays fast under the sanitizers.
        for (int level = 0; level < 3; ++level) {
            std::string text;
            const std::string below = level == 2 ? std::string("4-4edge.dat")
                                                 : "fan" + std::to_string(level + 1) + ".dat";
            for (int k = 0; k < 10; ++k) {
                text += "1 16 " + std::to_string(k) + " 0 0 1 0 0 0 1 0 0 0 1 " + below + "\n";
            }
            add(level == 0 ? std::string("lib/parts/fan.dat")
                           : "lib/parts/fan" + std::to_string(level) + ".dat",
                text);
        }
        // d0.dat to d70.dat, each placing the next: past the limit of 64
        // sub-files within sub-files.
        for (int level = 0; level <= 70; ++level) {
            add("lib/parts/d" + std::to_string(level) + ".dat",
                level == 70 ? std::string("2 24 0 0 0 1 0 0\n")
                            : ref + "d" + std::to_string(level + 1) + ".dat\n");
        }
        fs::create_directories(top_ / "part" / "dir.dat", error);
        fs::create_symlink("../lib/p/48/1-4edge.dat", top_ / "part" / "Link.dat", error);
        fs::create_symlink("loop.dat", top_ / "part" / "loop.dat", error);
        for (const auto& entry : fs::recursive_directory_iterator(top_)) {
            entries_.push_back(entry.path().string());
        }
    }
    ~Tree() {
        std::error_code error;
        fs::remove_all(top_, error);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::string path(const char* name) const {
        return (top_ / name).string();
    }

    /// Checks that every file still holds what it was made with, and that
    /// a run made nothing: no file, no temporary file.
    void check() const {
        for (const auto& [name, text] : files_) {
            SPANREL_FUZZ_CHECK(read_all(top_ / name) == text);
        }
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(top_)) {
            (void)entry;
            ++count;
        }
        SPANREL_FUZZ_CHECK(count == entries_.size());
    }

    void write(const char* name, std::string_view text) {
        std::ofstream file(top_ / name, std::ios::out | std::ios::trunc | std::ios::binary);
        file << text;
        SPANREL_FUZZ_CHECK(file.good());
        files_[name] = std::string(text);
    }

private:
    void add(const std::string& name, const std::string& text) {
        std::error_code error;
        fs::create_directories((top_ / name).parent_path(), error);
        std::ofstream file(top_ / name, std::ios::out | std::ios::binary);
        file << text;
        SPANREL_FUZZ_CHECK(file.good());
        files_[name] = text;
    }

    fs::path top_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> entries_;
};

/// Whether every line of `text` is one of the command's messages: begun
/// with its name, a continuation line indented by two spaces, or, where
/// `checked` (a part, which is checked once written), a finding of the check
/// ("NAME:LINE: error: ..." or "... warning: ...").
bool messages_only(std::string_view text, bool checked) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view line = text.substr(0, end);
        const bool finding = checked && (line.find(": error: ") != std::string_view::npos ||
                                         line.find(": warning: ") != std::string_view::npos);
        if (!line.starts_with("spanrel-curves: ") && !line.starts_with("  ") && !finding) {
            return false;
        }
        text.remove_prefix(end + 1);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Tree tree;
    if (size == 0) {
        return 0;
    }
    const unsigned form = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t mark = bytes.find(k_extra_mark);
    tree.write("part/top.dat", bytes.substr(0, mark));
    tree.write("part/extra.dat", mark == std::string_view::npos
                                     ? std::string_view()
                                     : bytes.substr(mark + k_extra_mark.size()));

    std::vector<std::string> args = {"spanrel-curves"};
    if ((form & 1) != 0) {
        args.insert(args.end(), {"--library", tree.path("lib")});
    }
    const bool json = (form & 2) != 0 && (form & 12) == 0;
    const bool part = (form & 8) != 0;
    const bool chains = part || (form & 4) != 0;
    if (json) {
        args.emplace_back("--json");
    }
    if (part) {
        args.insert(args.end(), {"--part", tree.path("part/surface.dat"), "--author", "F"});
    }
    args.push_back(tree.path("part/top.dat"));
    if (chains) {
        if ((form & 16) != 0 && !part) {
            args.insert(args.end(), {"@1", "1.1"});
        } else {
            args.insert(args.end(), {"1", "2"});
        }
    }

    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int exit_code = run_curves(args, std::string(), in, out, err);
    const std::string out_text = out.str();
    const std::string err_text = err.str();
    SPANREL_FUZZ_CHECK(exit_code == k_curves_success || exit_code == k_curves_file ||
                       exit_code == k_curves_content);
    SPANREL_FUZZ_CHECK(messages_only(err_text, part));
    if (exit_code == k_curves_success) {
        SPANREL_FUZZ_CHECK(!out_text.empty());
    } else {
        // A part is written before its check, which can still fail the run.
        SPANREL_FUZZ_CHECK(out_text.empty() || part);
        SPANREL_FUZZ_CHECK(!err_text.empty());
    }
    if (exit_code == k_curves_success && chains && !part) {
        // A line file: its comment, then edge lines alone.
        SPANREL_FUZZ_CHECK(out_text.starts_with("0 "));
        for (std::size_t at = out_text.find('\n'); at + 1 < out_text.size();
             at = out_text.find('\n', at + 1)) {
            SPANREL_FUZZ_CHECK(out_text.compare(at + 1, 2, "2 ") == 0);
        }
    }
    tree.check();
    return 0;
}
