#include "common/text/xml_tokenizer.h"

#include "common/text/ascii.h"

namespace vexa {
namespace {

constexpr std::size_t NOT_FOUND = std::u16string_view::npos;

// A loose test: every unit from 0x7B on may start a name, so all non-ASCII units pass, while
// digits, '-' and '.' do not.
bool startsTagName(char16_t c) {
    return ascii::isLetter(c) || c == u':' || c == u'_' || c >= 0x7B;
}

// '=' and quotes do not end a name, so <a=b> is a tag named a=b.
bool endsTagName(char16_t c) {
    return ascii::isSpace(c) || c == u'/' || c == u'>';
}

std::size_t nameEndFrom(std::u16string_view text, std::size_t pos) {
    while (pos < text.size() && !endsTagName(text[pos])) {
        ++pos;
    }
    return pos;
}

// The node takes in the rest of the text, so a caller that goes on at `end` reaches End next.
// `errorOffset` can lie after `start`, as for a comment left open inside a document type
// declaration.
XmlNode unterminated(std::u16string_view text, std::size_t start, const char* what, std::size_t errorOffset) {
    XmlNode node;
    node.kind = XmlNodeKind::Unterminated;
    node.start = start;
    node.end = text.size();
    node.what = what;
    node.errorOffset = errorOffset;
    return node;
}

// A refused node runs from `start` to the next '>' after `errorOffset`, or to the end of the text.
XmlNode refused(std::u16string_view text, std::size_t start, const char* what, std::size_t errorOffset) {
    const std::size_t close = ascii::find(text, u'>', errorOffset + 1);
    XmlNode node;
    node.kind = XmlNodeKind::Refused;
    node.start = start;
    node.end = close == NOT_FOUND ? text.size() : close + 1;
    node.what = what;
    node.errorOffset = errorOffset;
    return node;
}

XmlNode simple(XmlNodeKind kind, std::size_t start, std::size_t end) {
    XmlNode node;
    node.kind = kind;
    node.start = start;
    node.end = end;
    return node;
}

// A construct that ends at `terminator`, searched from `searchFrom`.
XmlNode delimited(std::u16string_view text, XmlNodeKind kind, std::size_t start, std::size_t searchFrom,
                  std::u16string_view terminator, const char* what) {
    // `searchFrom` lies past the opening marks so that they cannot double as the terminator: <!-->
    // is searched for "-->" from 4 and stays unterminated.
    const std::size_t close = searchFrom <= text.size() ? text.find(terminator, searchFrom) : NOT_FOUND;
    if (close == NOT_FOUND) {
        return unterminated(text, start, what, start);
    }
    return simple(kind, start, close + terminator.size());
}

XmlNode readText(std::u16string_view text, std::size_t start) {
    std::size_t pos = start;
    while (pos < text.size() && ascii::isSpace(text[pos])) {
        ++pos;
    }
    if (pos == text.size() || text[pos] == u'<') {
        return simple(XmlNodeKind::WhiteSpace, start, pos);
    }
    const std::size_t next = ascii::find(text, u'<', pos);
    return simple(XmlNodeKind::Text, start, next == NOT_FOUND ? text.size() : next);
}

// The tag ends at the first '>' outside a quoted value. A quote opens a value only after '=' (and
// white space); "/>" makes an empty-element tag when the slash follows the name, white space or a
// closing quote, so in <A x=1/> the slash is part of the value.
XmlNode readStartTag(std::u16string_view text, std::size_t start) {
    XmlNode node;
    node.kind = XmlNodeKind::StartTag;
    node.start = start;
    node.nameStart = start + 1;
    node.nameEnd = nameEndFrom(text, start + 1);
    bool slashMayClose = true;
    bool slashBefore = false;
    bool afterEquals = false;
    std::size_t pos = node.nameEnd;
    while (pos < text.size()) {
        const char16_t c = text[pos];
        if (c == u'>') {
            node.emptyElement = slashBefore;
            node.end = pos + 1;
            return node;
        }
        if ((c == u'"' || c == u'\'') && afterEquals) {
            const std::size_t close = ascii::find(text, c, pos + 1);
            if (close == NOT_FOUND) {
                break;
            }
            pos = close + 1;
            slashMayClose = true;
            slashBefore = false;
            afterEquals = false;
            continue;
        }
        slashBefore = c == u'/' && slashMayClose;
        if (ascii::isSpace(c)) {
            slashMayClose = true;
        } else {
            slashMayClose = false;
            afterEquals = c == u'=';
        }
        ++pos;
    }
    // One returned object on every path lets the compiler build it in the caller's place.
    node = unterminated(text, start, "Element tag", start);
    return node;
}

XmlNode readEndTag(std::u16string_view text, std::size_t start) {
    const std::size_t close = ascii::find(text, u'>', start + 2);
    XmlNode node = close == NOT_FOUND ? unterminated(text, start, "Element end tag", start)
                                      : simple(XmlNodeKind::EndTag, start, close + 1);
    if (node.kind == XmlNodeKind::EndTag) {
        node.nameStart = start + 2;
        node.nameEnd = nameEndFrom(text, start + 2);
    }
    return node;
}

XmlNode readProcessingInstruction(std::u16string_view text, std::size_t start) {
    XmlNode node =
        delimited(text, XmlNodeKind::ProcessingInstruction, start, start + 2, u"?>", "Processing instruction");
    node.nameStart = start + 2;
    node.nameEnd = node.nameStart;
    // <?xml version="1.0"?> gets the name xml, offsets 2 to 5. The loop is bounded by `node.end`,
    // which is the end of the text for an unterminated instruction, so that node gets a name too.
    while (node.nameEnd < node.end && !ascii::isSpace(text[node.nameEnd]) && text[node.nameEnd] != u'?') {
        ++node.nameEnd;
    }
    return node;
}

constexpr std::u16string_view CDATA_OPENER = u"<![CDATA[";

// Only the whole opener opens a section; anything else after "<![" is no tag, and a text that ends
// inside the opener leaves the tag unterminated.
XmlNode readCData(std::u16string_view text, std::size_t start) {
    const std::u16string_view opener = text.substr(start, CDATA_OPENER.size());
    if (opener != CDATA_OPENER) {
        return CDATA_OPENER.starts_with(opener) ? unterminated(text, start, "tag", start)
                                                : refused(text, start, "tag", start);
    }
    const std::size_t contentStart = start + CDATA_OPENER.size();
    XmlNode node = delimited(text, XmlNodeKind::CData, start, contentStart, u"]]>", "CDATA Section");
    if (node.kind == XmlNodeKind::CData) {
        node.nameStart = static_cast<std::uint32_t>(contentStart);
        node.nameEnd = node.end - 3;
    }
    return node;
}

// A declaration (<!ELEMENT ...>) ends at the first '>'; inside a document type declaration quoted
// strings may hold '>'.
std::size_t declarationEnd(std::u16string_view text, std::size_t start, bool honourQuotes) {
    for (std::size_t pos = start + 2; pos < text.size(); ++pos) {
        const char16_t c = text[pos];
        if (c == u'>') {
            return pos + 1;
        }
        if (honourQuotes && (c == u'"' || c == u'\'')) {
            pos = ascii::find(text, c, pos + 1);
            if (pos == NOT_FOUND) {
                return NOT_FOUND;
            }
        }
    }
    return NOT_FOUND;
}

// The first letters of ELEMENT and ENTITY, ATTLIST and NOTATION; the rest of the keyword is not
// compared.
bool isDeclarationLetter(char16_t c) {
    return c == u'E' || c == u'A' || c == u'N';
}

// A markup construct nested in a document type declaration, starting at the '<' at `pos`; `end`
// receives the position after it. Returns a refused or unterminated node on failure (kind End when
// the construct was read).
XmlNode readDoctypeMember(std::u16string_view text, std::size_t doctypeStart, std::size_t pos, std::size_t& end) {
    XmlNode member;
    if (pos + 1 < text.size() && text[pos + 1] == u'?') {
        member = delimited(text, XmlNodeKind::ProcessingInstruction, pos, pos + 2, u"?>", "Processing instruction");
    } else if (pos + 2 >= text.size()) {
        return unterminated(text, doctypeStart, "tag", pos);
    } else if (text[pos + 2] == u'-') {
        if (pos + 3 >= text.size()) {
            return unterminated(text, doctypeStart, "tag", pos);
        }
        if (text[pos + 3] != u'-') {
            return refused(text, doctypeStart, "comment tag", pos);
        }
        member = delimited(text, XmlNodeKind::Comment, pos, pos + 4, u"-->", "Comment");
    } else if (isDeclarationLetter(text[pos + 2])) {
        const std::size_t close = declarationEnd(text, pos, true);
        member =
            close == NOT_FOUND ? unterminated(text, pos, "tag", pos) : simple(XmlNodeKind::Declaration, pos, close);
    } else {
        return refused(text, doctypeStart, "! tag", pos);
    }
    // The node has to cover the whole document type declaration, so its start moves back there,
    // while `errorOffset` keeps pointing at the member left open.
    if (member.kind == XmlNodeKind::Unterminated) {
        member.start = doctypeStart;
        return member;
    }
    end = member.end;
    return XmlNode{};
}

XmlNode readDoctype(std::u16string_view text, std::size_t start) {
    std::size_t pos = start + 3;
    while (pos < text.size()) {
        const char16_t c = text[pos];
        if (c == u'>') {
            return simple(XmlNodeKind::Doctype, start, pos + 1);
        }
        if (c == u'"' || c == u'\'') {
            const std::size_t close = ascii::find(text, c, pos + 1);
            if (close == NOT_FOUND) {
                break;
            }
            pos = close + 1;
            continue;
        }
        const bool nested = c == u'<' && pos + 1 < text.size() && (text[pos + 1] == u'!' || text[pos + 1] == u'?');
        if (!nested) {
            ++pos;
            continue;
        }
        XmlNode failure = readDoctypeMember(text, start, pos, pos);
        if (failure.kind != XmlNodeKind::End) {
            return failure;
        }
    }
    return unterminated(text, start, "Doctype", start);
}

XmlNode readBang(std::u16string_view text, std::size_t start) {
    if (start + 2 >= text.size()) {
        return unterminated(text, start, "tag", start);
    }
    const char16_t c = text[start + 2];
    if (c == u'-' || c == u'[') {
        if (start + 3 >= text.size()) {
            return unterminated(text, start, "tag", start);
        }
        if (c == u'-') {
            return text[start + 3] == u'-' ? delimited(text, XmlNodeKind::Comment, start, start + 4, u"-->", "Comment")
                                           : refused(text, start, "comment tag", start);
        }
        return readCData(text, start);
    }
    if (c == u'D') {
        return readDoctype(text, start);
    }
    if (isDeclarationLetter(c)) {
        const std::size_t close = declarationEnd(text, start, false);
        return close == NOT_FOUND ? unterminated(text, start, "tag", start)
                                  : simple(XmlNodeKind::Declaration, start, close);
    }
    return refused(text, start, "! tag", start);
}

} // namespace

XmlNode readXmlNode(std::u16string_view text, std::size_t offset) {
    // An offset at or past the end gives an empty End node at the end of the text, so asking again
    // repeats the answer.
    if (offset >= text.size()) {
        return simple(XmlNodeKind::End, text.size(), text.size());
    }
    if (text[offset] != u'<') {
        return readText(text, offset);
    }
    if (offset + 1 >= text.size()) {
        return unterminated(text, offset, "tag", offset);
    }
    const char16_t c = text[offset + 1];
    if (startsTagName(c)) {
        return readStartTag(text, offset);
    }
    if (c == u'/') {
        return readEndTag(text, offset);
    }
    if (c == u'?') {
        return readProcessingInstruction(text, offset);
    }
    if (c == u'!') {
        return readBang(text, offset);
    }
    return refused(text, offset, "tag name character", offset);
}

// Walks the attributes from left to right, and the first match wins. `value` becomes a view into
// `attributes` with references undecoded, and is left untouched when nothing matches. A name
// without '=' matches with an empty value.
bool findAttribute(std::u16string_view attributes, std::u16string_view name, std::u16string_view& value) {
    std::size_t pos = 0;
    const std::size_t size = attributes.size();
    const auto skipSpace = [&] {
        while (pos < size && ascii::isSpace(attributes[pos])) {
            ++pos;
        }
    };
    while (pos < size) {
        skipSpace();
        const std::size_t nameStart = pos;
        while (pos < size && !ascii::isSpace(attributes[pos]) && attributes[pos] != u'=' && attributes[pos] != u'>') {
            ++pos;
        }
        const std::u16string_view attributeName = attributes.substr(nameStart, pos - nameStart);
        skipSpace();
        std::u16string_view attributeValue;
        if (pos < size && attributes[pos] == u'=') {
            ++pos;
            skipSpace();
            const char16_t quote = pos < size ? attributes[pos] : u'\0';
            std::size_t valueStart = pos;
            // For the attributes a = "x y" with one leading space, the value starts at 6, the
            // closing quote is found at 9 and the scan goes on at 10. A value without its closing
            // quote runs to the end.
            if (quote == u'"' || quote == u'\'') {
                valueStart = ++pos;
                pos = attributes.find(quote, pos);
                pos = pos == NOT_FOUND ? size : pos;
            } else {
                while (pos < size && !ascii::isSpace(attributes[pos]) && attributes[pos] != u'>') {
                    ++pos;
                }
            }
            attributeValue = attributes.substr(valueStart, pos - valueStart);
            // Steps over the closing quote or the unit that ended an unquoted value; the minimum
            // keeps `pos` within the text when the value ran to the end.
            pos = std::min(pos + 1, size);
        } else if (attributeName.empty()) {
            // With neither a name nor '=', a '>' or the end stands here. Without this step the
            // loop would never get past a '>'.
            ++pos;
        }
        if (!attributeName.empty() && ascii::equalsIgnoreCase(attributeName, name)) {
            value = attributeValue;
            return true;
        }
    }
    return false;
}

} // namespace vexa
