/*
 * Tracks which window owns the tray selection and calls back when that changes. The constructor
 * takes the current owner, then a socket notifier runs processEvents() whenever the private X
 * connection becomes readable. That asks for the owner again after an announcement or the end of
 * the owner's window. A lost connection merely sets m_lost; processEvents() then closes everything
 * and reports the change.
 */
#include "platform/tray/xembed_tray_watch.h"

#include "platform/desktop/x11_error_trap.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>

#include <string>
#include <utility>

namespace vexa::platform {

XEmbedTrayWatch::XEmbedTrayWatch(std::function<void()> changed) : m_changed(std::move(changed)) {
    // Qt docks its icon through its own X connection; on any other platform there is no XEmbed.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr) {
        return;
    }
    surviveConnectionLoss(m_display, &XEmbedTrayWatch::connectionLost, this);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(m_display));
    m_selection = XInternAtom(m_display, selection.c_str(), False);
    m_manager = XInternAtom(m_display, "MANAGER", False);
    // Selected before the owner is first asked for, so a tray starting in between still has its
    // announcement queued.
    XSelectInput(m_display, DefaultRootWindow(m_display), StructureNotifyMask);
    followOwner();
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { processEvents(); });
}

XEmbedTrayWatch::~XEmbedTrayWatch() {
    close();
}

void XEmbedTrayWatch::followOwner() {
    X11ErrorTrap trap(m_display);
    // An owner whose window went between the question and the watch on it is asked for again.
    do {
        m_owner = XGetSelectionOwner(m_display, m_selection);
        if (m_owner != 0) {
            XSelectInput(m_display, m_owner, StructureNotifyMask);
        }
    } while (trap.failed() && !m_lost);
}

void XEmbedTrayWatch::processEvents() {
    bool changed = false;
    // Drains the queue, as the notifier sees only the socket and not events Xlib has already read
    // from it.
    while (!m_lost && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        const bool announced = event.type == ClientMessage && event.xclient.message_type == m_manager &&
                               static_cast<unsigned long>(event.xclient.data.l[1]) == m_selection;
        const bool ended = event.type == DestroyNotify && event.xdestroywindow.window == m_owner;
        if (announced || ended) {
            const unsigned long before = m_owner;
            followOwner();
            // An announcement that leaves the same owner in place is not reported.
            changed = changed || m_owner != before;
        }
    }
    if (m_lost) {
        close();
        changed = true;
    }
    if (changed) {
        m_changed();
    }
}

void XEmbedTrayWatch::close() {
    // The notifier goes before XCloseDisplay() closes the descriptor it watches.
    m_notifier.reset();
    m_owner = 0;
    if (m_display != nullptr) {
        forgetConnection(m_display);
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

void XEmbedTrayWatch::connectionLost(_XDisplay*, void* watch) {
    static_cast<XEmbedTrayWatch*>(watch)->m_lost = true;
}

} // namespace vexa::platform
