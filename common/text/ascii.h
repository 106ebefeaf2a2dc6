#pragma once

// ASCII-only character tests and case folding; the reader folds names this way and no other.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vexa::ascii {

constexpr char16_t toLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

constexpr bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

constexpr bool isLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

constexpr bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toLower(a[i]) != toLower(b[i])) {
            return false;
        }
    }
    return true;
}

// `text` with A-Z folded to a-z and every other byte as it is, whatever the locale.
inline std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return result;
}

// The position of the first `unit` at or after `pos`, or npos. Looks at four units at a time: text
// nodes are the longest runs a language file has.
inline std::size_t find(std::u16string_view text, char16_t unit, std::size_t pos) {
    constexpr std::uint64_t ONES = 0x0001000100010001ULL;
    constexpr std::uint64_t HIGHS = 0x8000800080008000ULL;
    const std::uint64_t pattern = ONES * unit;
    const char16_t* data = text.data();
    const std::size_t size = text.size();
    while (pos + 4 <= size) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, sizeof word);
        const std::uint64_t difference = word ^ pattern;
        if (((difference - ONES) & ~difference & HIGHS) != 0) {
            break;
        }
        pos += 4;
    }
    while (pos < size && data[pos] != unit) {
        ++pos;
    }
    return pos < size ? pos : std::u16string_view::npos;
}

} // namespace vexa::ascii
