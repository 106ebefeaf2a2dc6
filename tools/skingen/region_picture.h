#pragma once

#include "tools/skingen/skin_style.h"
#include "tools/skingen/skin_writer.h"

#include <QPainterPath>

#include <functional>

namespace vexa::skingen {

// A colour-keyed picture: everything outside `outline` is the key colour (255, 0, 200).
struct RegionShape {
    QSize size;
    QPainterPath outline;
    std::function<void(QPainter&, State)> paint;
};

QImage renderRegionPicture(const RegionShape& shape, State state);

// "<base>_n.bmp", "_o.bmp" and "_d.bmp".
void writeRegionPictures(SkinWriter& writer, const QString& base, const RegionShape& shape);

// One button of a mouse seen from above; the wheel column is cut out of its inner side between
// `notchTop` and `notchBottom`, starting at `notchX` (left button) or ending there (right button).
RegionShape mouseButtonShape(QSize size, int notchX, bool left, int notchTop, int notchBottom);
RegionShape wheelShape(QSize size, Glyph glyph);

} // namespace vexa::skingen
