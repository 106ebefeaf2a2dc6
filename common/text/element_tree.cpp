/*
 * Reads the nodes of a text in one pass and links its elements into an index of parent, child and
 * sibling entries. Start tags append an entry under the innermost open element, and end tags
 * complete the entry they match. Elements left open are cut down to their start tag and their
 * children become siblings. Errors do not stop the pass: the first message is kept, and the index
 * is filled for an ill-formed document too. The root is checked last, when all elements are closed
 * and the links are final.
 */
#include "common/text/element_tree.h"

#include "common/text/xml_tokenizer.h"
#include "platform/text/code_page.h"

#include <unordered_map>
#include <vector>

namespace vexa {
namespace {

// The elements that are open, innermost last, above the document itself. Finding an end tag's element
// compares the innermost one first; only after a mismatch are the open names counted, so a run of stray
// end tags under deep nesting costs no walk of the whole stack each.
class OpenElements {
public:
    // An element waiting for its end tag: its number in the index, and its name as a view into the
    // document text, which must outlive the stack.
    struct Open {
        std::uint32_t entry;
        std::u16string_view name;
    };

    // The bottom item stands for the document, index entry 0. It is never popped by the builder,
    // so innermost() has an answer even outside the root element.
    OpenElements() { m_stack.push_back({0, {}}); }

    bool empty() const { return m_stack.size() == 1; }
    const Open& innermost() const { return m_stack.back(); }
    const Open& parentOfInnermost() const { return m_stack[m_stack.size() - 2]; }

    void push(std::uint32_t entry, std::u16string_view name) {
        m_stack.push_back({entry, name});
        if (m_counting) {
            ++m_counts[name];
        }
    }

    // Needs an open element. The count is lowered before the item goes, because its name is the
    // key; a name may stay in the map with count 0.
    void pop() {
        if (m_counting) {
            --m_counts[m_stack.back().name];
        }
        m_stack.pop_back();
    }

    // Depth of the innermost open element named `name` (1 = outermost), or 0 when none is open.
    std::size_t find(std::u16string_view name) {
        // The empty() test keeps the document's empty name from matching an end tag without a
        // name.
        if (!empty() && m_stack.back().name == name) {
            return m_stack.size() - 1;
        }
        if (!m_counting) {
            m_counting = true;
            // Counts what is open now, from depth 1 to skip the document. From here on push and
            // pop keep the counts right, so this walk happens once.
            for (std::size_t depth = 1; depth < m_stack.size(); ++depth) {
                ++m_counts[m_stack[depth].name];
            }
        }
        const auto count = m_counts.find(name);
        if (count == m_counts.end() || count->second == 0) {
            return 0;
        }
        std::size_t depth = m_stack.size() - 1;
        // Needs no lower bound: a count above 0 proves that the name is on the stack.
        while (m_stack[depth].name != name) {
            --depth;
        }
        return depth;
    }

    std::size_t depth() const { return m_stack.size() - 1; }

private:
    std::vector<Open> m_stack;
    std::unordered_map<std::u16string_view, std::size_t> m_counts;
    bool m_counting = false;
};

// Serves a single run: the open elements, the result and the error flag start fresh with the
// object and are not reset. The text and the index belong to the caller.
class TreeBuilder {
public:
    TreeBuilder(std::u16string_view text, ElementIndex& index) : m_text(text), m_index(index) {}

    ElementTree run() {
        m_index.reset(m_text.size() / 64 + 8);
        // The document takes entry 0, which leaves 0 free to mean "none" in the child and sibling
        // links.
        m_index.append();
        m_index[0].length = static_cast<std::uint32_t>(m_text.size());
        std::size_t offset = 0;
        for (XmlNode node = readXmlNode(m_text, 0); node.kind != XmlNodeKind::End; node = readXmlNode(m_text, offset)) {
            offset = node.end;
            take(node);
        }
        // Closes from the inside out, so for "<a><b>" the message names b, if no earlier error was
        // kept.
        while (!m_open.empty()) {
            const OpenElements::Open& open = m_open.innermost();
            fail("Element '" + utf8(open.name) + "' at offset " + number(m_index[open.entry].start) + " not ended");
            closeNotEnded();
        }
        checkRoot();
        return m_result;
    }

private:
    static std::string utf8(std::u16string_view text) { return platform::utf16ToUtf8(text); }
    static std::string number(std::size_t value) { return std::to_string(value); }

    // Later errors often follow from the first, so they mark the document ill-formed without
    // replacing its message.
    void fail(const std::string& error) {
        if (m_result.firstError.empty()) {
            m_result.firstError = error;
        }
        m_illFormed = true;
    }

