#include "platform/desktop/x11_desktop.h"
#include "platform/desktop/x11_error_trap.h"
#include "platform/desktop/x11_properties.h"
#include "platform/log/debug_log.h"

#include <algorithm>
#include <vector>

// Xlib's macros (None, Bool, Status, ...) clash with other names: it comes after every other header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The window manager of the X display decides what the focused window may do: it lists the allowed
// actions on the window (_NET_WM_ALLOWED_ACTIONS) and carries out requests sent to the root window.

namespace vexa::platform {

namespace {

// _NET_WM_STATE's action and the source that says "an application asks", as the window manager reads them.
constexpr long NET_WM_STATE_ADD = 1;
constexpr long SOURCE_APPLICATION = 1;
// Far more than any window manager lists; a longer list is read as far as this.
constexpr long MAX_ATOMS = 256;

bool contains(const std::vector<unsigned long>& atoms, Atom atom) {
    return atom != None && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

std::optional<ForegroundInfo> readFocusedWindow(Display* display) {
    const Window root = DefaultRootWindow(display);
    const PropertyItems active = readItems(display, root, atom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
    if (active.failed || active.items.empty() || active.items.front() == None) {
        return std::nullopt;
    }
    const Window window = active.items.front();
    const PropertyItems allowed =
        readItems(display, window, atom(display, "_NET_WM_ALLOWED_ACTIONS"), XA_ATOM, MAX_ATOMS);
    const PropertyItems types = readItems(display, window, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, MAX_ATOMS);
    if (allowed.failed || types.failed) {
        return std::nullopt;
    }
    std::uint32_t style = 0;
    if (contains(allowed.items, atom(display, "_NET_WM_ACTION_MAXIMIZE_HORZ")) &&
        contains(allowed.items, atom(display, "_NET_WM_ACTION_MAXIMIZE_VERT"))) {
        style |= WS_MAXIMIZEBOX;
    }
    if (contains(allowed.items, atom(display, "_NET_WM_ACTION_MINIMIZE"))) {
        style |= WS_MINIMIZEBOX;
    }
    const bool isDesktop = window == root || contains(types.items, atom(display, "_NET_WM_WINDOW_TYPE_DESKTOP"));
    return ForegroundInfo{window, style, isDesktop};
}

// Both directions at once, as one request, the way a window manager's own maximise button does it.
void requestMaximised(Display* display, std::uint64_t window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = NET_WM_STATE_ADD;
    event.xclient.data.l[1] = static_cast<long>(atom(display, "_NET_WM_STATE_MAXIMIZED_VERT"));
    event.xclient.data.l[2] = static_cast<long>(atom(display, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    event.xclient.data.l[3] = SOURCE_APPLICATION;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

Display* X11Desktop::commandDisplay() {
    Display* display = this->display();
    if (display == nullptr && !m_saidNoCommands) {
        m_saidNoCommands = true;
        warningLog(displayNamed() ? "Lookout: maximise and minimise do nothing: the X display cannot be reached"
                                  : "Lookout: maximise, minimise and bringing a player to the front do nothing: no X "
                                    "display (DISPLAY is not set)");
    }
    return display;
}

std::optional<ForegroundInfo> X11Desktop::focusedWindow() {
    Display* display = commandDisplay();
    if (display == nullptr) {
        return std::nullopt;
    }
    const std::optional<ForegroundInfo> focused = readFocusedWindow(display);
    if (closeIfLost()) {
        return std::nullopt;
    }
    deliverQueuedEventsLater();
    return focused;
}

void X11Desktop::sendSysCommand(std::uint64_t window, std::uint32_t command) {
    Display* display = commandDisplay();
    if (display == nullptr) {
        return;
    }
    X11ErrorTrap trap(display);
    if (command == SC_MAXIMIZE) {
        requestMaximised(display, window);
    } else if (command == SC_MINIMIZE) {
        XIconifyWindow(display, window, DefaultScreen(display));
    }
    // The trap's wait sends the request; a window that vanished meanwhile is no reason to stop.
    trap.failed();
    if (!closeIfLost()) {
        deliverQueuedEventsLater();
    }
}

// A player's window on the message bus names no X window, so there is nothing to raise.
void X11Desktop::bringToFront(std::uint64_t) {
    if (!displayNamed()) {
        commandDisplay();
        return;
    }
    if (!m_saidNoPlayerWindow) {
        m_saidNoPlayerWindow = true;
        warningLog("Lookout: bringing a player to the front does nothing: its window on the message bus is no X "
                   "window");
    }
}

} // namespace vexa::platform
