#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

namespace vexa {

// Moves a frameless window while the left button is held on its own surface, as a drag on a caption
// would. The window manager moves it where it can; elsewhere (offscreen) the window follows the pointer.
class WindowDrag {
public:
    explicit WindowDrag(QWidget& window) : m_window(window) {}

    // Call from the window's mouse handlers.
    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release(const QMouseEvent& event);

    bool dragging() const { return m_dragging; }

private:
    QWidget& m_window;
    bool m_dragging = false;
    QPoint m_grabOffset;
};

} // namespace vexa
