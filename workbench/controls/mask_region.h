#pragma once

#include <QImage>
#include <QRegion>

#include <optional>

namespace vexa {

// The region of a mask picture in its own pixel coordinates: every pixel that is not pure white
// (255, 255, 255) is inside, near-white included. No picture gives no region; a picture of zero width or
// height gives an empty region.
std::optional<QRegion> CreateRegionFromMask(const QImage& mask);

} // namespace vexa
