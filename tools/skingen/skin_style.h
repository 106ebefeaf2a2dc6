#pragma once

// The one visual language of the skin set: a dark, precise body with hairline edges, the orange accent
// for hover and choice, and light faces only where a window draws dark text on them.

#include <QColor>
#include <QPainter>
#include <QRect>

namespace vexa::skingen {

enum class State { Normal, Over, Down, Selected };

namespace palette {
inline const QColor ORANGE{255, 175, 0};
inline const QColor ORANGE_DEEP{196, 112, 0};
inline const QColor BODY_TOP{40, 43, 50};
inline const QColor BODY_BOTTOM{20, 22, 26};
inline const QColor EDGE{88, 93, 104};
inline const QColor FIELD{11, 12, 15};
inline const QColor FIELD_EDGE{58, 62, 70};
inline const QColor TEXT{236, 238, 242};
inline const QColor MUTED{140, 146, 156};
} // namespace palette

// How a button looks in one state: a dark face, a light face (for dark text), the accent face, or a
// recessed field.
enum class Face { Dark, Light, Accent, DeepAccent, Field, Glow };

struct ButtonLook {
    Face normal;
    Face over;
    Face down;
    Face selected;
    QColor glow = palette::ORANGE;
};

// Dark buttons that light up in orange: the common look of dialog buttons.
inline const ButtonLook STANDARD_BUTTON{Face::Dark, Face::Glow, Face::DeepAccent, Face::DeepAccent};

// Glyphs drawn into button faces that carry no text.
enum class Glyph {
    None,
    Close,
    Minimise,
    Manual,
    Record,
    Stop,
    Up,
    Down,
    Copy,
    AddDelay,
    Select,
    SelectDelay,
    Delete,
    Play,
    Previous,
    Next,
    Mute,
    VolumeDown,
    VolumeUp,
    Open,
    ArrowUp,
    ArrowDown
};

void paintBody(QPainter& painter, const QPainterPath& outline);
QPainterPath roundedOutline(const QRect& rect, qreal radius);
void paintTitleBand(QPainter& painter, const QRect& rect);
void paintTitleAccent(QPainter& painter, const QRect& titleRect);
void paintFace(QPainter& painter, const QRect& rect, Face face, const QColor& glow, qreal radius = 3);
void paintButton(QPainter& painter, const QRect& rect, State state, const ButtonLook& look = STANDARD_BUTTON);
void paintField(QPainter& painter, const QRect& rect);
void paintDropDown(QPainter& painter, const QRect& rect, State state);
void paintChoice(QPainter& painter, const QRect& rect, State state, bool round);
void paintGlyph(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& colour);
QColor glyphColour(State state);
void paintText(QPainter& painter, const QRect& rect, const QString& text, int pixelSize, int weight,
               const QColor& colour, Qt::Alignment alignment = Qt::AlignLeft);

} // namespace vexa::skingen
