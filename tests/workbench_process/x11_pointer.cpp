#include "tests/workbench_process/x11_pointer.h"

#include "tests/input/x11_desktop.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>
// Xlib defines None, Bool and Status as macros, so it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace vexa::test {

X11Pointer::X11Pointer(const std::string& displayName) : m_display(XOpenDisplay(displayName.c_str())) {}

X11Pointer::~X11Pointer() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

void X11Pointer::moveTo(QPoint point) {
    XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, point.x(), point.y());
    XSync(m_display, False);
}

// The click goes through the connection that moved the pointer and is waited for: the server takes one
// client's requests in order, but another connection's pointer move could overtake it and carry the
// click to wherever the pointer goes next.
void X11Pointer::click() {
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    XSync(m_display, False);
}

void X11Pointer::clickAt(QPoint point) {
    moveTo(point);
    click();
}

std::vector<QRect> X11Pointer::shownWindows() {
    std::vector<QRect> shown;
    for (const ShownWindow& window : topLevelWindows(m_display)) {
        // A window manager keeps helper windows of its own off the screen; no user sees them.
        if (window.rect.right() >= 0 && window.rect.bottom() >= 0) {
            shown.push_back(window.rect);
        }
    }
    return shown;
}

QByteArray X11Pointer::pixels(const QRect& area) {
    // The area must lie wholly on the screen, or Xlib raises a BadMatch error.
    XImage* image =
        XGetImage(m_display, DefaultRootWindow(m_display), area.x(), area.y(), static_cast<unsigned>(area.width()),
                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    // The bytes are copied because XDestroyImage frees the image's own data.
    QByteArray bytes(image->data, static_cast<qsizetype>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
}

std::optional<QRect> X11Pointer::waitForWindowAt(QPoint corner) {
    std::optional<QRect> found;
    eventually(
        [&] {
            QCoreApplication::processEvents();
            for (const QRect& window : shownWindows()) {
                if (window.topLeft() == corner) {
                    // If several windows share the corner, the last one listed is kept.
                    found = window;
                }
            }
            return found.has_value();
        },
        {std::chrono::milliseconds(60000), std::chrono::milliseconds(20)});
    return found;
}

} // namespace vexa::test
