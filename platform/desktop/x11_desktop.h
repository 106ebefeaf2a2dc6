#pragma once

// The window-system half of the desktop on X11: the active window as the window manager announces it
// (_NET_ACTIVE_WINDOW on the root window, _NET_WM_PID on that window, else the X server's own word on
// the window's client through the X-Resource extension), the window commands the window
// manager carries out for it, and hot keys as passive key grabs on the root window. It has one connection to the X
// server, opened on first use and given up when the server goes away, so that neither a missing display nor a lost one
// ends the program.
//
// Key presses arrive on the connection's socket, which a QSocketNotifier watches: they are delivered from
// the Qt event loop of the thread that created the desktop, without a thread or polling of their own.

#include "platform/desktop/foreground.h"
#include "platform/desktop/hot_key_table.h"
#include "platform/desktop/hot_keys.h"
#include "platform/desktop/window_commands.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
class QSocketNotifier;

namespace vexa::platform {

class X11Desktop {
public:
    // An empty name means the display in DISPLAY.
    explicit X11Desktop(std::string displayName = {});
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    std::optional<ForegroundWindow> foregroundWindow();
    // The window commands (x11_window_commands.cpp). Where they cannot work, the first call says once why on
    // standard error.
    std::optional<ForegroundInfo> focusedWindow();
    void sendSysCommand(std::uint64_t window, std::uint32_t command);
    void bringToFront(std::uint64_t busWindow);
    bool registerHotKey(const HotKeyEvent& registration);
    bool unregisterHotKey(HotKeyReceiver receiver, int id);
    void setHotKeyHandler(HotKeyHandler handler);
    std::optional<std::string> unavailableReason();

private:
    // X modifier masks of this keyboard: which of Mod1..Mod5 carry Alt, Super and the lock keys.
    struct ModifierMasks {
        unsigned alt = 0;
        unsigned super = 0;
        unsigned numLock = 0;
        unsigned scrollLock = 0;
    };
    struct Grab {
        HotKeyEvent registration;
        int keycode = 0;
        unsigned modifiers = 0;
    };

    // Whether a display is named at all, by the constructor or in DISPLAY.
    bool displayNamed() const;
    _XDisplay* display();
    // The display for the window commands; says once why they do nothing when there is none.
    _XDisplay* commandDisplay();
    void closeDisplay();
    bool closeIfLost();
    unsigned xModifiers(unsigned modifiers) const;
    std::vector<unsigned> lockCombinations() const;
    void readModifierMasks();
    bool grabAllLockStates(int keycode, unsigned modifiers);
    void ungrabAllLockStates(int keycode, unsigned modifiers);
    void processPendingEvents();
    void deliverQueuedEventsLater();
    void handleKeyPress(int keycode, unsigned state);

    static void connectionLost(_XDisplay* display, void* desktop);

    std::string m_displayName;
    _XDisplay* m_display = nullptr;
    bool m_lost = false;
    ModifierMasks m_masks;
    std::unique_ptr<QSocketNotifier> m_notifier;
    HotKeyTable m_hotKeys;
    std::vector<Grab> m_grabs;
    HotKeyHandler m_handler;
    bool m_saidNoCommands = false;
    bool m_saidNoPlayerWindow = false;
};

} // namespace vexa::platform
