#pragma once

#include <QRegion>
#include <QSize>
#include <QString>

#include <optional>

namespace vexa {

struct ColourKeyRegion {
    QRegion region;
    QSize size;
};

// The region of a colour-keyed picture: pixels of exactly red 255, green 0, blue 200 are outside, all
// others inside. Only an uncompressed, bottom-up, 24-bit BMP whose pixels follow the 54 header bytes
// directly is read; any other file (wrong signature, other depth, compressed, top-down, truncated or
// larger than the skin limits) is refused with no region.
std::optional<ColourKeyRegion> ReadColourKeyRegion(const QString& path);

} // namespace vexa
