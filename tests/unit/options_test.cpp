// The option reading of driver/options.cpp: the options read from a command
// line, the console lines shown and the exit code, for a table of command
// lines with the odd ones a shell lets through; and the usage text made from
// the table.
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/options.h"
#include "driver/run.h"
#include "test_support.h"

namespace spanrel {
namespace {

// One command line and all that its reading must leave behind. A status of -1 goes with command
// lines that are accepted; otherwise it is the exit code the refusal gives. The option fields are
// checked for refused lines too, so they fix how far the reading got before it stopped.
struct ReadingCase {
    const char* name;
    std::vector<std::string> args; ///< after the tool's name
    int status;
    int reverse;
    int sequential;
    double bias;
    double split_length;
    const char* console; ///< the echoes, then a refusal ("usage" for the usage text)
};

// Taken from a fresh RunOptions, not written out, so the rows that expect it say that the split
// length was left untouched, whatever the default is.
const double k_default_length = RunOptions{}.split_length;

// The reading goes from left to right and stops at the first refusal, keeping what it has stored
// so far. In "unknown_letter", -r is read, -x refuses and -s is not reached, so reverse is 1 and
// sequential 0. A number out of range is stored but not echoed: 100.5 stays in bias, and the
// refusal takes the place of the echo. A value needs only to begin with a number, so "12.dat"
// gives 12, while "x" keeps the earlier value and echoes that again.
const ReadingCase k_reading_cases[] = {
    {"none", {"a", "b", "c"}, -1, 0, 0, 0.0, k_default_length, ""},
    {"switches", {"-r", "-s", "a", "b", "c"}, -1, 1, 1, 0.0, k_default_length, ""},
    {"second_character_selects",
     {"-rx", "-sequential", "a", "b", "c"},
     -1,
     1,
     1,
     0.0,
     k_default_length,
     ""},
    {"values_echoed_in_order",
     {"-l", "2.5", "-b", "-40", "a", "b", "c"},
     -1,
     0,
     0,
     -40.0,
     2.5,
     "l = 2.5\nBias = -40\n"},
    {"last_occurrence_wins",
     {"-b", "5", "-b", "12.dat", "a", "b", "c"},
     -1,
     0,
     0,
     12.0,
     k_default_length,
     "Bias = 5\nBias = 12\n"},
    {"value_not_a_number_keeps_previous",
     {"-l", "3", "-l", "x", "a", "b", "c"},
     -1,
     0,
     0,
     0.0,
     3.0,
     "l = 3\nl = 3\n"},
    {"value_after_white_space", {"-l", " \t7e1", "a", "b", "c"}, -1, 0, 0, 0.0, 70.0, "l = 70\n"},
    {"value_is_the_next_argument_even_a_switch",
     {"-b", "-r", "a", "b", "c"},
     -1,
     0,
     0,
     0.0,
     k_default_length,
     "Bias = 0\n"},
    {"value_option_before_the_files_takes_the_first",
     {"-s", "-b", "a", "b", "c"},
     -1,
     0,
     1,
     0.0,
     k_default_length,
     "Bias = 0\n"},
    {"value_option_last_is_a_slot_without_dash",
     {"-r", "a", "b", "c", "-b"},
     k_exit_syntax,
     1,
     0,
     0.0,
     k_default_length,
     "usage"},
    {"letter_stuck_to_value_is_ignored",
     {"-b5", "-40", "a", "b", "c"},
     -1,
     0,
     0,
     -40.0,
     k_default_length,
     "Bias = -40\n"},
    {"unknown_letter",
     {"-r", "-x", "-s", "a", "b", "c"},
     k_exit_syntax,
     1,
     0,
     0.0,
     k_default_length,
     "usage"},
    {"upper_case", {"-B", "5", "a", "b", "c"}, k_exit_syntax, 0, 0, 0.0, k_default_length, "usage"},
    {"lone_dash", {"-", "a", "b", "c"}, k_exit_syntax, 0, 0, 0.0, k_default_length, "usage"},
    {"echo_before_usage",
     {"-l", "5", "-q", "a", "b", "c"},
     k_exit_syntax,
     0,
     0,
     0.0,
     5.0,
     "l = 5\nusage"},
    {"length_zero_refused",
     {"-l", "0", "a", "b", "c"},
     k_exit_invalid_input,
     0,
     0,
     0.0,
     0.0,
     "Length (-l 0) must be > 0\n"},
    {"bias_above_range_refused",
     {"-b", "100.5", "-x", "a", "b", "c"},
     k_exit_invalid_input,
     0,
     0,
     100.5,
     k_default_length,
     "Bias (-b 100.5) must be in [-100..100] range\n"},
    {"bias_bounds_accepted",
     {"-b", "-100", "-b", "100", "a", "b", "c"},
     -1,
     0,
     0,
     100.0,
     k_default_length,
     "Bias = -100\nBias = 100\n"},
    {"too_few_arguments", {"a", "b"}, k_exit_syntax, 0, 0, 0.0, k_default_length, "usage"},
};

/// A case shows by its name in a failure.
void PrintTo(const ReadingCase& c, std::ostream* out) {
    *out << c.name;
}

// Holds no state: it only ties the case type to the suite, so that each row runs as a test of its
// own.
class OptionReadingTable : public testing::TestWithParam<ReadingCase> {};

TEST_P(OptionReadingTable, ReadsShowsAndEnds) {
    const ReadingCase& c = GetParam();
    // The tool's name takes index 0, as in a real command line, so the first option is at index 1.
    std::vector<std::string> args{"spanrel"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Fresh for each case: the fields that a row does not set are expected to hold their defaults.
    RunOptions options;
    std::ostringstream console;
    EXPECT_EQ(read_options(args, options, console), c.status);
    EXPECT_EQ(options.reverse_second, c.reverse);
    EXPECT_EQ(options.sequential_sweep, c.sequential);
    EXPECT_EQ(options.bias, c.bias);
    EXPECT_EQ(options.split_length, c.split_length);
    std::string expected = c.console;
    // Only a closing "usage" stands for the long text. With "l = 5\nusage" the last 5 characters
    // are replaced and the echo before them stays, which also checks that the echo comes first.
    if (expected.ends_with("usage")) {
        expected.replace(expected.size() - 5, 5, usage_text());
    }
    EXPECT_EQ(console.str(), expected);
    // The reading the page is given is the same reading.
    const OptionReading reading = read_option_slots(args, RunOptions{});
    // This reading starts from defaults of its own instead of the options filled above, so
    // agreement here cannot come from values left by the first call.
    EXPECT_EQ(reading.status, c.status);
    EXPECT_EQ(reading.options.bias, c.bias);
    EXPECT_EQ(reading.options.split_length, c.split_length);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionReadingTable, testing::ValuesIn(k_reading_cases),
                         test::case_name<ReadingCase>);

TEST(Options, SlotsSayWhereEachValueCameFrom) {
    // The two -l are at indices 1 and 3 with their values at 2 and 4, and -rq is at 5. A slot
    // records the index of the option, not of its value, hence 1, 3 and 5 below.
    const std::vector<std::string> args{"spanrel", "-l", "3", "-l", "x", "-rq", "a", "b", "c"};
    const OptionReading reading = read_option_slots(args, RunOptions{});
    // An assertion that ends the test, because the lines below index into the slots.
    ASSERT_EQ(reading.slots.size(), 3U);
    EXPECT_EQ(reading.slots[0].at, 1U);
    EXPECT_TRUE(reading.slots[0].number);
    EXPECT_EQ(reading.slots[1].at, 3U);
    EXPECT_FALSE(reading.slots[1].number);
    // "x" is no number, so the slot is marked as such and shows the value still in force, the 3
    // read by the first -l.
    EXPECT_EQ(reading.slots[1].value, 3.0);
    EXPECT_EQ(reading.slots[2].at, 5U);
    EXPECT_EQ(reading.slots[2].row, option_row('r'));
    EXPECT_EQ(reading.status, -1);
}

TEST(Options, UsageTextListsEveryOption) {
    // The synopsis runs -r, -s, -b, -l and the list below it -s, -r, -l, -b; the literal fixes
    // both orders along with the wording.
    EXPECT_EQ(usage_text(),
              "Usage: spanrel [-r] [-s] [-b <bias>] [-l <length>] LdrawLine1 LdrawLine2 "
              "LdrawSurfaceOut\n"
              "Options\n"
              "  -s: Use sequential sweep (old method)\n"
              "  -r: Reverse order of second file\n"
              "  -l: Split segment lines longer than <length>\n"
              "  -b: Bias triangle spreading towards one end\n"
              "      or the other according to <bias [-100..100]>\n");
    for (const OptionRow& row : k_options) {
        // option_row gives an index into k_options, compared here with the row's distance from the
        // start of the table. Two rows sharing a letter would fail, since one lookup cannot give
        // both indices.
        EXPECT_EQ(option_row(row.letter), &row - k_options.data());
        // Together the two checks demand exactly one target for each row: a value option has value
        // set and flag null, a switch the reverse.
        EXPECT_EQ(row.takes_value, row.value != nullptr);
        EXPECT_EQ(row.takes_value, row.flag == nullptr);
    }
}

} // namespace
} // namespace spanrel
