#pragma once

// Desktop services that profile switching builds on: the foreground window and the process that owns it,
// the list of running processes, the system-wide hot key and the lock state of the user's session; and
// the commands of the window keys on the focused window.

#include "platform/desktop/window_commands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexa::platform {

// Hot-key modifiers, combined with OR.
inline constexpr unsigned MOD_ALT = 0x1;
inline constexpr unsigned MOD_CONTROL = 0x2;
inline constexpr unsigned MOD_SHIFT = 0x4;
inline constexpr unsigned MOD_WIN = 0x8;

// Session events, the wParam of WM_WTSSESSION_CHANGE.
inline constexpr int WTS_CONSOLE_CONNECT = 1;
inline constexpr int WTS_CONSOLE_DISCONNECT = 2;
inline constexpr int WTS_SESSION_LOCK = 7;
inline constexpr int WTS_SESSION_UNLOCK = 8;

using ProcessId = std::uint32_t;

// The window a hot key is reported to, as the caller names it; the desktop only hands it back.
using HotKeyReceiver = std::uint64_t;

struct ForegroundWindow {
    std::uint64_t window = 0;
    ProcessId processId = 0; // 0 when the window does not say which process owns it
};

struct ProcessEntry {
    ProcessId processId = 0;
    // File name without folder, bytes as the file system holds them (UTF-8 in practice).
    std::string exeFile;

    bool operator==(const ProcessEntry&) const = default;
};

struct HotKeyEvent {
    HotKeyReceiver receiver = 0;
    int id = 0;
    unsigned modifiers = 0;
    unsigned virtualKey = 0;

    bool operator==(const HotKeyEvent&) const = default;
};

using HotKeyHandler = std::function<void(const HotKeyEvent&)>;
using SessionHandler = std::function<void(int event)>;

class Desktop : public WindowCommands {
public:
    virtual ~Desktop() = default;

    // None when there is no window system, no active window, or it vanished while being asked about.
    virtual std::optional<ForegroundWindow> foregroundWindow() = 0;

    // Every running process; one that ends while the list is being taken is left out.
    virtual std::vector<ProcessEntry> processSnapshot() = 0;

    // The entry `processSnapshot` would list for one process, at a fraction of the cost; none when the
    // process does not exist (any more). The automatic switch looks only at the foreground process, so it
    // asks for that one instead of taking the whole list every two seconds.
    virtual std::optional<std::string> executableName(ProcessId processId) = 0;

    // Claims the key combination for the whole desktop. Fails when the modifiers hold other bits than
    // MOD_*, when the key has no counterpart on this keyboard (0 never has), when the receiver already
    // uses the id, or when this or another program already owns the combination.
    virtual bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) = 0;
    virtual bool UnregisterHotKey(HotKeyReceiver receiver, int id) = 0;

    // Called for every press of a registered combination (key repeat included), on the thread that created
    // the desktop, from its Qt event loop.
    virtual void setHotKeyHandler(HotKeyHandler handler) = 0;

    // A handler starts the reports of lock, unlock, connect and disconnect (WTS_*) of the caller's session,
    // an empty one stops them. Delivered like hot keys.
    virtual void setSessionHandler(SessionHandler handler) = 0;

    // Why the foreground window, the window commands and the hot key cannot work here (no X display), or
    // none when they can.
    virtual std::optional<std::string> unavailableReason() = 0;
};

// The desktop of this machine: X11 for windows and hot keys, /proc for processes, logind on the system bus
// for the session. Needs a QCoreApplication for the delivery of hot keys and session events.
std::unique_ptr<Desktop> createSystemDesktop();

} // namespace vexa::platform
