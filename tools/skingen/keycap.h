#pragma once

#include "tools/skingen/skin_style.h"

#include <QPainterPath>

namespace vexa::skingen {

// One key of the keyboard picture in a state; `selected` keys (those with a function) glow in the
// layer's colour.
// The legend sits in the top-left corner of `legendArea`, by default the key's bounds.
void paintKeycap(QPainter& painter, const QPainterPath& shape, State state, const QColor& layer, const QString& legend,
                 const QRectF& legendArea = QRectF());

// The legend printed on a key slot of the keyboard variant `language`; empty for the space bar and for
// slots the variant has no key at.
QString keyLegend(quint32 language, int slot);

} // namespace vexa::skingen
