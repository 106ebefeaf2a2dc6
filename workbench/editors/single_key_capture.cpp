/*
 * Decides for each keystroke whether it becomes the captured key, is ignored or leads to a
 * question, using the captured key, the key asked about and whether the question was put.
 */
#include "workbench/editors/single_key_capture.h"

namespace vexa {

void SingleKeyCapture::reset() {
    m_captured = 0;
    m_asked = 0;
    m_warned = false;
    m_confirmed = false;
}

SingleKeyCapture::Outcome SingleKeyCapture::offer(std::uint32_t code, bool released) {
    const auto key = static_cast<std::uint8_t>(code & 0xFF);
    // With A captured, pressing B asks; B's repeats and its release stop here, so holding B does
    // not take it as a second press. The release ends this, and the next B is taken.
    if (m_asked != 0 && key == m_asked) {
        if (released) {
            m_asked = 0;
        }
        return Outcome::IGNORED;
    }
    m_asked = 0;
    if (m_captured == 0 || key == m_captured) {
        accept(code);
        return Outcome::TAKEN;
    }
    if (m_warned) {
        accept(code);
        return Outcome::TAKEN_WITHOUT_ASKING;
    }
    m_warned = true;
    // If the asking keystroke is itself a release, no further release of it is due, so nothing is
    // left to ignore.
    m_asked = released ? 0 : key;
    return Outcome::ASK_TO_REPLACE;
}

void SingleKeyCapture::confirm(std::uint32_t code) {
    m_confirmed = true;
    accept(code);
}

} // namespace vexa
