#pragma once

// The reader of the language file: a small non-validating XML reader. It decodes the file to UTF-16,
// indexes its elements and refuses the whole document when a construct is not terminated, tags do not
// nest and match, or there is not exactly one root element. Navigation selects a child by name, steps
// into it and returns a selected child's text.

#include "common/text/document_decoder.h"
#include "common/text/element_index.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

class CXmlReader {
public:
    // Files longer than this are refused as too large; a language file is a few kilobytes.
    static constexpr std::size_t MAX_FILE_SIZE = std::size_t{128} << 20;

    // Reads, decodes and parses the file; true when it could be read and is well-formed.
    bool OpenDocument(const std::string& path);

    // The same for the bytes of a file that are already in memory (at most MAX_FILE_SIZE of them).
    bool openBytes(std::string_view bytes);

    // Without a current element the first element under the current parent becomes current. Then the
    // children of the current element after the selected one are searched for `name`; a match becomes the
    // selected child.
    bool FindChild(std::u16string_view name);

    // The current element becomes the parent and the selected child the current element.
    bool EnterChild();

    // Forgets the navigation, so that the next FindChild starts at the root again, as after opening.
    void rewind() { m_parent = m_current = m_child = 0; }

    // The selected child's text with references decoded; empty for an element with children, an empty
    // element or no selection.
    std::u16string ChildText() const;

    // What happened while reading: the read summary and the first parse error.
    const std::string& errorText() const { return m_errorText; }

    std::u16string_view documentText() const { return m_text.view(); }
    const ElementIndex& elementIndex() const { return m_index; }

private:
    // Empties the reader after a file that could not be read; the error text is the system's message.
    void fail(int error);
    bool nameMatches(const ElementEntry& entry, std::u16string_view name) const;

    DocumentText m_text;
    ElementIndex m_index;
    std::string m_errorText;
    bool m_wellFormed = false;
    std::uint32_t m_parent = 0;
    std::uint32_t m_current = 0;
    std::uint32_t m_child = 0;
};

} // namespace vexa
