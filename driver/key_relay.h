#pragma once

// What the driver does with the events of a real keyboard it holds. A key the picture has is routed like a
// key of the simulated keyboard: marked, it becomes an event word for the reader of the device and its
// events are held back; unmarked, or with nobody reading, it is sent on. Every other event (keys the
// picture does not have, scan codes, reports) is sent on to the virtual keyboard unchanged and in order.
// The reader's hot key is picked out first (hot_key_watch.h). Repeats and the release follow the press: a key pressed
// on the virtual keyboard is repeated and released there, whatever the mask says by then, so a mask change, a session
// lock or a reader going away never leaves a key half pressed.

#include "driver/driver_core.h"
#include "driver/hot_key_watch.h"
#include "driver/linux_key_map.h"
#include "platform/keyboard/keyboard.h"

#include <bitset>
#include <span>
#include <vector>

namespace vexa::driver {

class KeyRelay {
public:
    KeyRelay(DriverCore& core, const LinuxKeyMap& keys, platform::InputEventSink& sink);

    // Events read off the keyboard, in order; false when the virtual keyboard did not take its share.
    bool relay(std::span<const input_event> events);
    // Lets go of every key held, as if the person had: released on the virtual keyboard, or reported as
    // released to the reader. For a keyboard that is unplugged, given back or left at the end.
    void letGoOfAll();
    // Backspace, Escape and Enter held together: the person wants the keyboard back whatever the mask.
    bool panicChordHeld() const;

private:
    void relayKey(const input_event& event);

    DriverCore& m_core;
    const LinuxKeyMap& m_keys;
    platform::InputEventSink& m_sink;
    std::bitset<KEY_CNT> m_held;      // down on the real keyboard
    std::bitset<KEY_CNT> m_onVirtual; // down on the virtual keyboard
    std::vector<input_event> m_out;   // this batch's events for the virtual keyboard
    HotKeyWatch m_hotKey;
};

} // namespace vexa::driver
