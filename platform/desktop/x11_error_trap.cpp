/*
 * Sorts the errors that Xlib reports through process-wide handlers by the display they belong to.
 * A trap installs its handler when built, failed() tells whether an error arrived, and destruction
 * puts the earlier handler back. Broken connections take a second handler, which stays installed
 * from the first surviving display to the last.
 */
#include "platform/desktop/x11_error_trap.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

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

std::vector<Display*> g_survivingDisplays;
XIOErrorHandler g_previousConnectionHandler = nullptr;

int recordConnectionLoss(Display* display) {
    if (std::find(g_survivingDisplays.begin(), g_survivingDisplays.end(), display) != g_survivingDisplays.end()) {
        // Returning lets Xlib go on to the exit handler set for this display, which is `lost`.
        return 0;
    }
    return g_previousConnectionHandler != nullptr ? g_previousConnectionHandler(display) : 0;
}

} // namespace

void surviveConnectionLoss(Display* display, void (*lost)(Display* display, void* context), void* context) {
    if (g_survivingDisplays.empty()) {
        g_previousConnectionHandler = XSetIOErrorHandler(recordConnectionLoss);
    }
    g_survivingDisplays.push_back(display);
    XSetIOErrorExitHandler(display, lost, context);
}

void forgetConnection(Display* display) {
    std::erase(g_survivingDisplays, display);
    if (!g_survivingDisplays.empty()) {
        return;
    }
    // Put the earlier handler back unless someone replaced ours meanwhile.
    const XIOErrorHandler current = XSetIOErrorHandler(g_previousConnectionHandler);
    // Xlib has no getter for this handler, so the swap itself shows which one was installed.
    if (current != recordConnectionLoss) {
        XSetIOErrorHandler(current);
    }
}

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display) {
    g_trappedDisplay = display;
    g_errorSeen = false;
    g_previousHandler = XSetErrorHandler(recordError);
}

X11ErrorTrap::~X11ErrorTrap() {
    // Errors arrive asynchronously: they are drained while recordError is still installed, or late
    // ones would reach the earlier handler.
    XSync(m_display, False);
    XSetErrorHandler(g_previousHandler);
    g_trappedDisplay = nullptr;
}

bool X11ErrorTrap::failed() {
    XSync(m_display, False);
    const bool seen = g_errorSeen;
    // Cleared so that the next call reports only newer errors.
    g_errorSeen = false;
    return seen;
}

} // namespace vexa::platform
