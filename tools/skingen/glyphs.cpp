/*
 * Draws the small symbols on buttons as vector shapes. paintGlyph() fits a centred square into the
 * given rectangle, sets one pen and brush, and draws each symbol in fractions of that square, so
 * symbols scale with their button. The helpers draw shared pieces with whatever pen and brush are
 * set. Some of them change the painter, which paintGlyph() undoes at its end.
 */
#include "tools/skingen/skin_style.h"

#include <QPainterPath>

namespace vexa::skingen {
namespace {

// The point is in the middle of the top or bottom edge; the opposite edge is the base.
QPolygonF triangle(const QRectF& r, bool up) {
    if (up) {
        return QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()});
    }
    return QPolygonF({r.topLeft(), r.topRight(), QPointF(r.center().x(), r.bottom())});
}

QPolygonF rightTriangle(const QRectF& r) {
    return QPolygonF({r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()});
}

// Fills only the left half of the rectangle and leaves the right half for a cross or sign. In a 20
// x 20 square the box spans x 0 to 5 and y 7 to 13, and the cone opens to the full height at x 10.
void speaker(QPainter& painter, const QRectF& r) {
    const qreal w = r.width();
    painter.drawPolygon(QPolygonF(
        {QPointF(r.left(), r.top() + r.height() * 0.35), QPointF(r.left() + w * 0.25, r.top() + r.height() * 0.35),
         QPointF(r.left() + w * 0.5, r.top()), QPointF(r.left() + w * 0.5, r.bottom()),
         QPointF(r.left() + w * 0.25, r.top() + r.height() * 0.65), QPointF(r.left(), r.top() + r.height() * 0.65)}));
}

void plusMinus(QPainter& painter, const QRectF& r, bool plus) {
    painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    if (plus) {
        painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    }
}

// Leaves the brush switched off, so closed shapes drawn afterwards are outlines until the caller
// sets a brush or restores the painter.
void clock(QPainter& painter, const QRectF& r) {
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(r);
    painter.drawLine(r.center(), QPointF(r.center().x(), r.top() + r.height() * 0.22));
    painter.drawLine(r.center(), QPointF(r.right() - r.width() * 0.25, r.center().y()));
}

void listLines(QPainter& painter, const QRectF& r) {
    for (int i = 0; i < 3; ++i) {
        // Rows at 20, 50 and 80 percent of the height: 4, 10 and 16 in a square of 20.
        const qreal y = r.top() + r.height() * (0.2 + 0.3 * i);
        painter.drawLine(QPointF(r.left() + r.width() * 0.3, y), QPointF(r.right(), y));
        // With the round pen cap a point becomes a dot as wide as the pen.
        painter.drawPoint(QPointF(r.left() + r.width() * 0.08, y));
    }
}

} // namespace

