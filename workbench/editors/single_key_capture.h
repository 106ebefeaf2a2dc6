#pragma once

// The single-key dialog's capture rule without its window. The first key, and the captured key again, are
// taken at once; another key asks the user once whether it is to replace the captured one, and every
// key after that question is taken without asking again, whatever the answer was.

#include <cstdint>

namespace vexa {

class SingleKeyCapture {
public:
    enum class Outcome {
        // Taken; the hook handler answers 1.
        TAKEN,
        // Taken without asking, because the question was asked already; the handler answers 0.
        TAKEN_WITHOUT_ASKING,
        // Not taken: ask whether the key is to replace the captured one; the handler answers 0.
        ASK_TO_REPLACE,
        // A repeat or the release of the key asked about; the handler answers 0.
        IGNORED
    };

    // Each showing of the dialog starts with no key and no question asked.
    void reset();

    // A keystroke: its code and whether it is a release.
    Outcome offer(std::uint32_t code, bool released);
    // Makes the low 8 bits of `code` the captured key.
    void accept(std::uint32_t code) { m_captured = static_cast<std::uint8_t>(code & 0xFF); }
    // The user answered the question with OK: the key is taken.
    void confirm(std::uint32_t code);

    // 0 while no key is captured.
    std::uint8_t captured() const { return m_captured; }
    bool warned() const { return m_warned; }
    bool confirmed() const { return m_confirmed; }

private:
    std::uint8_t m_captured = 0;
    // The key asked about, while it is held.
    std::uint8_t m_asked = 0;
    bool m_warned = false;
    bool m_confirmed = false;
};

} // namespace vexa
