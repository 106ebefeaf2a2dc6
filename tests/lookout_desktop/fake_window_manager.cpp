/*
 * Plays the window manager on its own X connection. The constructor claims the root window and
 * publishes the supported atoms; the tests then add, activate and destroy windows. requests()
 * collects the client messages that arrive and turns them into text. Each change ends with XSync,
 * so the server has processed it before the method returns.
 */
#include "tests/lookout_desktop/fake_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace vexa::test {

namespace {

// Global because an Xlib error handler gets no user pointer; it must be cleared before each
// attempt.
bool g_redirectRefused = false;

// BadAccess is the server's answer when another client already holds the redirect. Returning keeps
// the process alive, whereas Xlib's default handler would exit.
int noteRefusal(Display*, XErrorEvent* error) {
    g_redirectRefused = error->error_code == BadAccess;
    return 0;
}

// Format 32 data is passed to Xlib as an array of longs, which Atom matches even where long has 64
// bits. An empty list still creates the property, with no atoms in it.
void setAtoms(Display* display, Window window, const char* property, const std::vector<std::string>& names) {
    std::vector<Atom> atoms;
    for (const std::string& name : names) {
        atoms.push_back(XInternAtom(display, name.c_str(), False));
    }
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

} // namespace

FakeWindowManager::FakeWindowManager(const std::string& displayName) {
    m_display = XOpenDisplay(displayName.c_str());
    if (m_display == nullptr) {
        return;
    }
    const Window root = DefaultRootWindow(m_display);
    // Only one client may redirect the root window's children: that makes a client the window manager.
    g_redirectRefused = false;
    const XErrorHandler previous = XSetErrorHandler(noteRefusal);
    XSelectInput(m_display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // XSelectInput only queues the request. The round trip brings any refusal back while
    // noteRefusal is still installed; without it the error would reach the previous handler.
    XSync(m_display, False);
    XSetErrorHandler(previous);
    m_running = !g_redirectRefused;
    // The window states are left out, so that nobody has named _NET_WM_STATE and its values before Lookout's
    // first maximise: it must name them itself, as on a server where no other client did.
    setAtoms(m_display, root, "_NET_SUPPORTED",
             {"_NET_ACTIVE_WINDOW", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_HORZ",
              "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_WINDOW_TYPE", "_NET_WM_PID"});
    XSync(m_display, False);
}

FakeWindowManager::~FakeWindowManager() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

unsigned long FakeWindowManager::addWindow(const std::vector<std::string>& allowedActions, const std::string& type,
                                           unsigned long processId) {
    const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 60, 40, 0, 0, 0);
    setAtoms(m_display, window, "_NET_WM_ALLOWED_ACTIONS", allowedActions);
    if (!type.empty()) {
        setAtoms(m_display, window, "_NET_WM_WINDOW_TYPE", {type});
    }
    if (processId != 0) {
        XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&processId), 1);
    }
    // The redirect does not apply to the client that selected it, so the window is mapped
    // directly.
    XMapWindow(m_display, window);
    XSync(m_display, False);
    return window;
}

void FakeWindowManager::activate(unsigned long window) {
    // Only the property changes; the input focus is not moved.
    XChangeProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
    XSync(m_display, False);
}

void FakeWindowManager::destroy(unsigned long window) {
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
}

std::vector<std::string> FakeWindowManager::requests(std::chrono::milliseconds wait) {
    std::vector<std::string> lines;
    pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
    // XPending comes first because events already read into Xlib's queue no longer make the socket
    // readable. The wait starts again after each event, so with 300 ms the call returns once 300
    // ms pass in silence.
    while (XPending(m_display) > 0 || poll(&connection, 1, static_cast<int>(wait.count())) == 1) {
        XEvent event;
        XNextEvent(m_display, &event);
        // The root selection also brings window notices and redirected requests; they are dropped,
        // but they still restart the wait.
        if (event.type != ClientMessage) {
            continue;
        }
        const XClientMessageEvent& message = event.xclient;
        const std::string name = atomName(static_cast<long>(message.message_type));
        std::string line = std::to_string(message.window) + " " + name;
        // This message carries an action, two atoms and a source, as in "1
        // _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ 1"; for others only the first
        // value is kept.
        if (name == "_NET_WM_STATE") {
            line += " " + std::to_string(message.data.l[0]) + " " + atomName(message.data.l[1]) + " " +
                    atomName(message.data.l[2]) + " " + std::to_string(message.data.l[3]);
        } else {
            line += " " + std::to_string(message.data.l[0]);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string FakeWindowManager::atomName(long atom) {
    // A request may leave its second atom at 0. Asking the server for that name would raise a
    // BadAtom error.
    if (atom == None) {
        return "0";
    }
    char* name = XGetAtomName(m_display, static_cast<Atom>(atom));
    // Copied before XFree releases Xlib's buffer.
    const std::string text = name != nullptr ? name : "?";
    if (name != nullptr) {
        XFree(name);
    }
    return text;
}

} // namespace vexa::test
