#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;

namespace vexa {

// Colours are given in the system's 0x00BBGGRR form: 0x00AFFF is orange (red 255, green 175, blue 0).
QColor colorFromColorRef(quint32 colorRef);

inline constexpr quint32 DISABLED_TEXT_COLOR = 0x7B7B7B;

// Font faces the skins name. They are rarely installed on Linux; installSkinFontSubstitutes() maps them
// to free faces with similar metrics ("Arial" to Liberation Sans, the wide caption face to DejaVu Sans).
inline constexpr char FACE_ARIAL[] = "Arial";
inline constexpr char FACE_CAPTION[] = "BankGothic Lt BT";

void installSkinFontSubstitutes();

// A font of `face` with a character height in pixels and a weight on the 100..900 scale.
QFont skinFont(const QString& face, int pixelHeight, int weight);

// One line of text in `area`, vertically centred, cut with an ellipsis at the end when too long.
// `horizontal` is Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
void drawSingleLine(QPainter& painter, const QRect& area, const QString& text, Qt::Alignment horizontal);

} // namespace vexa
