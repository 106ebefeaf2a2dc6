/*
 * Paints one of four pictures according to the mouse and enabled state, and reports clicks to the
 * parent. Mouse events, the hover timer and enabled changes set m_state; currentPicture combines
 * it with the latch to pick what paintEvent draws under the caption. Moves also go through the
 * base class's trackMove, whose inside flag decides the face at the next move of a plain button.
 * Hit tests use the base class's region, so while that is empty no press changes the face and no
 * release sends a command.
 */
#include "workbench/controls/rgn_button.h"

#include "workbench/controls/key_caption.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_text.h"
#include "workbench/controls/window_message.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexa {

CRgnButton::CRgnButton(QWidget* parent) : CRgnWnd(parent), m_hoverTimer(this) {
    m_hoverTimer.setObjectName(QStringLiteral("hoverTimer"));
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(HOVER_TIMEOUT_MS);
    QObject::connect(&m_hoverTimer, &QTimer::timeout, this, [this] { hoverTimeout(); });
}

void CRgnButton::SetPictures(const QString& normal, const QString& hover, const QString& pressed,
                             const QString& disabled) {
    m_normalPath = normal;
    m_hoverPath = hover;
    m_pressedPath = pressed;
    m_disabledPath = disabled;
    m_normal = LoadPictureHandle(normal);
    m_hover = LoadPictureHandle(hover);
    m_pressed = LoadPictureHandle(pressed);
    m_disabled = LoadPictureHandle(disabled);
    update();
}

void CRgnButton::SetToolTipText(const QString& text) {
    setToolTip(text);
}

void CRgnButton::SetCaption(const QString& text, const QRect& area) {
    m_text = text;
    m_captionArea = area;
    update();
}

void CRgnButton::setState(int state) {
    // Mouse moves call this constantly; the comparison keeps an unchanged face from being
    // repainted each time.
    if (m_state != state) {
        m_state = state;
        update();
    }
}

void CRgnButton::press(const QPoint& point) {
    m_capturing = true;
    if (hitRegion().contains(point)) {
        m_state = STATE_PRESSED;
    } else {
        m_pressedInside = false;
    }
    update();
}

void CRgnButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        press(event->position().toPoint());
    }
}

void CRgnButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt reports the second press of a fast pair as a double click; treating it as a press lets
    // two quick clicks flip a toggle button twice.
    mousePressEvent(event);
}

void CRgnButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_capturing = false;
    m_pressedInside = false;
    // The latch depends on the pressed state, so this test has to come before m_state goes back to
    // STATE_NORMAL.
    if (m_toggleMode && m_state == STATE_PRESSED) {
        m_latched = !m_latched;
    }
    m_state = STATE_NORMAL;
    update();
    if (hitRegion().contains(event->position().toPoint())) {
        // Sent last, so that a parent reading the button in its handler finds the new latch and
        // the reset state.
        sendToParent(this, {WM_COMMAND, 0, vexa::windowHandle(this)});
    }
}

void CRgnButton::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    m_lastPoint = point;
    // A held toggle button keeps STATE_PRESSED while the pointer moves, because the release looks
    // for that state to flip the latch.
    if (m_toggleMode && m_state == STATE_PRESSED) {
        trackMove(point);
        return;
    }
    m_hoverTimer.stop();
    // The wanted state follows the previous move's inside flag, so right after a press the first move
    // shows the hover face and later moves inside show the pressed face.
    setState(m_pressedInside ? STATE_PRESSED : STATE_HOVER);
    m_hoverTimer.start();
    // The flag is updated after the face is chosen, so a drag across the edge shows one move late:
    // the first move outside still shows the pressed face, the second the hover face.
    trackMove(point);
}

void CRgnButton::leaveEvent(QEvent* event) {
    m_lastPoint = QPoint(-1, -1);
    // The timer of the last move may have run out while the pointer rested on the button; it runs once
    // more from here, so the hover face ends within its period of the pointer leaving.
    m_hoverTimer.start();
    CRgnWnd::leaveEvent(event);
}

void CRgnButton::hoverTimeout() {
    const bool inside = underMouse() && hitRegion().contains(m_lastPoint);
    // A held button keeps its hover face here, since the release resets the state anyway.
    if (!inside && m_state == STATE_HOVER && !m_capturing) {
        setState(STATE_NORMAL);
    }
}

void CRgnButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            setState(STATE_DISABLED);
        } else if (m_state == STATE_DISABLED) {
            setState(STATE_NORMAL);
        }
    }
    CRgnWnd::changeEvent(event);
}

const QImage& CRgnButton::currentPicture() const {
    // The latch outranks m_state, so a latched button shows the pressed picture even while hovered
    // or disabled.
    if (m_latched) {
        return m_pressed;
    }
    switch (m_state) {
    case STATE_HOVER:
        return m_hover;
    case STATE_PRESSED:
        return m_pressed;
    case STATE_DISABLED:
        return m_disabled;
    default:
        return m_normal;
    }
}

void CRgnButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& picture = currentPicture();
    if (!picture.isNull()) {
        painter.drawImage(0, 0, picture);
    }
    if (!m_text.isEmpty()) {
        const bool pressed = m_latched || m_state == STATE_PRESSED;
        painter.setPen(colorFromColorRef(pressed ? m_pressedTextColor : m_normalTextColor));
        drawKeyCaption(painter, m_captionArea, m_text);
    }
}

} // namespace vexa
