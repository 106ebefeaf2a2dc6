/*
 * Acts as a tray by owning an X selection and broadcasting that it does, then collects dock
 * requests from its own display connection. No thread reads that connection: events wait in it
 * until dockRequests() is called, so a test has to poll.
 */
#include "tests/lookout_tray/fake_xembed_tray.h"

#include <X11/Xlib.h>

namespace vexa::test {

namespace {

constexpr long SYSTEM_TRAY_REQUEST_DOCK = 0;

} // namespace

FakeXEmbedTray::FakeXEmbedTray(const std::string& displayName) : m_display(XOpenDisplay(displayName.c_str())) {}

// Closing the connection also destroys the window and gives up the selection, which leaves it free
// for the next tray.
FakeXEmbedTray::~FakeXEmbedTray() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

bool FakeXEmbedTray::start() {
    if (m_display == nullptr) {
        return false;
    }
    const Window root = DefaultRootWindow(m_display);
    // Each screen has a selection of its own: screen 0 gives "_NET_SYSTEM_TRAY_S0".
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(m_display));
    const Atom selection = XInternAtom(m_display, name.c_str(), False);
    m_opcode = XInternAtom(m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
    m_window = XCreateSimpleWindow(m_display, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(m_display, selection, m_window, CurrentTime);
    // XSetSelectionOwner reports no result, so ownership is read back from the server.
    if (XGetSelectionOwner(m_display, selection) != m_window) {
        return false;
    }
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(m_window);
    // Reaches the clients that selected StructureNotifyMask on the root window, which is how one
    // already running learns of a new tray.
    XSendEvent(m_display, root, False, StructureNotifyMask, &manager);
    // Pushes the buffered announcement to the server; False keeps events that are already queued.
    XSync(m_display, False);
    return true;
}

// Drains what has arrived without blocking and adds it to the earlier requests, so each call
// returns the full list, repeats included. Without a display the list stays empty.
std::vector<unsigned long> FakeXEmbedTray::dockRequests() {
    while (m_display != nullptr && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == m_opcode &&
            event.xclient.data.l[1] == SYSTEM_TRAY_REQUEST_DOCK) {
            m_requests.push_back(static_cast<unsigned long>(event.xclient.data.l[2]));
        }
    }
    return m_requests;
}

} // namespace vexa::test
