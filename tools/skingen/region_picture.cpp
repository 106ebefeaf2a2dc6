/*
 * Makes pictures of non-rectangular buttons in which a key colour marks everything outside the
 * outline. A RegionShape carries the size, the outline and a paint callback; renderRegionPicture
 * runs the callback on a dark ground and then overwrites the outside pixels using a hard-edged
 * mask. The two builders create mouse buttons and wheel parts, whose callbacks share
 * paintMouseFace. Callbacks may paint beyond the outline, as the key colour is applied last.
 */
#include "tools/skingen/region_picture.h"

namespace vexa::skingen {
namespace {

// Must not be used inside a button, since such a pixel could not be told from the outside.
const QRgb KEY_COLOUR = qRgb(255, 0, 200);

// Down and Selected share the orange look; Over differs from Normal by a lighter top and an orange
// edge.
void paintMouseFace(QPainter& painter, const QPainterPath& outline, State state) {
    const QRectF bounds = outline.boundingRect();
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    QColor edge;
    if (state == State::Down || state == State::Selected) {
        fill.setColorAt(0, QColor(255, 190, 40));
        fill.setColorAt(1, palette::ORANGE_DEEP);
        edge = QColor(255, 214, 120);
    } else {
        fill.setColorAt(0, state == State::Over ? QColor(84, 88, 98) : QColor(66, 70, 79));
        fill.setColorAt(1, QColor(30, 32, 37));
        edge = state == State::Over ? palette::ORANGE : QColor(110, 116, 128);
    }
    painter.fillPath(outline, fill);
    painter.setPen(QPen(edge, 1.5));
    painter.drawPath(outline);
}

} // namespace

QImage renderRegionPicture(const RegionShape& shape, State state) {
    QImage picture(shape.size, QImage::Format_RGB32);
    picture.fill(QColor(20, 22, 26));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    shape.paint(painter, state);
    // Ends painting before the loop below writes to the pixels directly.
    painter.end();
    // The outline is decided without smoothing, so no pixel at the edge is a blend with the key colour.
    QImage inside(shape.size, QImage::Format_RGB32);
    inside.fill(Qt::white);
    QPainter maskPainter(&inside);
    // Smoothing is off by default and stays off here, so each pixel is purely black or purely
    // white. A smoothed mask would have grey edge pixels, which the test for white would count as
    // inside.
    maskPainter.fillPath(shape.outline, Qt::black);
    maskPainter.end();
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const auto* mask = reinterpret_cast<const QRgb*>(inside.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The comparison ignores the top byte, which carries no colour in this format. White
            // means the outline did not reach the pixel.
            if ((mask[x] & 0xFFFFFF) == 0xFFFFFF) {
                row[x] = KEY_COLOUR;
            }
        }
    }
    return picture;
}

void writeRegionPictures(SkinWriter& writer, const QString& base, const RegionShape& shape) {
    writer.bmp(base + QStringLiteral("_n.bmp"), renderRegionPicture(shape, State::Normal));
    writer.bmp(base + QStringLiteral("_o.bmp"), renderRegionPicture(shape, State::Over));
    writer.bmp(base + QStringLiteral("_d.bmp"), renderRegionPicture(shape, State::Down));
}

// Builds one half of a mouse with a cut-out for the wheel on its inner side. notchX is where the
// wheel begins in a left button and where it ends in a right one, and the vertical limits are the
// wheel column's top and bottom.
RegionShape mouseButtonShape(QSize size, int notchX, bool left, int notchTop, int notchBottom) {
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath body;
    // The outer top corner is rounded like the shell of a mouse; the inner side is straight.
    if (left) {
        body.moveTo(w, 0);
        body.lineTo(w * 0.55, 0);
        body.cubicTo(w * 0.1, 0, 0, h * 0.25, 0, h * 0.6);
        body.lineTo(0, h);
        body.lineTo(w, h);
    } else {
        body.moveTo(0, 0);
        body.lineTo(w * 0.45, 0);
        body.cubicTo(w * 0.9, 0, w, h * 0.25, w, h * 0.6);
        body.lineTo(w, h);
        body.lineTo(0, h);
    }
    body.closeSubpath();
    QPainterPath notch;
    const qreal notchLeft = left ? notchX - 1 : 0;
    const qreal notchRight = left ? w : notchX + 1;
    // The cut is 1 pixel larger than the wheel on its open sides. For a left button 66 wide with
    // notchX 54 and limits 6 and 70, it spans x 53 to 66 and y 5 to 71.
    notch.addRoundedRect(QRectF(notchLeft, notchTop - 1, notchRight - notchLeft, notchBottom - notchTop + 2), 3, 3);
    QPainterPath outline = body.subtracted(notch);
    RegionShape shape{size, outline, {}};
    // Captures are copies because the callback outlives this function's local variables.
    shape.paint = [outline, left, w, h](QPainter& painter, State state) {
        paintMouseFace(painter, outline, state);
        painter.setPen(QPen(QColor(255, 255, 255, state == State::Down ? 90 : 40), 1));
        // Puts the highlight line towards the outer side, away from the wheel: at 19.8 in a left
        // button 66 wide and at 46.2 in a right one.
        const qreal x = left ? w * 0.3 : w * 0.7;
        painter.drawLine(QPointF(x, h * 0.25), QPointF(x, h * 0.45));
    };
    return shape;
}

RegionShape wheelShape(QSize size, Glyph glyph) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 4, 4);
    RegionShape shape{size, outline, {}};
    shape.paint = [outline, glyph, size](QPainter& painter, State state) {
        paintMouseFace(painter, outline, state);
        if (glyph != Glyph::None) {
            // Centres an 8 by 8 glyph; in a 24 by 14 part it starts at x 8, y 3.
            const QRectF area(size.width() / 2.0 - 4, size.height() / 2.0 - 4, 8, 8);
            paintGlyph(painter, area, glyph, glyphColour(state));
        } else {
            painter.setPen(QPen(QColor(255, 255, 255, 50), 1));
            // Draws the wheel's grooves every 3 pixels and stops before the bottom edge. A height
            // of 31 gives eight lines, from y 4 to 25.
            for (qreal y = 4; y < size.height() - 3; y += 3) {
                painter.drawLine(QPointF(3, y), QPointF(size.width() - 3, y));
            }
        }
    };
    return shape;
}

} // namespace vexa::skingen
