/*
 * Converts between UTF-8 and UTF-16 by hand, with no state between calls. On the way to UTF-16,
 * runs of ASCII are widened eight bytes at a time, and any other sequence goes through a decoder
 * that also decides how many bytes a faulty one costs. On the way back, surrogate pairs are joined
 * first and the code point is then split into one to four bytes. Faulty input never stops a
 * conversion; it leaves U+FFFD in the result.
 */
#include "platform/text/code_page.h"

#include <cstdint>
#include <cstring>

namespace vexa::platform {
namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the multi-byte sequence starting at `in[0]` (a byte >= 0x80). Returns the bytes consumed,
// which is the maximal ill-formed part (at least one byte) when the sequence is not valid.
std::size_t decodeSequence(const unsigned char* in, std::size_t available, char32_t& codePoint) {
    const unsigned char lead = in[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are not accepted as leads because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        // The second byte has a narrower range after some leads. After E0 it starts at A0, since
        // less would encode a value below 0x800; after ED it ends at 9F, since more would give a
        // surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        // The same for four bytes: F0 90 begins at U+10000, and F4 8F ends at U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        codePoint = REPLACEMENT;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const bool inRange = i < available && in[i] >= low && in[i] <= high && isContinuation(in[i]);
        if (!inRange) {
            codePoint = REPLACEMENT;
            // The byte that did not fit is not consumed, as it may start a character of its own:
            // E2 82 41 costs two bytes for one U+FFFD, and 41 is then read as 'A'.
            return i;
        }
        // For E2 82 AC the value grows from 2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (in[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

} // namespace

std::u16string utf8ToUtf16(std::string_view bytes) {
    // One unit per byte is always enough: four bytes give at most two units, and a faulty part of
    // at least one byte gives one. The writes below rely on this and check no bound.
    std::u16string out(bytes.size(), u'\0');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    char16_t* dest = out.data();
    std::size_t i = 0;
    while (i < size) {
        // Language files are mostly ASCII: take eight plain bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in + i, sizeof chunk);
            // A set top bit in any of the eight bytes means that they are not all ASCII, whatever
            // the byte order.
            if (chunk & 0x8080808080808080ULL) {
                break;
            }
            for (int k = 0; k < 8; ++k) {
                dest[k] = in[i + k];
            }
            dest += 8;
            i += 8;
        }
        if (i >= size) {
            break;
        }
        if (in[i] < 0x80) {
            *dest++ = in[i++];
            continue;
        }
        char32_t codePoint = 0;
        i += decodeSequence(in + i, size - i, codePoint);
        // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            *dest++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
            *dest++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            *dest++ = static_cast<char16_t>(codePoint);
        }
    }
    out.resize(static_cast<std::size_t>(dest - out.data()));
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i];
        const bool high = codePoint >= 0xD800 && codePoint <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The increment takes the low unit as well, so the loop does not meet it again.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            codePoint = REPLACEMENT;
        }
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xC0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (codePoint >> 18));
            out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    return out;
}

void replaceLoneSurrogates(std::u16string& text) {
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = text[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            continue;
        }
        const bool pairedHigh = unit <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pairedHigh) {
            // Steps over the low unit, which would otherwise be taken for a lone one. In D83D D83D
            // DE00 just the first unit is replaced.
            ++i;
        } else {
            text[i] = 0xFFFD;
        }
    }
}

} // namespace vexa::platform
