// The names of platform/utf16_names.cpp: UTF-16 to UTF-8 and back, every
// unit and pair, malformed UTF-8, and the wide command line.
#include "platform/utf16_names.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace spanrel {
namespace {

struct NameCase {
    const char* label;
    std::u16string utf16;
    std::string utf8;
};

// Every name that Windows can hold must come back unchanged, so a lone
// surrogate keeps its own three-byte form rather than becoming U+FFFD.
const NameCase k_name_cases[] = {
    {"ascii", u"l1.dat", "l1.dat"},
    {"two byte", u"\u00e9t\u00e9.dat", "\xc3\xa9t\xc3\xa9.dat"},
    {"three byte", u"\u66f2\u7ebf.dat", "\xe6\x9b\xb2\xe7\xba\xbf.dat"},
    {"surrogate pair", u"\U0001F9F1.dat", "\xf0\x9f\xa7\xb1.dat"},
    {"last code point", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
    {"lone high surrogate", std::u16string(1, char16_t(0xD83E)) + u"x", "\xed\xa0\xbex"},
    {"lone low surrogate", u"x" + std::u16string(1, char16_t(0xDDF1)), "x\xed\xb7\xb1"},
    {"low before high", {char16_t(0xDC00), char16_t(0xD800)}, "\xed\xb0\x80\xed\xa0\x80"},
    {"empty", u"", ""},
};

TEST(FileNames, Utf8FromUtf16AndBack) {
    for (const NameCase& c : k_name_cases) {
        EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.label;
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.label;
    }
}

TEST(FileNames, EveryUnitAndPairSurvivesTheRoundTrip) {
    std::u16string units;
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
        units += static_cast<char16_t>(unit);
    }
    ASSERT_EQ(utf16_from_utf8(utf8_from_utf16(units)), units);
    // Pairs of every high surrogate with a spread of low ones, then reversed.
    std::u16string pairs;
    for (char16_t high = 0xD800; high <= 0xDBFF; ++high) {
        pairs += high;
        pairs += static_cast<char16_t>(0xDC00 + (high * 7) % 0x400);
    }
    EXPECT_EQ(utf16_from_utf8(utf8_from_utf16(pairs)), pairs);
    const std::u16string reversed(pairs.rbegin(), pairs.rend());
    EXPECT_EQ(utf16_from_utf8(utf8_from_utf16(reversed)), reversed);
}

TEST(FileNames, MalformedUtf8GivesReplacementCharacters) {
    struct Malformed {
        const char* label;
        std::string utf8;
        std::u16string utf16;
    };
    const Malformed cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"overlong three byte", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        {"cut at the end", "a\xe6\x9b", u"a\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead without continuation", "\xe6z", u"\uFFFDz"},
    };
    for (const Malformed& c : cases) {
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.label;
    }
}

TEST(FileNames, WideArgumentsBecomeUtf8) {
    const wchar_t* const arguments[] = {L"spanrel.exe", L"\u66f2\u7ebf.dat", L"-r"};
    const std::vector<std::string> expected = {"spanrel.exe", "\xe6\x9b\xb2\xe7\xba\xbf.dat", "-r"};
    EXPECT_EQ(arguments_from_utf16(3, arguments), expected);
}

} // namespace
} // namespace spanrel
