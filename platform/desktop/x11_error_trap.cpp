#include "platform/desktop/x11_error_trap.h"

#include <X11/Xlib.h>

namespace vexa::platform {

namespace {

// Xlib keeps one error handler for the whole process; traps do not nest and all run on one thread.
Display* g_trappedDisplay = nullptr;
bool g_errorSeen = false;
XErrorHandler g_previousHandler = nullptr;

int recordError(Display* display, XErrorEvent* error) {
    if (display == g_trappedDisplay) {
        g_errorSeen = true;
        return 0;
    }
    return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display) {
    g_trappedDisplay = display;
    g_errorSeen = false;
    g_previousHandler = XSetErrorHandler(recordError);
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(m_display, False);
    XSetErrorHandler(g_previousHandler);
    g_trappedDisplay = nullptr;
}

bool X11ErrorTrap::failed() {
    XSync(m_display, False);
    const bool seen = g_errorSeen;
    g_errorSeen = false;
    return seen;
}

} // namespace vexa::platform
