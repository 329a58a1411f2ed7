// The command line of spanrel-curves (curves/curves_options.cpp): a table of
// odd command lines with what is read from each or why it is refused, and
// the option table against the usage and help texts made from it.
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curves/curves_options.h"
#include "text/general_notation.h"

namespace spanrel {
namespace {

/// What `command` holds beyond the defaults, one "field=value" a word, in
/// a fixed order.
std::string described(const CurvesCommand& command) {
    std::vector<std::string> words;
    const auto text = [&](const char* field, const std::string& value, bool given) {
        if (given) {
            words.push_back(std::string(field) + "=" + value);
        }
    };
    const auto list = [](const std::vector<std::string>& values) {
        std::string out = "[";
        for (const std::string& value : values) {
            out += (out.size() > 1 ? " " : "") + value;
        }
        return out + "]";
    };
    text("file", command.file, !command.file.empty());
    text("words", list(command.chain_words), !command.chain_words.empty());
    text("library", command.library, command.library_given);
    text("output", command.output, !command.output.empty());
    text("part", list(command.surfaces), command.part);
    text("corner", format_general(command.corner, 17), command.corner_given);
    text("align", command.align_to, command.align_given);
    text("title", command.header.title, !command.header.title.empty());
    text("name", command.header.name, !command.header.name.empty());
    text("author", command.header.author, !command.header.author.empty());
    text("org", command.header.ldraw_org, !command.header.ldraw_org.empty());
    text("license", command.header.license, !command.header.license.empty());
    for (const CurvesOptionRow& row : k_curves_options) {
        if (!row.takes_value() && command.*row.flag) {
            words.push_back("--" + std::string(row.name));
        }
    }
    std::string out;
    for (const std::string& word : words) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

struct CommandCase {
    const char* name;
    std::vector<std::string> args; ///< after the program's name
    const char* problem;           ///< "" for a sound command line
    const char* read;              ///< described() of the command read, when sound
};

const CommandCase k_command_cases[] = {
    // Values: after '=' (which may itself hold '='), or the next argument
    // whatever it holds; the last given wins, --part collects.
    {"list", {"two.dat"}, "", "file=two.dat"},
    {"options_after_the_words",
     {"two.dat", "-o", "a.dat", "1"},
     "",
     "file=two.dat words=[1] output=a.dat"},
    {"output_twice_the_last_wins",
     {"-o", "a.dat", "--output", "b.dat", "two.dat", "1"},
     "",
     "file=two.dat words=[1] output=b.dat"},
    {"output_after_equals",
     {"--output=o=1.dat", "two.dat", "2"},
     "",
     "file=two.dat words=[2] output=o=1.dat"},
    {"value_with_equals",
     {"--part", "s.dat", "--title=A=B x", "two.dat", "1"},
     "",
     "file=two.dat words=[1] part=[s.dat] title=A=B x"},
    {"value_that_looks_like_an_option",
     {"--part", "s.dat", "--author", "--flip", "two.dat", "1"},
     "",
     "file=two.dat words=[1] part=[s.dat] author=--flip"},
    {"part_twice_collects",
     {"--part=a.dat", "--part", "b.dat", "two.dat", "2", "1"},
     "",
     "file=two.dat words=[2 1] part=[a.dat b.dat]"},
    {"empty_library_replaces_the_environment",
     {"--library=", "two.dat"},
     "",
     "file=two.dat library="},
    {"corner_read", {"--corner", "1e1", "d.dat"}, "", "file=d.dat corner=10"},
    {"corner_bounds", {"--corner=0", "--corner=180", "d.dat"}, "", "file=d.dat corner=180"},
    {"align_to", {"--align-to", "1", "loops.dat", "2"}, "", "file=loops.dat words=[2] align=1"},
    // FILE "-" and the end of the options.
    {"dash_is_standard_input", {"-", "2"}, "", "file=- words=[2]"},
    {"after_double_dash_no_options", {"--", "--json", "1"}, "", "file=--json words=[1]"},
    {"double_dash_twice", {"--", "--", "1"}, "", "file=-- words=[1]"},
    {"check_with_json", {"--check", "--json", "a.dat", "-"}, "", "words=[a.dat -] --json --check"},
    {"help_short", {"-h"}, "", "--help"},
    {"help_skips_the_other_checks", {"--help", "--flip", "two.dat", "1", "1"}, "", "--flip --help"},
    {"version", {"--version"}, "", "--version"},
    // Options that cannot be read.
    {"value_option_last", {"two.dat", "--corner"}, "option --corner needs a value", ""},
    {"short_value_option_last", {"two.dat", "1", "-o"}, "option -o needs a value", ""},
    {"unknown_long", {"--colour", "4", "two.dat"}, "unknown option --colour", ""},
    {"unknown_with_value", {"--colour=4", "two.dat"}, "unknown option --colour=4", ""},
    {"unknown_short", {"-x", "two.dat"}, "unknown option -x", ""},
    {"short_form_takes_no_equals", {"-o=a.dat", "two.dat", "1"}, "unknown option -o=a.dat", ""},
    {"short_form_joined", {"-oa.dat", "two.dat", "1"}, "unknown option -oa.dat", ""},
    {"three_dashes", {"---json", "two.dat"}, "unknown option ---json", ""},
    {"prefix_of_an_option", {"--lib", "lib", "two.dat"}, "unknown option --lib", ""},
    {"switch_with_a_value",
     {"--flip=no", "--part", "s.dat", "two.dat", "1"},
     "option --flip takes no value",
     ""},
    {"help_with_a_value", {"--help=all"}, "option --help takes no value", ""},
    {"unknown_before_help", {"--colour", "--help"}, "unknown option --colour", ""},
    // Values refused, and options that do not go together.
    {"no_file", {}, "no FILE given", ""},
    {"no_file_after_options", {"--json", "--corner", "10"}, "no FILE given", ""},
    {"corner_not_a_number",
     {"--corner=abc", "d.dat"},
     "--corner needs an angle in degrees from 0 to 180, not abc",
     ""},
    {"corner_empty",
     {"--corner=", "d.dat"},
     "--corner needs an angle in degrees from 0 to 180, not ",
     ""},
    {"corner_trailing_text",
     {"--corner", "10deg", "d.dat"},
     "--corner needs an angle in degrees from 0 to 180, not 10deg",
     ""},
    {"corner_beyond",
     {"--corner", "180.5", "d.dat"},
     "--corner needs an angle in degrees from 0 to 180, not 180.5",
     ""},
    {"corner_not_a_number_value",
     {"--corner", "nan", "d.dat"},
     "--corner needs an angle in degrees from 0 to 180, not nan",
     ""},
    {"align_to_empty", {"--align-to=", "loops.dat", "2"}, "not a selection: ", ""},
    {"align_to_with_the_list",
     {"--align-to", "1", "loops.dat"},
     "--align-to goes with writing a line file",
     ""},
    {"output_with_the_list",
     {"-o", "a.dat", "two.dat"},
     "-o goes with chain numbers; the list of chains goes to standard output",
     ""},
    {"json_with_chains",
     {"--json", "two.dat", "1"},
     "--json lists the chains; it takes no chain numbers",
     ""},
    {"pairs_with_chains",
     {"--pairs", "two.dat", "1"},
     "--pairs goes with the list; it takes no selections",
     ""},
    {"header_without_part",
     {"--title", "T", "two.dat", "1"},
     "--flip, --whole and the header options go with --part",
     ""},
    {"part_without_chains",
     {"--part", "s.dat", "two.dat"},
     "--part needs the numbers of the chains whose edges the part holds",
     ""},
    {"part_chain_not_a_number",
     {"--part", "s.dat", "two.dat", "1.1"},
     "not a chain number: 1.1",
     ""},
    {"part_chain_twice",
     {"--part", "s.dat", "two.dat", "2", "1", "2"},
     "chain 2 is given twice",
     ""},
    {"control_character",
     {"--part", "s.dat", "--license", "a\tb", "two.dat", "1"},
     "the value of --license holds a control character",
     ""},
    {"option_after_double_dash_is_a_word", {"--", "two.dat", "-o"}, "not a chain number: -o", ""},
    {"chain_with_leading_zero", {"two.dat", "01"}, "not a chain number: 01", ""},
    {"selection_twice", {"two.dat", "1.1", "1.1"}, "1.1 is given twice", ""},
    {"check_with_library",
     {"--check", "--library", "lib", "a.dat"},
     "--check takes the files to check and no other option than --json",
     ""},
};

class CurvesCommandTable : public testing::TestWithParam<CommandCase> {};

TEST_P(CurvesCommandTable, ReadsOrRefuses) {
    const CommandCase& c = GetParam();
    std::vector<std::string> args = {"spanrel-curves"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CurvesCommand command;
    EXPECT_EQ(read_curves_command(args, command), c.problem);
    if (std::string(c.problem).empty()) {
        EXPECT_EQ(described(command), c.read);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesCommandTable, testing::ValuesIn(k_command_cases),
                         [](const testing::TestParamInfo<CommandCase>& test) {
                             return std::string(test.param.name);
                         });

/// Every option word ("--name", "-o") that `text` names.
std::set<std::string> option_words(const std::string& text) {
    std::set<std::string> words;
    const std::regex word("(^|[^-A-Za-z0-9])(--?[a-z][-a-z]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
         it != std::sregex_iterator(); ++it) {
        words.insert((*it)[2]);
    }
    return words;
}

// The usage and help texts name just the options of the table: an option
// renamed in the table and not in the texts (or the other way) is caught.
TEST(CurvesOptionTable, TextsNameTheTableOptions) {
    std::set<std::string> table;
    for (const CurvesOptionRow& row : k_curves_options) {
        table.insert("--" + std::string(row.name));
        if (row.letter != '\0') {
            table.insert(std::string("-") + row.letter);
        }
    }
    std::set<std::string> named = option_words(curves_help());
    // The -part.dat of FILE-part.dat is a name's ending, no option.
    named.erase("-part");
    table.erase("-h"); // the short form of --help, which the texts leave out
    EXPECT_EQ(named, table);
}

// The manual page names the long form of every option of the table and of
// no other: a renamed option is caught in the manual too.
TEST(CurvesOptionTable, ManualNamesTheTableOptions) {
    std::ifstream manual(std::string(SPANREL_SOURCE_DIR) + "/packaging/spanrel-curves.1",
                         std::ios::binary);
    if (!manual) {
        GTEST_SKIP() << "the manual page is not where the build was configured";
    }
    // The page's text without its comment lines; roff writes each '-' of an
    // option as a backslash and a '-'.
    std::string text;
    for (std::string line; std::getline(manual, line);) {
        text += line.starts_with(R"(.\")") ? std::string() : line + "\n";
    }
    const std::string page = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::set<std::string> named;
    const std::regex word("--[a-z]+(-[a-z]+)*");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), word);
         it != std::sregex_iterator(); ++it) {
        named.insert(it->str());
    }
    std::set<std::string> table;
    for (const CurvesOptionRow& row : k_curves_options) {
        table.insert("--" + std::string(row.name));
    }
    EXPECT_EQ(named, table);
}

// The default corner the help and the manual page give is the one the
// command reads when --corner is not given.
TEST(CurvesOptionTable, TextsGiveTheDefaultCorner) {
    const std::string corner = format_general(k_default_corner, 6);
    EXPECT_NE(curves_help().find("(default " + corner + ")"), std::string::npos);
    std::ifstream manual(std::string(SPANREL_SOURCE_DIR) + "/packaging/spanrel-curves.1",
                         std::ios::binary);
    if (!manual) {
        GTEST_SKIP() << "the manual page is not where the build was configured";
    }
    const std::string page((std::istreambuf_iterator<char>(manual)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(page.find("(default " + corner + ")."), std::string::npos);
    EXPECT_NE(page.find("(" + corner + " degrees unless given"), std::string::npos);
}

TEST(CurvesOptionTable, RowsAreWellFormed) {
    std::set<std::string> names;
    std::set<char> letters;
    for (const CurvesOptionRow& row : k_curves_options) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(names.insert(std::string(row.name)).second);
        EXPECT_TRUE(row.letter == '\0' || letters.insert(row.letter).second);
        // Exactly one of the two fields, and a value's name with a value.
        EXPECT_NE(row.flag == nullptr, row.field == nullptr);
        EXPECT_EQ(row.takes_value(), !row.value_name.empty());
        EXPECT_FALSE(row.help.ends_with('\n'));
    }
    // A group of rows named together ends in a row that says what they do.
    EXPECT_FALSE(k_curves_options.back().listed_with_next);
}

// Each listed row's names start the line, explanations start in one column.
TEST(CurvesOptionTable, ListLayout) {
    const std::string list = curves_option_list();
    EXPECT_TRUE(list.starts_with("  --library DIR    the LDraw library folder\n"
                                 "  -o, --output OUT write the line file or part to OUT"));
    EXPECT_NE(list.find("\n  --title, --name, --author, --ldraw-org, --license\n"
                        "                   with --part: the header's fields"),
              std::string::npos);
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = list.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = list.substr(start, end - start);
        EXPECT_LE(line.size(), 80U) << line;
        EXPECT_TRUE(line.starts_with("  -") ||
                    (line.size() > k_curves_help_column &&
                     line.find_first_not_of(' ') == k_curves_help_column))
            << line;
        start = end + 1;
    }
}

} // namespace
} // namespace spanrel
