// Replays fuzz inputs without libFuzzer: every file named on the command
// line, and every file of every folder named there, goes through the
// target's LLVMFuzzerTestOneInput once, in name order. A broken invariant
// aborts with the check's message after the file's name. Fails when it finds
// no input at all, so that a missing corpus folder is noticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool read_bytes(const std::filesystem::path& path, std::vector<char>& bytes) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int k = 1; k < argc; ++k) {
        const std::filesystem::path named(argv[k]);
        if (std::filesystem::is_directory(named)) {
            for (const auto& entry : std::filesystem::directory_iterator(named)) {
                if (entry.is_regular_file()) {
                    inputs.push_back(entry.path());
                }
            }
        } else {
            inputs.push_back(named);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no fuzz inputs found\n");
        return 1;
    }

    std::vector<char> bytes;
    for (const std::filesystem::path& input : inputs) {
        if (!read_bytes(input, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n", input.filename().string().c_str());
        // A valid pointer even for an empty input, as libFuzzer passes.
        const char empty = 0;
        LLVMFuzzerTestOneInput(
            reinterpret_cast<const std::uint8_t*>(bytes.empty() ? &empty : bytes.data()),
            bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
