/*
 * Converts registry value data between text and stored bytes, and type numbers to and from names.
 * Strings go through decodeUtf8 into code points and out as little-endian 16-bit units in
 * textValue; valueText runs the reverse path and ends in appendUtf8. The parsers give nullopt for
 * input they can't take in full, not a partial result, while displayData falls back to hex digits
 * when the bytes don't fit their type. Nothing but the constant type table is shared, so the
 * functions can be called in any order.
 */
#include "tools/vexa-reg/value_text.h"

#include "platform/registry/registry.h"

#include <charconv>
#include <cstdio>

namespace vexa::reg {

namespace {

struct TypeEntry {
    std::uint32_t type;
    const char* name;
};

// The type numbers the platform names; only the first three can be written by `add`.
constexpr TypeEntry TYPE_NAMES[] = {
    {platform::REG_SZ, "REG_SZ"},
    {platform::REG_BINARY, "REG_BINARY"},
    {platform::REG_DWORD, "REG_DWORD"},
    {0, "REG_NONE"},
    {2, "REG_EXPAND_SZ"},
    {7, "REG_MULTI_SZ"},
    {11, "REG_QWORD"},
};
// parseTypeName searches just this many leading rows, so the writable types must stay at the front
// of the table: a row inserted above REG_DWORD would push it out of reach.
constexpr std::size_t WRITABLE_TYPES = 3;

} // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

namespace {

// Decodes one code point starting at `text[index]`, advancing `index`; nullopt on malformed UTF-8.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& index) {
    // The lead byte is read without a bounds check, so callers must ensure index < text.size().
    // The unsigned cast keeps bytes above 0x7F from turning negative where char is signed.
    const auto lead = static_cast<unsigned char>(text[index++]);
    if (lead < 0x80) {
        return lead;
    }
    int length = 0;
    char32_t point = 0;
    char32_t minimum = 0;
    // The high bits of the lead byte give the number of continuation bytes, and `minimum` is the
    // smallest code point that needs that many. E2 82 AC starts with point 2, becomes 0x82 after
    // the second byte and 0x20AC after the third.
    if ((lead & 0xE0) == 0xC0) {
        length = 1, point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2, point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3, point = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < length; ++i) {
        // The size test comes first, so a sequence cut off by the end of the text fails without
        // reading past it.
        if (index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        point = (point << 6) | (static_cast<unsigned char>(text[index++]) & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below its minimum 0x80), values past the end of
    // Unicode, and surrogates, which UTF-16 reserves for pairs.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return std::nullopt;
    }
    return point;
}

// Stores the low byte first: 0x20AC becomes AC 20. The unit must fit in 16 bits; textValue splits
// larger code points beforehand.
void appendUnit(Bytes& bytes, char32_t unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// Picks the shortest encoding and doesn't check for surrogates; valueText has already refused or
// combined them.
void appendUtf8(std::string& text, char32_t point) {
    if (point < 0x80) {
        text.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (point >> 6)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (point >> 12)));
        text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (point >> 18)));
        text.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

} // namespace

std::string typeName(std::uint32_t type) {
    for (const TypeEntry& entry : TYPE_NAMES) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    // The prefix takes 11 characters and a 32-bit number at most 8 hex digits, so 20 bytes with
    // the terminator fit.
    char text[32];
    std::snprintf(text, sizeof text, "REG_TYPE_0x%X", type);
    return text;
}

std::optional<std::uint32_t> parseTypeName(std::string_view name) {
    for (std::size_t i = 0; i < WRITABLE_TYPES; ++i) {
        // The match is exact and case-sensitive. "REG_QWORD" gives nullopt although typeName can
        // return it, because its row lies past the writable ones.
        if (name == TYPE_NAMES[i].name) {
            return TYPE_NAMES[i].type;
        }
    }
    return std::nullopt;
}

std::optional<Bytes> parseHexDigits(std::string_view text) {
    // An even length keeps text[i + 1] in range below. Empty text passes and gives an empty
    // vector, which differs from nullopt.
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::string hexDigits(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text.push_back(DIGITS[byte >> 4]);
        text.push_back(DIGITS[byte & 0x0F]);
    }
    return text;
}

bool validUtf8(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
        if (!decodeUtf8(text, index)) {
            return false;
        }
    }
    return true;
}

std::optional<Bytes> textValue(std::string_view utf8) {
    Bytes bytes;
    for (std::size_t index = 0; index < utf8.size();) {
        const auto point = decodeUtf8(utf8, index);
        if (!point) {
            return std::nullopt;
        }
        // Code points above 16 bits become a surrogate pair. For 0x1F600 the remainder is 0xF600:
        // its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
        if (*point >= 0x10000) {
            appendUnit(bytes, 0xD800 + ((*point - 0x10000) >> 10));
            appendUnit(bytes, 0xDC00 + ((*point - 0x10000) & 0x3FF));
        } else {
            appendUnit(bytes, *point);
        }
    }
    appendUnit(bytes, 0);
    return bytes;
}

std::optional<std::string> valueText(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string text;
    const std::size_t units = bytes.size() / 2;
    auto unit = [&bytes](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    // The last unit is left out of the loop and tested as the terminator afterwards. The size
    // check above guarantees at least one unit, so units - 1 can't wrap.
    for (std::size_t i = 0; i + 1 < units; ++i) {
        const char32_t first = unit(i);
        if (first == 0 || (first >= 0xDC00 && first <= 0xDFFF)) {
            return std::nullopt;
        }
        if (first >= 0xD800 && first <= 0xDBFF) {
            // A pair may not use up the last unit, which belongs to the terminator. The 0 used in
            // that case fails the range test below.
            const char32_t second = i + 2 < units ? unit(i + 1) : 0;
            if (second < 0xDC00 || second > 0xDFFF) {
                return std::nullopt;
            }
            appendUtf8(text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
            ++i;
        } else {
            appendUtf8(text, first);
        }
    }
    if (unit(units - 1) != 0) {
        return std::nullopt;
    }
    return text;
}

std::optional<Bytes> dwordValue(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that is no digit, so the end test refuses "12x";
    // 4294967296 sets the error, and a bare "0x" is empty by now.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // Lowest byte first: 258 (0x102) is stored as 02 01 00 00.
    return Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::string displayData(std::uint32_t type, std::span<const std::uint8_t> bytes) {
    if (type == platform::REG_SZ) {
        if (const auto text = valueText(bytes)) {
            return *text;
        }
    }
    if (type == platform::REG_DWORD && bytes.size() == 4) {
        char text[16];
        // Widening before the shift matters: a plain byte promotes to signed int, and a top byte
        // of 0x80 or more shifted by 24 would reach the sign bit.
        const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint32_t>(bytes[i]); };
        std::snprintf(text, sizeof text, "0x%x", byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
        return text;
    }
    return hexDigits(bytes);
}

} // namespace vexa::reg
