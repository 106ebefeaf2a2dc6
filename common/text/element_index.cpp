/*
 * Stores entries in blocks and adds room when append() finds none left. Full-size blocks stay
 * where they are during growth; a shorter last block is replaced by a larger one first.
 */
#include "common/text/element_index.h"

#include <algorithm>

namespace vexa {

void ElementIndex::reset(std::size_t capacity) {
    m_blocks.clear();
    m_size = 0;
    m_capacity = 0;
    grow(capacity);
}

std::uint32_t ElementIndex::append() {
    if (m_size == m_capacity) {
        // The second bound matters at sizes 0 and 1, where half the size rounds down to nothing.
        grow(std::max<std::size_t>(m_size + m_size / 2, m_size + 1));
    }
    const auto number = static_cast<std::uint32_t>(m_size++);
    (*this)[number] = ElementEntry{};
    return number;
}

void ElementIndex::grow(std::size_t capacity) {
    if (!m_blocks.empty() && m_capacity % BLOCK_SIZE != 0) {
        // Growing from 100,000 entries to 150,000 remakes the second block at 65,536, which gives
        // 131,072, and the loop then adds a block of 18,928.
        const std::size_t lastStart = (m_blocks.size() - 1) * BLOCK_SIZE;
        const std::size_t lastSize = std::min(BLOCK_SIZE, capacity - lastStart);
        auto replacement = std::make_unique_for_overwrite<ElementEntry[]>(lastSize);
        std::copy_n(m_blocks.back().get(), m_size - lastStart, replacement.get());
        m_blocks.back() = std::move(replacement);
        m_capacity = lastStart + lastSize;
    }
    while (m_capacity < capacity) {
        const std::size_t blockSize = std::min(BLOCK_SIZE, capacity - m_capacity);
        m_blocks.push_back(std::make_unique_for_overwrite<ElementEntry[]>(blockSize));
        m_capacity += blockSize;
    }
}

} // namespace vexa
