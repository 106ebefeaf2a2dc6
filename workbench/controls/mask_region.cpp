/*
 * Scans a mask row by row and collects its non-white runs into a region.
 */
#include "workbench/controls/mask_region.h"

#include "workbench/controls/region_builder.h"

namespace vexa {
namespace {

constexpr QRgb PURE_WHITE = 0xFFFFFF;

bool isInside(QRgb pixel) {
    // Format_RGB32 keeps 0xFF in the top byte, so without the mask white would read as 0xFFFFFFFF
    // and never match.
    return (pixel & 0xFFFFFFu) != PURE_WHITE;
}

} // namespace

std::optional<QRegion> CreateRegionFromMask(const QImage& mask) {
    if (mask.isNull()) {
        return std::nullopt;
    }
    // One fixed 32-bit format lets each scan line be read as QRgb, whatever the picture's depth.
    const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    RegionBuilder builder;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < width) {
            int end = x;
            while (end < width && isInside(row[end])) {
                ++end;
            }
            // When the pixel at x is white, end equals x and the builder is handed an empty run.
            builder.addRun(x, end, y);
            // The pixel that ended the run is white or beyond the row.
            x = end + 1;
        }
    }
    return builder.finish();
}

} // namespace vexa
