/*
 * Finds the encoding a document names for itself by walking its markup node by node. An XML
 * declaration settles the matter if it comes before the first start tag. Otherwise that first tag
 * must be html, and a Content-Type meta tag ahead of the head's end tag supplies the charset. The
 * first such declaration ends the walk, whether or not it yields a name.
 */
#include "common/text/ascii.h"
#include "common/text/document_decoder.h"
#include "common/text/xml_tokenizer.h"

#include <algorithm>

namespace vexa {
namespace {

// The token after "charset" and "=" in a Content-Type value ("text/html; charset=utf-8").
bool charsetOfContentType(std::u16string_view content, std::u16string& encoding) {
    constexpr std::u16string_view CHARSET = u"charset";
    for (std::size_t at = 0; at + CHARSET.size() <= content.size(); ++at) {
        if (!ascii::equalsIgnoreCase(content.substr(at, CHARSET.size()), CHARSET)) {
            continue;
        }
        std::size_t pos = at + CHARSET.size();
        while (pos < content.size() && ascii::isSpace(content[pos])) {
            ++pos;
        }
        if (pos >= content.size() || content[pos] != u'=') {
            // A "charset" without "=" is passed over and the scan goes on one character further,
            // so "charset; charset=utf-8" still yields utf-8.
            continue;
        }
        ++pos;
        while (pos < content.size() && ascii::isSpace(content[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < content.size() && !ascii::isSpace(content[pos]) && content[pos] != u';' && content[pos] != u'"' &&
               content[pos] != u'\'') {
            ++pos;
        }
        encoding = content.substr(start, pos - start);
        // An empty token, as in "charset=;", counts as no declaration, although the caller's
        // string has been overwritten by then.
        return pos > start;
    }
    return false;
}

// Cuts out what lies between a node's name and its closer. With a name ending at offset 5, a node
// ending at 20 and a closer of 2, offsets 5 to 17 remain. The max keeps the length from wrapping
// when the closer would reach back into the name.
std::u16string_view attributesOf(std::u16string_view text, const XmlNode& node, std::size_t closerLength) {
    const std::size_t end = std::max(node.nameEnd, node.end - closerLength);
    return text.substr(node.nameEnd, end - node.nameEnd);
}

} // namespace

bool findDeclaredEncoding(std::u16string_view prefix, std::u16string& encoding) {
    bool html = false;
    bool seenTag = false;
    std::size_t offset = 0;
    while (true) {
        const XmlNode node = readXmlNode(prefix, offset);
        // Advancing before the switch means that a case which breaks resumes at the next node.
        offset = node.end;
        std::u16string_view value;
        switch (node.kind) {
        case XmlNodeKind::End:
        case XmlNodeKind::Refused:
        case XmlNodeKind::Unterminated:
            return false;
        case XmlNodeKind::ProcessingInstruction:
            if (!seenTag && ascii::equalsIgnoreCase(node.name(prefix), u"xml")) {
                const bool found = findAttribute(attributesOf(prefix, node, 2), u"encoding", value);
                encoding = value;
                return found;
            }
            break;
        case XmlNodeKind::StartTag:
            if (!seenTag) {
                seenTag = true;
                html = ascii::equalsIgnoreCase(node.name(prefix), u"html");
                // Another root element ends the search at once, since a meta tag counts only in an
                // html document.
                if (!html) {
                    return false;
                }
            } else if (ascii::equalsIgnoreCase(node.name(prefix), u"meta")) {
                const std::u16string_view attributes = attributesOf(prefix, node, 1);
                std::u16string_view content;
                const bool contentType = findAttribute(attributes, u"http-equiv", value) &&
                                         ascii::equalsIgnoreCase(value, u"Content-Type") &&
                                         findAttribute(attributes, u"content", content);
                if (contentType) {
                    return charsetOfContentType(content, encoding);
                }
            }
            break;
        case XmlNodeKind::EndTag:
            if (html && ascii::equalsIgnoreCase(node.name(prefix), u"head")) {
                return false;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace vexa
