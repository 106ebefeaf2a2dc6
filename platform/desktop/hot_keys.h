#pragma once

// System-wide hot keys: a key combination claimed for the whole desktop and reported to its receiver at
// every press. Some desktops answer a claim at once (X11), others only after asking the user (a portal), so
// the answer to every claim arrives as an event.

#include <cstdint>
#include <functional>
#include <string>

namespace vexa::platform {

// Hot-key modifiers, combined with OR.
inline constexpr unsigned MOD_ALT = 0x1;
inline constexpr unsigned MOD_CONTROL = 0x2;
inline constexpr unsigned MOD_SHIFT = 0x4;
inline constexpr unsigned MOD_WIN = 0x8;

// The window a hot key is reported to, as the caller names it; the desktop only hands it back.
using HotKeyReceiver = std::uint64_t;

struct HotKeyEvent {
    HotKeyReceiver receiver = 0;
    int id = 0;
    unsigned modifiers = 0;
    unsigned virtualKey = 0;

    bool operator==(const HotKeyEvent&) const = default;
};

// The desktop's final word on one RegisterHotKey.
struct HotKeyAnswer {
    HotKeyReceiver receiver = 0;
    int id = 0;
    bool registered = false;
    std::string reason{}; // why the desktop refused, for people to read; empty when registered
    // The keys that set the hot key off as the desktop describes them, where the desktop (or its user) chose
    // them; empty where the claimed combination holds as it stands.
    std::string trigger{};

    bool operator==(const HotKeyAnswer&) const = default;
};

using HotKeyHandler = std::function<void(const HotKeyEvent&)>;
using HotKeyAnswerHandler = std::function<void(const HotKeyAnswer&)>;

class HotKeys {
public:
    virtual ~HotKeys() = default;

    // Claims the key combination for the whole desktop. False when the claim fails at once: the modifiers
    // hold other bits than MOD_*, the key has no counterpart on this keyboard (0 never has), the receiver
    // already uses the id, or this or another program already owns the combination. True when it is
    // registered or still waits for the desktop's answer. Every claim is answered once through the answer
    // handler.
    virtual bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) = 0;
    virtual bool UnregisterHotKey(HotKeyReceiver receiver, int id) = 0;

    // Called for every press of a registered combination (key repeat included), on the thread that created
    // the desktop, from its Qt event loop.
    virtual void setHotKeyHandler(HotKeyHandler handler) = 0;

    // Called with the answer to each claim, from the event loop, never from inside RegisterHotKey.
    virtual void setHotKeyAnswerHandler(HotKeyAnswerHandler handler) = 0;
};

} // namespace vexa::platform