void paintGlyph(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(rect.width(), rect.height());
    // The largest square that fits, centred: a 30 x 20 rectangle gives a side of 20 with 5 left
    // free on either side.
    const QRectF r(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The stroke grows with the symbol but stays at least 1.2 wide: a side of 18 gives 2, while a
    // side of 9 would give 1 and is raised. Strokes are centred on their path, so lines on the
    // square's edge reach half a pen width outside it.
    QPen pen(colour, std::max(1.2, side / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(colour);
    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Close:
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
        break;
    case Glyph::Minimise:
        painter.drawLine(QPointF(r.left(), r.bottom()), r.bottomRight());
        break;
    case Glyph::Manual: {
        // An outline, so that the spine drawn down the middle stays visible.
        painter.setBrush(Qt::NoBrush);
        QPainterPath book;
        book.moveTo(r.center().x(), r.top() + side * 0.15);
        book.lineTo(r.left(), r.top());
        book.lineTo(r.left(), r.bottom() - side * 0.1);
        book.lineTo(r.center().x(), r.bottom());
        book.lineTo(r.right(), r.bottom() - side * 0.1);
        book.lineTo(r.right(), r.top());
        book.closeSubpath();
        painter.drawPath(book);
        painter.drawLine(QPointF(r.center().x(), r.top() + side * 0.15), QPointF(r.center().x(), r.bottom()));
        break;
    }
    case Glyph::Record:
        painter.setPen(Qt::NoPen);
        // Red replaces only the normal colour. Any other colour passed in is kept, so the dot
        // still follows the button's other states.
        painter.setBrush(colour == glyphColour(State::Normal) ? QColor(235, 64, 52) : colour);
        painter.drawEllipse(r.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1));
        break;
    case Glyph::Stop:
        painter.drawRect(r.adjusted(side * 0.15, side * 0.15, -side * 0.15, -side * 0.15));
        break;
    case Glyph::Up:
    case Glyph::ArrowUp:
        // Cutting 20 percent off the top and bottom gives a triangle as wide as the square and 60
        // percent as high.
        painter.drawPolygon(triangle(r.adjusted(0, side * 0.2, 0, -side * 0.2), true));
        break;
    case Glyph::Down:
    case Glyph::ArrowDown:
        painter.drawPolygon(triangle(r.adjusted(0, side * 0.2, 0, -side * 0.2), false));
        break;
    case Glyph::Copy:
        // Unfilled, so that both sheets show where they overlap. In a square of 20 they span 0 to
        // 13 and 7 to 20.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(r.left(), r.top(), side * 0.65, side * 0.65), 1, 1);
        painter.drawRoundedRect(QRectF(r.left() + side * 0.35, r.top() + side * 0.35, side * 0.65, side * 0.65), 1, 1);
        break;
    case Glyph::AddDelay:
        // The clock takes the upper left 70 percent and the plus the lower right 40 percent, so
        // their areas overlap a little at the corner.
        clock(painter, r.adjusted(0, 0, -side * 0.3, -side * 0.3));
        plusMinus(painter, QRectF(r.right() - side * 0.4, r.bottom() - side * 0.4, side * 0.4, side * 0.4), true);
        break;
    case Glyph::Select:
        painter.setBrush(Qt::NoBrush);
        listLines(painter, r);
        break;
    case Glyph::SelectDelay:
        clock(painter, r.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1));
        painter.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.left() + side * 0.3, r.bottom()));
        break;
    case Glyph::Delete:
        painter.setBrush(Qt::NoBrush);
        // From here on: the lid line, the bin below it with a gap between them, and a short handle
        // at the top edge.
        painter.drawLine(QPointF(r.left(), r.top() + side * 0.2), QPointF(r.right(), r.top() + side * 0.2));
        painter.drawRoundedRect(r.adjusted(side * 0.15, side * 0.3, -side * 0.15, 0), 1, 1);
        painter.drawLine(QPointF(r.center().x() - side * 0.15, r.top()),
                         QPointF(r.center().x() + side * 0.15, r.top()));
        break;
    case Glyph::Play:
        // A triangle in the left half and two bars at 65 to 77 and 88 to 100 percent, play and
        // pause in one symbol.
        painter.drawPolygon(rightTriangle(QRectF(r.left(), r.top(), side * 0.5, side)));
        painter.drawRect(QRectF(r.left() + side * 0.65, r.top(), side * 0.12, side));
        painter.drawRect(QRectF(r.left() + side * 0.88, r.top(), side * 0.12, side));
        break;
    case Glyph::Previous:
        painter.drawRect(QRectF(r.left(), r.top(), side * 0.12, side));
        // Mirrors Next: a bar of 12 percent, a gap of 8, and a triangle over the remaining 80.
        painter.drawPolygon(
            QPolygonF({QPointF(r.right(), r.top()), QPointF(r.left() + side * 0.2, r.center().y()), r.bottomRight()}));
        break;
    case Glyph::Next:
        painter.drawPolygon(rightTriangle(QRectF(r.left(), r.top(), side * 0.8, side)));
        painter.drawRect(QRectF(r.right() - side * 0.12, r.top(), side * 0.12, side));
        break;
    case Glyph::Mute:
        speaker(painter, r);
        // The cross uses the space that speaker() leaves free, from 65 percent of the width to the
        // right edge and between 30 and 70 percent of the height.
        painter.drawLine(QPointF(r.left() + side * 0.65, r.top() + side * 0.3),
                         QPointF(r.right(), r.bottom() - side * 0.3));
        painter.drawLine(QPointF(r.right(), r.top() + side * 0.3),
                         QPointF(r.left() + side * 0.65, r.bottom() - side * 0.3));
        break;
    case Glyph::VolumeDown:
    case Glyph::VolumeUp:
        speaker(painter, r);
        // Both volume symbols share this code; only the upright stroke of the plus tells them
        // apart.
        plusMinus(painter, QRectF(r.left() + side * 0.62, r.top() + side * 0.32, side * 0.36, side * 0.36),
                  glyph == Glyph::VolumeUp);
        break;
    case Glyph::Open:
        // The triangle ends at 55 percent of the height and the bar starts at 80, which leaves a
        // gap of a quarter.
        painter.drawPolygon(triangle(QRectF(r.left(), r.top(), side, side * 0.55), true));
        painter.drawRect(QRectF(r.left(), r.bottom() - side * 0.2, side, side * 0.2));
        break;
    }
    // Gives the caller back its pen, brush and render hints; every case has to leave by break to
    // get here.
    painter.restore();
}

} // namespace vexa::skingen
