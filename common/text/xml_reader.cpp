/*
 * Decodes document bytes, indexes their elements and lets a caller move through them with a
 * cursor. The cursor is three entry numbers: a parent, the current element whose children are
 * searched, and the child found last. FindChild moves that child forward, EnterChild makes it the
 * current element, and ChildText reads its content. The index stores offsets, not text, so it is
 * valid only with the decoded text it was built from.
 */
#include "common/text/xml_reader.h"

#include "common/text/ascii.h"
#include "common/text/document_decoder.h"
#include "common/text/element_text.h"
#include "common/text/element_tree.h"
#include "common/text/file_bytes.h"

#include <cerrno>
#include <cstring>

namespace vexa {
namespace {

// The system's message for `error`, cut at its first line break.
std::string systemMessage(int error) {
    std::string message = std::strerror(error);
    // Without a line break the search gives npos, and substr then keeps the whole message.
    return message.substr(0, message.find_first_of("\r\n"));
}

bool endsName(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
    case u'"':
    case u'\'':
    case u';':
        return true;
    default:
        return false;
    }
}

bool mayFollowName(char16_t c) {
    return c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
}

} // namespace

bool CXmlReader::OpenDocument(const std::string& path) {
    FileBytes bytes;
    if (!readFile(path, MAX_FILE_SIZE, bytes)) {
        fail(errno);
        return false;
    }
    return openBytes(std::string_view(bytes.data.get(), bytes.size));
}

bool CXmlReader::openBytes(std::string_view bytes) {
    if (bytes.size() > MAX_FILE_SIZE) {
        fail(EFBIG);
        return false;
    }
    DecodedDocument decoded = decodeDocument(bytes);
    // The text takes its final place before the index is built on it.
    m_text = std::move(decoded.text);
    m_errorText = std::move(decoded.summary);
    const ElementTree tree = buildElementTree(m_text.view(), m_index);
    m_errorText += tree.firstError;
    m_wellFormed = tree.wellFormed;
    rewind();
    return m_wellFormed;
}

void CXmlReader::fail(int error) {
    m_text = DocumentText();
    m_index.reset(0);
    m_wellFormed = false;
    rewind();
    m_errorText = systemMessage(error);
}

// Repeated calls step through the matching children, because each search starts after the last one
// found. A failed search leaves that child selected.
bool CXmlReader::FindChild(std::u16string_view name) {
    if (m_index.size() == 0) {
        return false;
    }
    // With no current element yet, the parent's first child becomes it, and the search runs among
    // that element's children.
    if (m_current == 0) {
        m_current = m_index[m_parent].firstChild;
        m_child = 0;
        if (m_current == 0) {
            return false;
        }
    }
    const std::uint32_t first = m_child != 0 ? m_index[m_child].nextSibling : m_index[m_current].firstChild;
    for (std::uint32_t entry = first; entry != 0; entry = m_index[entry].nextSibling) {
        if (nameMatches(m_index[entry], name)) {
            m_child = entry;
            return true;
        }
    }
    return false;
}

// If no child was found before, the current element becomes 0, and the next FindChild starts again
// at the first child of the new parent.
bool CXmlReader::EnterChild() {
    if (m_current == 0) {
        return false;
    }
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
    return true;
}

std::u16string CXmlReader::ChildText() const {
    if (m_child == 0) {
        return {};
    }
    const ElementEntry& entry = m_index[m_child];
    // Text is given only for elements without child elements; mixed content yields an empty
    // string.
    if (entry.firstChild != 0 || entry.isEmpty()) {
        return {};
    }
    // For "<a>hi</a>" at offset 10 the content ends at 10 + 9 - 4 = 15 and starts at 13.
    const std::size_t contentEnd = entry.start + entry.length - entry.endTagLength;
    return elementText(m_text.view().substr(0, contentEnd), entry.start + entry.startTagLength);
}

// The tag name starts after '<' and optional white space and ends at a character that cannot be part
// of it. The requested name may go on only with a character that cannot be part of a name either.
bool CXmlReader::nameMatches(const ElementEntry& entry, std::u16string_view name) const {
    // An empty name matches any element.
    if (name.empty()) {
        return true;
    }
    const std::u16string_view text = m_text.view();
    std::size_t pos = entry.start + 1;
    while (pos < text.size() && ascii::isSpace(text[pos])) {
        ++pos;
    }
    const std::size_t nameStart = pos;
    while (pos < text.size() && !endsName(text[pos])) {
        ++pos;
    }
    const std::u16string_view tagName = text.substr(nameStart, pos - nameStart);
    // For the tag "SINGLE", the request "SINGLE1" passes this test but fails the next, as '1' may
    // not follow a name; "SINGLE=" would match.
    if (!name.starts_with(tagName)) {
        return false;
    }
    return name.size() == tagName.size() || mayFollowName(name[tagName.size()]);
}

} // namespace vexa
