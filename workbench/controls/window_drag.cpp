/*
 * Hands a left-button drag to the window manager when it accepts the request, and otherwise moves
 * the window itself from press to release.
 */
#include "workbench/controls/window_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace vexa {

void WindowDrag::press(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) {
        return;
    }
    QWindow* handle = m_window.windowHandle();
    if (handle != nullptr && handle->startSystemMove()) {
        return;
    }
    m_dragging = true;
    // Grabbing at (110, 70) with the window at (100, 50) stores (10, 20), which move() subtracts
    // from each new pointer position.
    m_grabOffset = event.globalPosition().toPoint() - m_window.pos();
}

void WindowDrag::move(const QMouseEvent& event) {
    if (m_dragging && event.buttons().testFlag(Qt::LeftButton)) {
        m_window.move(event.globalPosition().toPoint() - m_grabOffset);
    }
}

void WindowDrag::release(const QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) {
        m_dragging = false;
    }
}

} // namespace vexa
