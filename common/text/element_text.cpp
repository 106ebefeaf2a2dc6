/*
 * Turns the character content of an element into plain UTF-16 text. Content without markup goes
 * straight to the decoder; other content is read node by node, where text nodes are decoded and
 * CDATA sections are copied. The decoder copies up to the next '&', tries the characters after it
 * as a reference, and appends either the character it stands for or the '&' itself. A code point
 * of 0 means "leave as written" in all the helpers, so "&#0;" stays as it is too.
 */
#include "common/text/element_text.h"

#include "common/text/ascii.h"
#include "common/text/entity_table.h"
#include "common/text/xml_tokenizer.h"

namespace vexa {
namespace {

// A ';' must come within this many characters after '&'.
constexpr std::size_t REFERENCE_REACH = 10;
constexpr char32_t LAST_CODE_POINT = 0x10FFFF;

// Gives -1 for a character that is no digit in the chosen base, so 'a' to 'f' fail in a decimal
// reference.
int digitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    const char16_t lower = ascii::toLower(c);
    if (hex && lower >= u'a' && lower <= u'f') {
        return lower - u'a' + 10;
    }
    return -1;
}

// "#65" or "#x41"; 0 when the digits are missing or not all digits. A name has at most nine
// characters, so the value cannot overflow.
char32_t numericCodePoint(std::u16string_view name) {
    // The caller passes a name that starts with '#', so substr(1) is in range even for "#" alone,
    // which leaves no digits.
    const bool hex = name.size() > 1 && ascii::toLower(name[1]) == u'x';
    const std::u16string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return 0;
    }
    char32_t value = 0;
    for (const char16_t c : digits) {
        const int digit = digitValue(c, hex);
        if (digit < 0) {
            return 0;
        }
        // "#x41" gives 4, then 4 * 16 + 1 = 65.
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    return value;
}

// The character a reference name stands for, or 0 to leave the reference as written. Code points that
// are not characters (surrogates, beyond U+10FFFF) would make the text invalid UTF-16, so they stay
// as written too.
char32_t referenceCodePoint(std::u16string_view name) {
    const char32_t codePoint = !name.empty() && name[0] == u'#' ? numericCodePoint(name) : entityCodePoint(name);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return surrogate || codePoint > LAST_CODE_POINT ? 0 : codePoint;
}

// Expects a code point already checked by referenceCodePoint. U+1F600 less 0x10000 is 0xF600,
// whose upper bits 0x3D and lower ten bits 0x200 give the pair D83D DE00.
void appendCodePoint(char32_t codePoint, std::u16string& out) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
        return;
    }
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

void appendDecoded(std::u16string_view text, std::u16string& out) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t amp = text.find(u'&', pos);
        if (amp == std::u16string_view::npos) {
            out.append(text.substr(pos));
            return;
        }
        out.append(text.substr(pos, amp - pos));
        pos = amp + 1;
        const std::size_t reach = std::min(text.size(), amp + 1 + REFERENCE_REACH);
        std::size_t semicolon = amp + 1;
        // Stops at the first character outside ASCII, so the entity lookup sees ASCII names.
        while (semicolon < reach && text[semicolon] != u';' && text[semicolon] < 0x80) {
            ++semicolon;
        }
        const bool named = semicolon < reach && text[semicolon] == u';';
        const char32_t codePoint = named ? referenceCodePoint(text.substr(amp + 1, semicolon - amp - 1)) : 0;
        if (codePoint == 0) {
            // Scanning resumes right after this '&', so in "&&amp;" the second '&' still starts a
            // reference and the result is "&&".
            out += u'&';
            continue;
        }
        appendCodePoint(codePoint, out);
        // The appended character is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
        pos = semicolon + 1;
    }
}

} // namespace

std::u16string decodeReferences(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    appendDecoded(text, out);
    return out;
}

std::u16string elementText(std::u16string_view text, std::size_t contentStart) {
    const std::u16string_view content = text.substr(contentStart);
    if (content.find(u'<') == std::u16string_view::npos) {
        return decodeReferences(content);
    }
    std::u16string out;
    std::size_t offset = contentStart;
    // Nodes are read from the whole text, not from `content`, so their offsets can be used on
    // `text` directly.
    for (XmlNode node = readXmlNode(text, offset); node.kind != XmlNodeKind::End; node = readXmlNode(text, offset)) {
        offset = node.end;
        if (node.kind == XmlNodeKind::Text) {
            appendDecoded(text.substr(node.start, node.end - node.start), out);
        } else if (node.kind == XmlNodeKind::CData) {
            out.append(node.name(text));
        }
    }
    return out;
}

} // namespace vexa
