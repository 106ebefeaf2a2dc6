#pragma once

// Splits document text into nodes: text, tags, comments, CDATA sections, declarations. A node that
// cannot be read is returned as refused or unterminated with the words of its diagnostic.

#include <cstddef>
#include <string_view>

namespace vexa {

enum class XmlNodeKind {
    End,
    Text,
    WhiteSpace,
    StartTag,
    EndTag,
    ProcessingInstruction,
    Comment,
    CData,
    Doctype,
    Declaration,
    Refused,      // "Incorrect <what> at offset <errorOffset>"
    Unterminated, // "<what> at offset <errorOffset> unterminated"
};

struct XmlNode {
    XmlNodeKind kind = XmlNodeKind::End;
    std::size_t start = 0; // first unit of the node
    std::size_t end = 0;   // one past its last unit
    // Tag and processing-instruction names; CDATA contents.
    std::size_t nameStart = 0;
    std::size_t nameEnd = 0;
    bool emptyElement = false; // <A/>
    const char* what = "";
    std::size_t errorOffset = 0;

    std::u16string_view name(std::u16string_view text) const { return text.substr(nameStart, nameEnd - nameStart); }
};

// Reads the node that starts at `offset` of `text`; the end of `text` is the end of the document.
XmlNode readXmlNode(std::u16string_view text, std::size_t offset);

// The value of attribute `name` (compared ignoring ASCII case) among the attributes in `attributes`,
// the part of a tag after its name. Values are quoted with ' or ", or run to white space or '>'.
// Returns false when the attribute is missing.
bool findAttribute(std::u16string_view attributes, std::u16string_view name, std::u16string_view& value);

} // namespace vexa
