#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

namespace vexa {

// Collects the one-pixel-high runs of a picture, row by row from the top and left to right within a row,
// and unites them into one region. Runs are gathered in batches of up to RUN_BATCH_SIZE rectangles; each
// full batch becomes a region that is united in place into the result. Because runs arrive in that order,
// every union appends below or beside what is there, so a picture with n runs costs O(n), never a copy of
// the region per run.
class RegionBuilder {
public:
    static constexpr int RUN_BATCH_SIZE = 2000;

    RegionBuilder();

    // The run [left, right) of row y; empty runs are ignored.
    void addRun(int left, int right, int y);

    // Unites the last, possibly empty, batch and hands over the region.
    QRegion finish();

    // How many full batches were united so far.
    int flushCount() const { return m_flushCount; }

    // Bounds of the runs in the open batch; left and top start at 2147483647, right and bottom at 0.
    const QRect& batchBounds() const { return m_bounds; }
    int batchSize() const { return static_cast<int>(m_batch.size()); }

private:
    void flush();
    void resetBatch();

    std::vector<QRect> m_batch;
    QRect m_bounds;
    QRegion m_region;
    int m_flushCount = 0;
};

} // namespace vexa
