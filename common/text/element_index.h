#pragma once

// The index of a document's elements, one entry per element in document order; entry 0 stands for the
// document itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vexa {

struct ElementEntry {
    std::uint32_t start = 0;          // offset of the '<' of the start tag
    std::uint32_t length = 0;         // start tag to the end of the end tag
    std::uint32_t startTagLength = 0; // equal to `length` for <A/> and for an element that was not ended
    std::uint32_t endTagLength = 0;
    std::uint32_t firstChild = 0; // entry numbers; 0 = none
    std::uint32_t nextSibling = 0;
    std::uint32_t previousSibling = 0; // of a first child: the last child of the parent

    bool isEmpty() const { return length == startTagLength; }
};

// Entries live in blocks of 65,536, so growing allocates new blocks and moves at most the one partly
// filled block; a reference to an entry stays valid until the index grows.
class ElementIndex {
public:
    static constexpr std::size_t BLOCK_SIZE = 65536;

    // Empties the index and makes room for `capacity` entries.
    void reset(std::size_t capacity);

    // Adds an entry with all fields 0 and returns its number; full, the index grows to one and a half
    // times its use first.
    std::uint32_t append();

    ElementEntry& operator[](std::uint32_t number) { return m_blocks[number / BLOCK_SIZE][number % BLOCK_SIZE]; }
    const ElementEntry& operator[](std::uint32_t number) const {
        return m_blocks[number / BLOCK_SIZE][number % BLOCK_SIZE];
    }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }

private:
    void grow(std::size_t capacity);

    std::vector<std::unique_ptr<ElementEntry[]>> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace vexa
