/*
 * Turns one press into a series with a single-shot timer: pressed arms it with the delay, and each
 * firing arms it again with the interval until a release or stop ends it.
 */
#include "hookbox/key_repeat.h"

namespace vexa::hookbox {

KeyRepeat::KeyRepeat(std::function<void(std::uint8_t vk)> repeat) : m_repeat(std::move(repeat)) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
}

void KeyRepeat::setSettings(const RepeatSettings& settings) {
    stop();
    m_settings = settings;
}

void KeyRepeat::pressed(std::uint8_t keycode, std::uint8_t vk) {
    if (!repeats(keycode)) {
        return;
    }
    m_keycode = keycode;
    m_vk = vk;
    m_timer.start(m_settings.delay);
}

void KeyRepeat::released(std::uint8_t keycode) {
    if (keycode == m_keycode) {
        stop();
    }
}

void KeyRepeat::stop() {
    m_timer.stop();
    m_keycode = 0;
}

// A keyboard that repeats with no pause between two presses does not repeat at all.
bool KeyRepeat::repeats(std::uint8_t keycode) const {
    // Keycode 38, for example, is bit 6 of byte 4.
    return m_settings.enabled && m_settings.interval.count() > 0 &&
           (m_settings.keys[keycode / 8] & (1u << (keycode % 8))) != 0;
}

void KeyRepeat::fire() {
    // Armed before the callback runs, so that a stop made from inside the callback is not undone
    // afterwards.
    m_timer.start(m_settings.interval);
    m_repeat(m_vk);
}

} // namespace vexa::hookbox
