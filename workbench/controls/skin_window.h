#pragma once

#include <QRegion>

#include <optional>

class QWidget;

namespace vexa {

// Prepares a widget that paints its whole face from a picture: no background is erased before painting
// and Qt's backing store composes the frame off screen, so the window never flickers.
void prepareSkinnedPainting(QWidget* widget);

// Cuts the widget's outline to `region`. No region keeps the rectangular shape; an empty region (a mask
// that is white everywhere) leaves nothing of the window visible.
void applyWindowRegion(QWidget* widget, const std::optional<QRegion>& region);

} // namespace vexa