    void take(const XmlNode& node) {
        switch (node.kind) {
        case XmlNodeKind::StartTag:
            startElement(node);
            break;
        case XmlNodeKind::EndTag:
            endElement(node);
            break;
        case XmlNodeKind::Refused:
            fail("Incorrect " + std::string(node.what) + " at offset " + number(node.errorOffset));
            break;
        case XmlNodeKind::Unterminated:
            fail(std::string(node.what) + " at offset " + number(node.errorOffset) + " unterminated");
            break;
        default:
            break;
        }
    }

    void startElement(const XmlNode& node) {
        const std::uint32_t entry = m_index.append();
        ElementEntry& element = m_index[entry];
        element.start = static_cast<std::uint32_t>(node.start);
        element.startTagLength = static_cast<std::uint32_t>(node.end - node.start);
        // Right for an empty element as it stands; for others the end tag later sets the full
        // length.
        element.length = element.startTagLength;
        appendChild(m_open.innermost().entry, entry);
        if (!node.emptyElement) {
            m_open.push(entry, node.name(m_text));
        }
    }

    // The first child's previousSibling holds the last child, so appending needs no walk along the
    // list. With children 2 and then 5, entry 2 first points back to itself; then 2 links on to 5,
    // 5 back to 2, and 2 back to 5 as the last.
    void appendChild(std::uint32_t parent, std::uint32_t child) {
        const std::uint32_t first = m_index[parent].firstChild;
        if (first == 0) {
            m_index[parent].firstChild = child;
            m_index[child].previousSibling = child;
            return;
        }
        const std::uint32_t last = m_index[first].previousSibling;
        m_index[last].nextSibling = child;
        m_index[child].previousSibling = last;
        m_index[first].previousSibling = child;
    }

    void endElement(const XmlNode& node) {
        const std::u16string_view name = node.name(m_text);
        // In "<a><b></a>" the end tag finds a at depth 1 while the stack is 2 deep, so b is closed
        // as not ended before a gets its end tag.
        const std::size_t depth = m_open.find(name);
        if (depth == 0) {
            fail("No start tag for end tag '" + utf8(name) + "' at offset " + number(node.start));
            return;
        }
        if (depth != m_open.depth()) {
            const OpenElements::Open& innermost = m_open.innermost();
            fail("End tag '" + utf8(name) + "' at offset " + number(node.start + 1) + " does not match start tag '" +
                 utf8(innermost.name) + "' at offset " + number(m_index[innermost.entry].start));
            while (m_open.depth() > depth) {
                closeNotEnded();
            }
        }
        // The innermost element is now the one the end tag names. For "<a>x</a>" at offset 0 the
        // length becomes 8 and the end tag length 4.
        ElementEntry& element = m_index[m_open.innermost().entry];
        element.length = static_cast<std::uint32_t>(node.end - element.start);
        element.endTagLength = static_cast<std::uint32_t>(node.end - node.start);
        m_open.pop();
    }

    // The innermost open element keeps only its start tag; its children move up to follow it as
    // siblings. It is the last child of its parent, so this is one splice of the two child lists.
    void closeNotEnded() {
        const std::uint32_t entry = m_open.innermost().entry;
        const std::uint32_t parent = m_open.parentOfInnermost().entry;
        const std::uint32_t first = m_index[entry].firstChild;
        if (first != 0) {
            const std::uint32_t last = m_index[first].previousSibling;
            m_index[entry].nextSibling = first;
            m_index[first].previousSibling = entry;
            // Must follow the line above it in this block: when the closed element is its parent's
            // first child, its own previousSibling is the one that takes the new last child. For a
            // = 1, b = 2, c = 3 in "<a><b><c/></a>", 2 links on to 3, 3 back to 2, and 2 back to 3
            // as the last.
            m_index[m_index[parent].firstChild].previousSibling = last;
            // Without this the moved children would hang in two lists at once.
            m_index[entry].firstChild = 0;
        }
        m_index[entry].length = m_index[entry].startTagLength;
        m_index[entry].endTagLength = 0;
        m_open.pop();
    }

    // Runs after the open elements are closed, since that can move children up beside the root.
    void checkRoot() {
        const std::uint32_t root = m_index[0].firstChild;
        if (m_text.empty()) {
            fail("Empty document");
        } else if (root == 0) {
            fail("No root element");
        } else if (m_index[root].nextSibling != 0) {
            fail("Root element has sibling");
        }
        m_result.wellFormed = !m_illFormed;
    }

    std::u16string_view m_text;
    ElementIndex& m_index;
    OpenElements m_open;
    ElementTree m_result;
    bool m_illFormed = false;
};

} // namespace

ElementTree buildElementTree(std::u16string_view text, ElementIndex& index) {
    return TreeBuilder(text, index).run();
}

} // namespace vexa
