/*
 * Paints a label as a link and opens its address on a click. Enter, move and leave events feed one
 * hover flag, which together with the visited flag and the underline mode decides colour and font
 * at each paint. A left release inside the label goes to open(), which sets the visited flag from
 * the result. Changes of text or address pass through fitToText(), which resizes the widget unless
 * automatic sizing is off.
 */
#include "workbench/controls/hyperlink.h"

#include "workbench/controls/hyperlink_open.h"
#include "workbench/controls/modal_run.h"
#include "workbench/controls/skin_text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {

CHyperLink::CHyperLink(QWidget* parent, platform::Shell& shell) : QLabel(parent), m_shell(shell) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void CHyperLink::SetURL(const QString& address) {
    m_address = address;
    // Text that is already there stays, so a caption set earlier survives a new address.
    if (text().isEmpty()) {
        setText(address);
    }
    setToolTip(GetURL());
    fitToText();
}

QString CHyperLink::GetURL() const {
    return m_address.isEmpty() ? text() : m_address;
}

void CHyperLink::SetText(const QString& text) {
    setText(text.isEmpty() ? m_address : text);
    setToolTip(GetURL());
    fitToText();
}

void CHyperLink::SetColours(quint32 link, quint32 visited, quint32 hover) {
    m_linkColour = link;
    m_visitedColour = visited;
    m_hoverColour = hover;
    update();
}

void CHyperLink::SetUnderline(int mode) {
    m_underline = mode;
    update();
}

void CHyperLink::SetVisited(bool visited) {
    m_visited = visited;
    update();
}

void CHyperLink::SetAutoSize(bool fitToText) {
    m_fitToText = fitToText;
    this->fitToText();
}

bool CHyperLink::underlined() const {
    return m_underline == UNDERLINE_ALWAYS || (m_underline == UNDERLINE_HOVER && m_over);
}

quint32 CHyperLink::currentTextColor() const {
    if (m_over) {
        return m_hoverColour;
    }
    return m_visited ? m_visitedColour : m_linkColour;
}

QFont CHyperLink::shownFont() const {
    QFont shown = font();
    shown.setUnderline(underlined());
    return shown;
}

void CHyperLink::fitToText() {
    if (!m_fitToText) {
        return;
    }
    // Measured with the underline whether or not it is showing, so that the size does not depend
    // on the hover state.
    QFont underlinedFont = font();
    underlinedFont.setUnderline(true);
    const QFontMetrics metrics(underlinedFont);
    const QSize size(metrics.horizontalAdvance(text()), metrics.height());
    QRect area = geometry();
    const Qt::Alignment shown = alignment();
    if (shown & Qt::AlignRight) {
        // QRect::right() is the last pixel inside, hence the + 1. An area from 100 with width 80
        // ends at 179; for a text 50 wide the left edge becomes 130, and setSize() below then
        // keeps 179 as the right edge.
        area.setLeft(area.right() + 1 - size.width());
    } else if (shown & Qt::AlignHCenter) {
        area.moveLeft(area.center().x() - size.width() / 2);
    }
    if (shown & Qt::AlignVCenter) {
        area.moveTop(area.center().y() - size.height() / 2);
    }
    area.setSize(size);
    setGeometry(area);
}

void CHyperLink::setOver(bool over) {
    if (m_over != over) {
        m_over = over;
        update();
    }
}

void CHyperLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(shownFont());
    painter.setPen(colorFromColorRef(currentTextColor()));
    painter.drawText(rect(), static_cast<int>(alignment() | Qt::TextSingleLine), text());
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    setOver(true);
    QLabel::enterEvent(event);
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held, move events keep coming from outside the widget, so the position
    // decides and not the mere arrival of the event.
    setOver(rect().contains(event->position().toPoint()));
    QLabel::mouseMoveEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    setOver(false);
    QLabel::leaveEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Dragging off the link before releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        open();
    }
}

void CHyperLink::open() {
    // Drops the hover look before the shell call and a possible message box.
    setOver(false);
    const int result = openHyperlinkAddress(m_shell, GetURL());
    // HYPERLINK_OPENED is 33 and passes the limit of 32, while the failure codes 2 and 31 do not.
    // A failed attempt also clears a visited mark set earlier.
    m_visited = result > HYPERLINK_OPENED_ABOVE;
    update();
    if (m_visited) {
        return;
    }
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, QString(), hyperlinkErrorMessage(result), QMessageBox::Ok, this);
    runModal(box);
}

} // namespace vexa
