// What every fuzz target shares: the check that stops the run on a broken
// invariant, and a stream buffer that collects text without reallocating.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <streambuf>
#include <string>
#include <string_view>

namespace spanrel::fuzz {

/// Ends the process when `condition` fails, naming the check, so that
/// libFuzzer keeps the input and the corpus replay names what broke.
inline void check(bool condition, const char* what, const char* file, int line) {
    if (!condition) {
        std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
        std::abort();
    }
}

#define SPANREL_FUZZ_CHECK(condition)                                                              \
    ::spanrel::fuzz::check(static_cast<bool>(condition), #condition, __FILE__, __LINE__)

/// An output stream buffer over a string that is cleared, not freed, between
/// inputs: after the first large input, formatting a surface allocates nothing.
class StringSink : public std::streambuf {
public:
    void clear() {
        text_.clear();
    }
    std::string_view text() const {
        return text_;
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize count) override {
        text_.append(s, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::string text_;
};

/// Splits `text` at every `separator`; the piece after the last one is kept
/// as well, even when empty.
template <typename Visit> void for_each_piece(std::string_view text, char separator, Visit visit) {
    for (;;) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) {
            visit(text);
            return;
        }
        visit(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
}

} // namespace spanrel::fuzz
