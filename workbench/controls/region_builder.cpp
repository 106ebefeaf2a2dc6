/*
 * Turns pixel runs into rectangles, gathers them in a batch, and unites the batch into the region
 * when it is full or when finish is called.
 */
#include "workbench/controls/region_builder.h"

#include <limits>

namespace vexa {

RegionBuilder::RegionBuilder() {
    m_batch.reserve(RUN_BATCH_SIZE);
    resetBatch();
}

void RegionBuilder::resetBatch() {
    m_batch.clear();
    constexpr int far = std::numeric_limits<int>::max();
    m_bounds.setCoords(far, far, 0, 0);
}

void RegionBuilder::addRun(int left, int right, int y) {
    if (right <= left) {
        return;
    }
    // QRect corners are inclusive but a run excludes its right end: in a fresh batch addRun(3, 7,
    // 2) stores (3, 2) to (6, 2), while the bounds get right 7 and bottom 3.
    m_batch.emplace_back(QPoint(left, y), QPoint(right - 1, y));
    m_bounds.setCoords(std::min(m_bounds.left(), left), std::min(m_bounds.top(), y), std::max(m_bounds.right(), right),
                       std::max(m_bounds.bottom(), y + 1));
    if (static_cast<int>(m_batch.size()) == RUN_BATCH_SIZE) {
        flush();
        ++m_flushCount;
    }
}

void RegionBuilder::flush() {
    QRegion piece;
    for (const QRect& run : m_batch) {
        piece += run;
    }
    m_region += piece;
    resetBatch();
}

QRegion RegionBuilder::finish() {
    flush();
    return std::move(m_region);
}

} // namespace vexa
