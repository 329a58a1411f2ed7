// Times the number notation of the surface file and console and the decimal
// scanner on numbers as a model holds them: coordinates of sub-segments of a
// few hundred units, and the short decimal texts of LDraw line files.
//
//   number_text_bench [count] [format7|format12|scan|scan17|none|none17]
//
// "scan" reads the short texts of LDraw files, "scan17" the 17 significant
// digits that generators writing with %.17g leave.
//
// "none" makes the inputs only, so that an instruction count of a run with a
// task less one with "none" ("none17" for "scan17"), divided by the count, is
// the cost of a number.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/decimal_scan.h"
#include "text/general_notation.h"

namespace {

/// Coordinates the way the walk and the sweep make them: points along
/// segments of a helix of radius 40, split into unequal parts.
std::vector<double> model_coordinates(std::size_t count) {
    std::vector<double> values(count);
    std::uint64_t state = 88172645463325252u;
    for (std::size_t k = 0; k < count; ++k) {
        // xorshift64, the same sequence on every platform
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double t = static_cast<double>(state >> 11) * 0x1p-53;
        switch (k % 4) {
        case 0:
            values[k] = 40.0 * (t - 0.5) * 2.0;
            break;
        case 1:
            values[k] = -30.0 + 60.0 * t;
            break;
        case 2:
            values[k] = static_cast<double>(k % 400) * 0.0625 + t / 7.0;
            break;
        default:
            values[k] = static_cast<double>(k % 32) * 2.5;
            break; // whole and half units
        }
    }
    return values;
}

/// Decimal texts as LDraw files write them.
std::vector<std::string> model_texts(std::size_t count) {
    static const char* const shapes[] = {"12.3456", "-0.5",   "1e-5",     "-40",      "23.999998",
                                         "0",       "-7.125", "120.0001", "3.5e+002", "0.707107"};
    std::vector<std::string> texts(count);
    for (std::size_t k = 0; k < count; ++k) {
        texts[k] = shapes[k % (sizeof shapes / sizeof shapes[0])];
    }
    return texts;
}

/// The coordinates with 17 significant digits, as %.17g writes them.
std::vector<std::string> long_texts(const std::vector<double>& values) {
    std::vector<std::string> texts(values.size());
    char text[64];
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::snprintf(text, sizeof text, "%.17g", values[k]);
        texts[k] = text;
    }
    return texts;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::string task = argc > 2 ? argv[2] : "format7";
    const std::vector<double> values = model_coordinates(count);
    const std::vector<std::string> texts =
        task == "scan17" || task == "none17" ? long_texts(values) : model_texts(count);

    std::uint64_t check = 0; // keeps the work from being optimised away
    const auto start = std::chrono::steady_clock::now();
    if (task == "format7" || task == "format12") {
        const int digits = task == "format7" ? spanrel::k_file_digits : spanrel::k_console_digits;
        char text[spanrel::k_general_text_max];
        for (const double value : values) {
            const char* end = spanrel::append_general(text, value, digits);
            check += static_cast<std::uint64_t>(end - text) + static_cast<unsigned char>(text[0]);
        }
    } else if (task == "scan" || task == "scan17") {
        for (const std::string& text : texts) {
            const spanrel::DecimalScan scan = spanrel::scan_decimal(text);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &scan.value, sizeof bits);
            check += bits + scan.length;
        }
    } else if (task != "none" && task != "none17") {
        std::fprintf(stderr, "unknown task %s\n", task.c_str());
        return 1;
    }
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    std::printf("%s: %zu numbers, %.1f ns a number (check %llu)\n", task.c_str(), count,
                count > 0 ? seconds * 1e9 / static_cast<double>(count) : 0.0,
                static_cast<unsigned long long>(check));
    return 0;
}
