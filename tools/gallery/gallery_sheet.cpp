/*
 * Turns widgets into pictures with transparent surroundings and lays labelled pictures out on one
 * page. Sheet::add() only records an entry and moves a cursor; nothing is drawn until render(),
 * which sizes the page from where the cursor ended.
 */
#include "tools/gallery/gallery_sheet.h"

#include "workbench/controls/skin_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace vexa::gallery {
namespace {

constexpr int MARGIN = 24;
constexpr int LABEL_HEIGHT = 22;
constexpr int TITLE_HEIGHT = 48;

} // namespace

QImage shapedGrab(QWidget* widget) {
    // The alpha channel is needed before clearing: a format without one could not hold transparent
    // pixels.
    QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRegion mask = widget->mask();
    // An empty mask means the widget is a plain rectangle, so the picture stays whole.
    if (!mask.isEmpty()) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setClipRegion(QRegion(picture.rect()) - mask);
        painter.fillRect(picture.rect(), Qt::transparent);
    }
    return picture;
}

Sheet::Sheet(QString title, int width) : m_title(std::move(title)), m_width(width), m_cursor(MARGIN, TITLE_HEIGHT) {}

void Sheet::add(const QString& label, const QImage& picture) {
    const QFontMetrics metrics(skinFont(QString::fromLatin1(FACE_ARIAL), 12, 400));
    const int width = std::max(picture.width(), metrics.horizontalAdvance(label));
    // The first picture of a row never wraps, however wide it is. With a page width of 1100 the
    // limit is x 1076: after a 500 wide picture the cursor is at 548, so a 600 wide one would end
    // at 1148 and moves down.
    if (m_cursor.x() > MARGIN && m_cursor.x() + width > m_width - MARGIN) {
        newRow();
    }
    // The stored point is the picture's corner; its label goes in the 22 pixels above it.
    m_entries.push_back({label, picture, m_cursor + QPoint(0, LABEL_HEIGHT)});
    m_cursor.rx() += width + MARGIN;
    m_rowHeight = std::max(m_rowHeight, picture.height() + LABEL_HEIGHT);
}

void Sheet::newRow() {
    m_cursor = QPoint(MARGIN, m_cursor.y() + m_rowHeight + MARGIN);
    m_rowHeight = 0;
}

QImage Sheet::render() const {
    int height = m_cursor.y() + m_rowHeight + MARGIN;
    QImage page(m_width, height, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(54, 57, 63));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 18, 700));
    painter.setPen(QColor(255, 175, 0));
    painter.drawText(QRect(MARGIN, 10, m_width - 2 * MARGIN, 28), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 12, 400));
    for (const Entry& entry : m_entries) {
        painter.setPen(QColor(200, 204, 212));
        painter.drawText(QRect(entry.at.x(), entry.at.y() - LABEL_HEIGHT, m_width - entry.at.x(), LABEL_HEIGHT - 4),
                         Qt::AlignLeft | Qt::AlignBottom, entry.label);
        painter.drawImage(entry.at, entry.picture);
    }
    return page;
}

} // namespace vexa::gallery
