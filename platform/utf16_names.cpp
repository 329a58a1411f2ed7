/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, each direction pairing a
 * decoding step with an append helper. No conversion reports an error: malformed UTF-8 turns into
 * replacement characters, and lone surrogates pass through both ways. The path and command line
 * functions are built on these two conversions.
 */
#include "platform/utf16_names.h"

namespace spanrel {

namespace {

constexpr char32_t k_replacement = 0xFFFD;

// Expects a code of at most 0x10FFFF and does not check it. Surrogates take the three-byte branch
// like any other code there: U+20AC gives E2 82 AC.
void append_utf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void append_utf16(std::u16string& text, char32_t code) {
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
    } else {
        // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits, 0x3D, give D83D and the
        // lower ten, 0x200, give DE00.
        text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
}

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

/// Decodes the UTF-8 sequence at text[pos], advancing pos past it. A
/// surrogate's own three-byte form decodes to the surrogate; anything that is
/// not a shortest well-formed sequence gives U+FFFD for its first byte.
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(pos);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        // Stray continuation bytes land here, as do 0xC0 and 0xC1, which could only spell ASCII in
        // two bytes, and leads from 0xF5 up, which would exceed 0x10FFFF.
        ++pos;
        return k_replacement;
    }
    // Must come before the loop, which reads the following bytes without a bounds check.
    if (pos + length > text.size()) {
        ++pos;
        return k_replacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is skipped, so the bytes after it are decoded afresh: E2 41 42 gives
            // U+FFFD, then "AB".
            ++pos;
            return k_replacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects over-long forms, such as E0 80 80 for 0, and values past the Unicode range, such as
    // F4 90 80 80 for 0x110000. Surrogates are let through on purpose, since the round trip needs
    // them.
    if (code < least || code > 0x10FFFF) {
        ++pos;
        return k_replacement;
    }
    pos += length;
    return code;
}

} // namespace

std::string utf8_from_utf16(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            append_utf8(result, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            append_utf8(result, unit);
        }
    }
    return result;
}

std::u16string utf16_from_utf8(std::string_view text) {
    std::u16string result;
    // Enough for the whole result: four bytes make two units, and every shorter step makes one.
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        append_utf16(result, decode_utf8(text, pos));
    }
    return result;
}

std::filesystem::path path_from_name(const std::string& name) {
#ifdef _WIN32
    const std::u16string wide = utf16_from_utf8(name);
    // A wide string reaches the path as it is, while a narrow one would be read in the system's
    // code page.
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
#else
    return std::filesystem::path(name);
#endif
}

// `count` must not be negative, and each argument must end in a null unit.
std::vector<std::string> arguments_from_utf16(int count, const wchar_t* const* arguments) {
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::u16string wide;
        for (const wchar_t* unit = arguments[i]; *unit != L'\0'; ++unit) {
            wide += static_cast<char16_t>(*unit);
        }
        result.push_back(utf8_from_utf16(wide));
    }
    return result;
}

} // namespace spanrel
