#pragma once

// The caption a key of the keyboard picture shows: the name of its function, fitted into the part of the
// key below its printed legend. A name that does not fit one line goes on two lines, broken after a blank,
// '/' or '-' or between words written together, or is set smaller; only what fits neither way at the
// smallest size is cut with an ellipsis.

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

namespace vexa {

inline constexpr int KEY_CAPTION_LARGEST = 11;
inline constexpr int KEY_CAPTION_SMALLEST = 7;

struct CaptionLayout {
    int pixelSize = KEY_CAPTION_LARGEST;
    // One or two lines, each fitting the width; the last one ends in an ellipsis when the text is cut.
    QStringList lines;
};

// The font captions are set in, at a size from KEY_CAPTION_SMALLEST to KEY_CAPTION_LARGEST.
QFont keyCaptionFont(int pixelSize);

CaptionLayout fitKeyCaption(const QString& text, const QSize& area);

// Looks the caption fonts up in the font database now rather than when the first caption is fitted, so
// that a caller can do it while it waits for something else.
void resolveKeyCaptionFonts();

// Draws the fitted caption centred in `area` with the painter's pen.
void drawKeyCaption(QPainter& painter, const QRect& area, const QString& text);

} // namespace vexa
