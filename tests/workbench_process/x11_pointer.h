#pragma once

// The pointer and the top-level windows of an X display, as a user at it sees and moves them.

#include <QByteArray>
#include <QRect>

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace vexa::test {

class X11Pointer {
public:
    explicit X11Pointer(const std::string& displayName);
    ~X11Pointer();
    X11Pointer(const X11Pointer&) = delete;
    X11Pointer& operator=(const X11Pointer&) = delete;

    bool connected() const { return m_display != nullptr; }

    // Moves the pointer there, as a hand on the mouse does: the windows under it see the motion.
    void moveTo(QPoint point);
    // A left click where the pointer is, taken by the server before this returns.
    void click();
    void clickAt(QPoint point);

    // The screen rectangles of the shown top-level windows.
    std::vector<QRect> shownWindows();
    // The pixels of a part of the screen, to tell whether it changed.
    QByteArray pixels(const QRect& area);
    // Waits (up to a minute: a busy machine may take long to show a window) until a shown top-level window
    // has its top-left corner at `corner`.
    std::optional<QRect> waitForWindowAt(QPoint corner);

private:
    _XDisplay* m_display = nullptr;
};

} // namespace vexa::test
