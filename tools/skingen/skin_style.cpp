/*
 * Holds the drawing routines that the skin pictures share, each painting straight onto the
 * caller's painter. paintFace is the base: buttons, fields and drop-downs choose a Face for their
 * state and leave fill and edge to it. The routines keep no state of their own, but they leave
 * their pen, brush or font set on the painter, so code that follows must set what it needs. Smooth
 * edges depend on the render hints the caller has set.
 */
#include "tools/skingen/skin_style.h"

#include "workbench/controls/skin_text.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace vexa::skingen {

QPainterPath roundedOutline(const QRect& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return path;
}

// Fills the outline from top to bottom, adds the texture, then strokes the edge.
void paintBody(QPainter& painter, const QPainterPath& outline) {
    const QRectF bounds = outline.boundingRect();
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, palette::BODY_TOP);
    fill.setColorAt(1, palette::BODY_BOTTOM);
    painter.fillPath(outline, fill);
    // A faint diagonal texture keeps large dark areas from looking flat.
    painter.save();
    // The lines cross the whole bounding box and would run past rounded corners without this clip.
    // The restore below lifts it before the edge is stroked, as it would cut off the outer half of
    // that stroke.
    painter.setClipPath(outline);
    painter.setPen(QPen(QColor(255, 255, 255, 6), 1));
    // Each line moves right by the full height as it rises, so the first must start one height
    // left of the shape. With left 0 and height 100 it runs from (-100, 100) to (0, 0); starting
    // at 0 would leave the upper left triangle bare.
    for (int x = static_cast<int>(bounds.left()) - static_cast<int>(bounds.height()); x < bounds.right(); x += 6) {
        painter.drawLine(QPointF(x, bounds.bottom()), QPointF(x + bounds.height(), bounds.top()));
    }
    painter.restore();
    painter.setPen(QPen(palette::EDGE, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline.translated(0, 0));
}

void paintTitleBand(QPainter& painter, const QRect& rect) {
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, palette::ORANGE);
    fill.setColorAt(1, QColor(230, 150, 0));
    painter.fillRect(rect, fill);
}

// Draws outside the rectangle it is given, so the title needs free space to its left and below.
// For a title at (20, 10) of 200 by 24, the bar stands at x = 12 and the fading line lies at y =
// 36.
void paintTitleAccent(QPainter& painter, const QRect& titleRect) {
    painter.fillRect(QRect(titleRect.left() - 8, titleRect.top() + 4, 3, titleRect.height() - 8), palette::ORANGE);
    QLinearGradient line(titleRect.bottomLeft(), titleRect.bottomRight());
    line.setColorAt(0, QColor(255, 175, 0, 160));
    line.setColorAt(1, QColor(255, 175, 0, 0));
    painter.fillRect(QRect(titleRect.left() - 8, titleRect.bottom() + 3, titleRect.width(), 1), line);
}

// `glow` matters only to two faces: Glow uses it for the edge, Accent for both fill and edge. The
// other faces have fixed colours and ignore it.
void paintFace(QPainter& painter, const QRect& rect, Face face, const QColor& glow, qreal radius) {
    // The half-pixel inset puts the 1-pixel edge on whole pixels. A rectangle from x = 10 with
    // width 20 gives a box from 10.5 to 29.5, whose stroke fills pixel columns 10 and 29.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    QColor edge;
    switch (face) {
    case Face::Dark:
        fill.setColorAt(0, QColor(62, 66, 75));
        fill.setColorAt(1, QColor(38, 41, 47));
        edge = QColor(92, 97, 108);
        break;
    case Face::Glow:
        fill.setColorAt(0, QColor(74, 78, 88));
        fill.setColorAt(1, QColor(48, 51, 58));
        edge = glow;
        break;
    case Face::Light:
        fill.setColorAt(0, QColor(236, 237, 240));
        fill.setColorAt(1, QColor(200, 203, 209));
        edge = QColor(250, 250, 252);
        break;
    case Face::Accent:
        fill.setColorAt(0, glow.lighter(112));
        fill.setColorAt(1, glow);
        edge = glow.lighter(130);
        break;
    case Face::DeepAccent:
        fill.setColorAt(0, QColor(214, 128, 0));
        fill.setColorAt(1, palette::ORANGE_DEEP);
        edge = palette::ORANGE;
        break;
    case Face::Field:
        // Two equal stops make a flat fill, so this face can share the gradient brush below.
        fill.setColorAt(0, palette::FIELD);
        fill.setColorAt(1, palette::FIELD);
        edge = palette::FIELD_EDGE;
        break;
    }
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    if (face == Face::Dark || face == Face::Glow) {
        // A hairline highlight along the top edge gives the face a precise, machined look.
        painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
        // Shortened by the radius at both ends, so the line stays off the rounded corners.
        painter.drawLine(QPointF(box.left() + radius, box.top() + 1), QPointF(box.right() - radius, box.top() + 1));
    }
}

