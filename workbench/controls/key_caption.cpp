/*
 * Finds the largest font size at which a key's caption fits its area on one or two lines, and
 * draws it there. fitKeyCaption() steps down through the sizes and asks twoLines() for the best
 * break whenever one line is too wide; drawKeyCaption() then sets the chosen lines as a centred
 * block.
 */
#include "workbench/controls/key_caption.h"

#include "workbench/controls/skin_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <optional>

namespace vexa {
namespace {

// Where a two-line caption may break: after a blank (which is dropped), a slash or a hyphen, or between
// the words of a name written together ("PageDown").
bool breaksAfter(const QString& text, qsizetype at) {
    const QChar unit = text[at];
    const QChar next = text[at + 1];
    return unit == QLatin1Char(' ') || unit == QLatin1Char('/') || unit == QLatin1Char('-') ||
           (unit.isLower() && next.isUpper());
}

// Tries every permitted break and keeps the one whose wider line is narrowest. Line widths of 30
// and 50 lose to 45 and 40, since 45 is less than 50; on a tie the earlier break stays.
std::optional<QStringList> twoLines(const QString& text, const QFontMetrics& metrics, int width) {
    std::optional<QStringList> best;
    int bestWidth = 0;
    // Stops one short of the end because breaksAfter() also reads the following character. Text of
    // fewer than two characters has no break.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (!breaksAfter(text, at)) {
            continue;
        }
        const QString first = text.left(at + 1).trimmed();
        const QString second = text.mid(at + 1).trimmed();
        // A break at a leading or trailing blank leaves one side empty after trimming, which would
        // be a single line again.
        if (first.isEmpty() || second.isEmpty()) {
            continue;
        }
        const int wider = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (wider <= width && (!best || wider < bestWidth)) {
            best = QStringList{first, second};
            bestWidth = wider;
        }
    }
    return best;
}

} // namespace

QFont keyCaptionFont(int pixelSize) {
    return skinFont(QString::fromLatin1(FACE_ARIAL), pixelSize, 400);
}

CaptionLayout fitKeyCaption(const QString& text, const QSize& area) {
    // Two lines at a size are easier to read than one line at a smaller one.
    for (int size = KEY_CAPTION_LARGEST; size >= KEY_CAPTION_SMALLEST; --size) {
        const QFontMetrics metrics(keyCaptionFont(size));
        if (metrics.horizontalAdvance(text) <= area.width() && metrics.height() <= area.height()) {
            return {size, {text}};
        }
        if (2 * metrics.height() > area.height()) {
            continue;
        }
        if (std::optional<QStringList> lines = twoLines(text, metrics, area.width())) {
            return {size, *lines};
        }
    }
    // Reached when no size fits. Only the width is enforced from here on, so an area lower than
    // one line still gets a caption.
    const QFontMetrics smallest(keyCaptionFont(KEY_CAPTION_SMALLEST));
    return {KEY_CAPTION_SMALLEST, {smallest.elidedText(text, Qt::ElideRight, area.width())}};
}

void drawKeyCaption(QPainter& painter, const QRect& area, const QString& text) {
    const CaptionLayout layout = fitKeyCaption(text, area.size());
    painter.setFont(keyCaptionFont(layout.pixelSize));
    const int lineHeight = painter.fontMetrics().height();
    // Centres the lines as one block: two lines of 13 in an area 40 high start (40 - 26) / 2 = 7
    // below its top.
    const int top = area.top() + (area.height() - lineHeight * static_cast<int>(layout.lines.size())) / 2;
    for (qsizetype line = 0; line < layout.lines.size(); ++line) {
        const QRect row(area.left(), top + lineHeight * static_cast<int>(line), area.width(), lineHeight);
        painter.drawText(row, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, layout.lines[line]);
    }
}

} // namespace vexa
