#include "driver/key_relay.h"

namespace vexa::driver {

KeyRelay::KeyRelay(DriverCore& core, const LinuxKeyMap& keys, platform::InputEventSink& sink)
    : m_core(core), m_keys(keys), m_sink(sink) {}

bool KeyRelay::relay(std::span<const input_event> events) {
    m_out.clear();
    for (const input_event& event : events) {
        if (event.type == EV_KEY && event.code < KEY_CNT) {
            relayKey(event);
        } else {
            m_out.push_back(event);
        }
    }
    return m_out.empty() || m_sink.write(m_out);
}

void KeyRelay::relayKey(const input_event& event) {
    const std::uint16_t key = event.code;
    if (m_hotKey.take(event, m_held, m_core)) {
        m_held.set(key, event.value != 0);
        return;
    }
    const std::uint8_t deviceKey = m_keys.deviceKeyCode(key);
    if (event.value == 1) {
        m_held.set(key);
        if (deviceKey == 0 || m_core.keyDown(deviceKey) != Route::Reported) {
            m_onVirtual.set(key);
            m_out.push_back(event);
        }
        return;
    }
    if (event.value == 0) {
        // A release without its press (the key was down before the keyboard was taken) has nowhere to go.
        if (!m_held.test(key)) {
            return;
        }
        m_held.reset(key);
        if (deviceKey != 0) {
            m_core.keyUp(deviceKey);
        }
    }
    if (m_onVirtual.test(key)) {
        m_onVirtual.set(key, event.value != 0);
        m_out.push_back(event);
    }
}

void KeyRelay::letGoOfAll() {
    std::vector<input_event> releases;
    for (std::uint16_t key = 0; key < KEY_CNT; ++key) {
        if (m_held.test(key)) {
            releases.push_back(input_event{{}, EV_KEY, key, 0});
            // A report after each release makes it a complete event of its own. The held marks are
            // cleared in relay(), not here.
            releases.push_back(input_event{{}, EV_SYN, SYN_REPORT, 0});
        }
    }
    relay(releases);
}

bool KeyRelay::panicChordHeld() const {
    return m_held.test(KEY_BACKSPACE) && m_held.test(KEY_ESC) && m_held.test(KEY_ENTER);
}

} // namespace vexa::driver