// The state's number is the index into the array, so the order of the faces must match the order
// of the State values.
void paintButton(QPainter& painter, const QRect& rect, State state, const ButtonLook& look) {
    const Face faces[] = {look.normal, look.over, look.down, look.selected};
    paintFace(painter, rect, faces[static_cast<int>(state)], look.glow);
}

void paintField(QPainter& painter, const QRect& rect) {
    paintFace(painter, rect, Face::Field, palette::ORANGE, 2);
}

void paintDropDown(QPainter& painter, const QRect& rect, State state) {
    // Only the resting state looks like a plain field; hover, pressed and selected share the lit
    // face.
    paintFace(painter, rect, state == State::Normal ? Face::Field : Face::Glow, palette::ORANGE, 2);
    // The arrow is at most 10 pixels and shrinks in low boxes: a height of 20 gives 10, a height
    // of 14 gives 8.
    const int size = std::min(rect.height() - 6, 10);
    const QRectF arrow(rect.right() - size - 5, rect.center().y() - size / 2.0 + 1, size, size);
    paintGlyph(painter, arrow, Glyph::ArrowDown, state == State::Normal ? palette::MUTED : palette::ORANGE);
}

// Draws a radio button when `round` is set, otherwise a check box. Pressed and selected both count
// as chosen.
void paintChoice(QPainter& painter, const QRect& rect, State state, bool round) {
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool chosen = state == State::Down || state == State::Selected;
    if (!round && chosen) {
        // A ticked box is filled, with a dark tick: nothing like the outline the pointer lights.
        painter.setPen(QPen(palette::ORANGE, 1));
        painter.setBrush(palette::ORANGE);
        painter.drawRoundedRect(box, 2, 2);
        painter.setPen(
            QPen(palette::FIELD, std::max(1.5, box.width() / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick's points are fractions of the box, so it scales with the box, and its pen never
        // gets thinner than 1.5.
        const qreal w = box.width();
        const qreal h = box.height();
        painter.drawPolyline(QPolygonF({QPointF(box.left() + w * 0.22, box.top() + h * 0.52),
                                        QPointF(box.left() + w * 0.42, box.top() + h * 0.72),
                                        QPointF(box.left() + w * 0.78, box.top() + h * 0.28)}));
        return;
    }
    painter.setPen(state == State::Normal ? QPen(QColor(120, 126, 136), 1.2) : QPen(palette::ORANGE, 1.2));
    painter.setBrush(palette::FIELD);
    if (round) {
        painter.drawEllipse(box);
    } else {
        painter.drawRoundedRect(box, 2, 2);
    }
    // Only round choices get here when chosen, since a ticked box has already returned. The dot is
    // inset by 3 pixels so that a dark ring remains around it.
    if (chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::ORANGE);
        painter.drawEllipse(box.adjusted(3, 3, -3, -3));
    }
}

// Pressed and selected both fall to the default, white.
QColor glyphColour(State state) {
    switch (state) {
    case State::Normal:
        return QColor(200, 204, 212);
    case State::Over:
        return palette::ORANGE;
    default:
        return Qt::white;
    }
}

// Text is centred vertically in `rect` whatever the caller passes, so `alignment` need only give
// the horizontal side. The size is in pixels.
void paintText(QPainter& painter, const QRect& rect, const QString& text, int pixelSize, int weight,
               const QColor& colour, Qt::Alignment alignment) {
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), pixelSize, weight));
    painter.setPen(colour);
    painter.drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter), text);
}

} // namespace vexa::skingen
