/*
 * Converts skin colours, sets up fonts and draws single lines of text. The substitutes apply to
 * the whole application and matter when a named face is not installed.
 */
#include "workbench/controls/skin_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace vexa {

QColor colorFromColorRef(quint32 colorRef) {
    // Red sits in the lowest byte and the top byte is ignored: 0x102030 gives red 48, green 32,
    // blue 16.
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

void installSkinFontSubstitutes() {
    QFont::insertSubstitutions(
        QString::fromLatin1(FACE_ARIAL),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QString::fromLatin1(FACE_CAPTION),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
}

QFont skinFont(const QString& face, int pixelHeight, int weight) {
    QFont font(face);
    // Qt rejects a pixel size of zero or less, so such heights become 1.
    font.setPixelSize(std::max(1, pixelHeight));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void drawSingleLine(QPainter& painter, const QRect& area, const QString& text, Qt::Alignment horizontal) {
    // The text is measured in the painter's current font, so the caller sets the font before this
    // call.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width());
    painter.drawText(area, static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

} // namespace vexa
