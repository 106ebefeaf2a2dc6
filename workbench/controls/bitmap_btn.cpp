/*
 * Draws a button from four cut-out pictures plus a text and reports clicks and mouse moves to its
 * parent as window messages. Mouse, enabled and hide events, along with the setters, change a few
 * flags; currentFace and currentTextColor work out the look from these flags at each paint, so a
 * change of look needs no more than a flag and an update().
 */
#include "workbench/controls/bitmap_btn.h"

#include "workbench/controls/skin_text.h"
#include "workbench/controls/skin_window.h"
#include "workbench/controls/window_message.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {
namespace {

quintptr mouseKeyFlags(Qt::MouseButtons buttons) {
    quintptr flags = 0;
    flags |= buttons.testFlag(Qt::LeftButton) ? MK_LBUTTON : 0;
    flags |= buttons.testFlag(Qt::RightButton) ? MK_RBUTTON : 0;
    flags |= buttons.testFlag(Qt::MiddleButton) ? MK_MBUTTON : 0;
    return flags;
}

} // namespace

CBitmapBtn::CBitmapBtn(QWidget* parent) : QAbstractButton(parent) {
    prepareSkinnedPainting(this);
    // Without tracking, Qt reports moves only while a mouse button is held, and the parent would
    // miss the pointer passing over.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Inside the lambda, clicked() is this class's own private method, which hides the signal of
    // the same name, so the call does not emit the signal again.
    QObject::connect(this, &QAbstractButton::clicked, this, [this] { clicked(); });
}

void CBitmapBtn::SetFaces(const QRect& area, const QImage& normal, const QImage& over, const QImage& down,
                          const QImage& disabled) {
    // The order must match the Face enum, because painting uses the value of currentFace as the
    // index into m_faces.
    const QImage* pictures[] = {&normal, &over, &down, &disabled};
    for (int face = 0; face < 4; ++face) {
        m_faces[face] = pictures[face]->isNull() ? QImage() : pictures[face]->copy(area);
    }
    setGeometry(area);
    update();
}

void CBitmapBtn::SetText(const QString& text) {
    m_text = text;
    update();
}

void CBitmapBtn::SetHeldHover(bool held) {
    // Both flags are compared because the pointer can change m_hover alone: SetHeldHover(false) on
    // a button lit just by the pointer still has to darken it.
    if (m_heldHover == held && m_hover == held) {
        return;
    }
    m_heldHover = held;
    m_hover = held;
    update();
}

void CBitmapBtn::SetSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void CBitmapBtn::SetToolTipText(const QString& text) {
    setToolTip(text);
}

void CBitmapBtn::setHover(bool hover) {
    if (m_hover != hover) {
        m_hover = hover;
        update();
    }
}

// The first matching rule wins: selected, then m_current, then pressed, then hover. While
// m_current is set, a press does not show the down face and a held hover does not light the
// button.
CBitmapBtn::Face CBitmapBtn::currentFace() const {
    const Face resting = isEnabled() ? FACE_NORMAL : FACE_DISABLED;
    if (m_selected) {
        return FACE_DOWN;
    }
    if (m_current) {
        return m_hover ? FACE_OVER : resting;
    }
    if (isDown()) {
        return FACE_DOWN;
    }
    return (m_hover || m_heldHover) ? FACE_OVER : resting;
}

quint32 CBitmapBtn::currentTextColor() const {
    // Tested before the face, so a disabled button that is selected shows its down face with the
    // disabled text colour.
    if (!isEnabled()) {
        return DISABLED_TEXT_COLOR;
    }
    switch (currentFace()) {
    case FACE_DOWN:
        return m_pressedTextColor;
    case FACE_OVER:
        return m_hoverTextColor;
    default:
        return m_normalTextColor;
    }
}

void CBitmapBtn::drawText(QPainter& painter) const {
    const QString face = QString::fromLatin1(m_fontChoice == 1 ? FACE_ARIAL : FACE_CAPTION);
    painter.setFont(skinFont(face, m_fontHeight, m_fontWeight));
    painter.setPen(colorFromColorRef(currentTextColor()));
    // The caller's rectangle replaces all placement below, so m_textAlignment and m_textXOffset
    // have no effect in this mode.
    if (m_textRectMode) {
        drawSingleLine(painter, m_textRect, m_text, Qt::AlignLeft);
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const int textWidth = metrics.horizontalAdvance(m_text);
    if (m_textAlignment == 2 || m_textAlignment == 3) {
        painter.save();
        // With the origin at the centre, the rectangle takes the button's sides swapped: a button
        // 20 wide and 100 high gives (-50, -10, 100, 20), which covers it exactly after the
        // quarter turn.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_textAlignment == 2 ? -90 : 90);
        painter.drawText(QRect(-height() / 2 + m_textXOffset, -width() / 2, height(), width()),
                         Qt::AlignCenter | Qt::TextSingleLine, m_text);
        painter.restore();
        return;
    }
    int x = (width() - textWidth) / 2;
    if (m_textAlignment == 4) {
        x = 0;
    } else if (m_textAlignment == 5) {
        x = width() - textWidth;
    }
    // A text 40 wide in a button 100 wide starts at x = 30; with an offset of 5 the area starts at
    // 35 and is 65 wide, up to the right edge.
    const QRect area(x + m_textXOffset, 0, width() - x - m_textXOffset, height());
    drawSingleLine(painter, area, m_text, Qt::AlignLeft);
}

void CBitmapBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QImage& face = m_faces[currentFace()];
    if (!face.isNull()) {
        painter.drawImage(0, 0, face);
    }
    if (!m_text.isEmpty()) {
        drawText(painter);
    }
}

void CBitmapBtn::clicked() {
    // Cleared before the parent is told, so its handler already finds the button in its ordinary
    // look.
    m_current = false;
    sendToParent(this, {WM_COMMAND, 0, vexa::windowHandle(this)});
}

void CBitmapBtn::mouseMoveEvent(QMouseEvent* event) {
    // During a press Qt keeps sending moves from outside the button, and those must not light it.
    if (rect().contains(event->position().toPoint())) {
        setHover(true);
    }
    QAbstractButton::mouseMoveEvent(event);
    const QPoint screen = event->globalPosition().toPoint();
    postToParent(this,
                 {WM_MOUSEMOVE, mouseKeyFlags(event->buttons()),
                  static_cast<qintptr>(makeLong(static_cast<quint32>(screen.x()), static_cast<quint32>(screen.y())))});
}

void CBitmapBtn::enterEvent(QEnterEvent* event) {
    // A disabled button still hears the pointer come; it takes no click, so it does not light up.
    setHover(isEnabled());
    QAbstractButton::enterEvent(event);
}

void CBitmapBtn::leaveEvent(QEvent* event) {
    setHover(false);
    QAbstractButton::leaveEvent(event);
}

void CBitmapBtn::hideEvent(QHideEvent* event) {
    // Hidden under the pointer, the button hears no leave.
    setHover(false);
    QAbstractButton::hideEvent(event);
}

void CBitmapBtn::changeEvent(QEvent* event) {
    // currentFace lets hover win over the disabled face, so a hover left set here would keep a
    // disabled button lit.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        setHover(false);
    }
    QAbstractButton::changeEvent(event);
}

} // namespace vexa
