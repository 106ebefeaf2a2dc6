#pragma once

// Whether an XEmbed tray manages the screen's tray: the owner of the selection _NET_SYSTEM_TRAY_S<screen>.
// A tray that starts announces itself with a MANAGER message to the root window; one that ends destroys
// its window. Both come on a connection of this watch's own, read from the Qt event loop of the creating
// thread. Without an X display (offscreen, Wayland) no tray is ever there.

#include <functional>
#include <memory>

struct _XDisplay;
class QSocketNotifier;

namespace vexa::platform {

class XEmbedTrayWatch {
public:
    explicit XEmbedTrayWatch(std::function<void()> changed);
    ~XEmbedTrayWatch();
    XEmbedTrayWatch(const XEmbedTrayWatch&) = delete;
    XEmbedTrayWatch& operator=(const XEmbedTrayWatch&) = delete;

    bool trayPresent() const { return m_owner != 0; }

private:
    // Takes the selection's owner as it is now and hears when its window goes.
    void followOwner();
    void processEvents();
    void close();

    static void connectionLost(_XDisplay* display, void* watch);

    std::function<void()> m_changed;
    _XDisplay* m_display = nullptr;
    unsigned long m_selection = 0;
    unsigned long m_manager = 0;
    unsigned long m_owner = 0;
    bool m_lost = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vexa::platform
