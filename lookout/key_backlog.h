#pragma once

// The bound on the key presses that wait for Lookout's main window. Each key function blocks the window
// for its waits (a single key takes 100 ms), while the driver can report keys far faster; without a bound a
// burst of taps is carried out long after it was typed, into whatever window has the focus by then, and
// other programs' messages wait behind all of it. A press that finds the backlog full is dropped together
// with its release; the release of a press that was let through always follows it, since it may end a held
// macro. The words that are not key presses or releases (the tray and stop words) always pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vexa {

inline constexpr std::size_t KEY_BACKLOG_LIMIT = 64;

class KeyBacklog {
public:
    // On the thread that reads the driver: whether `word` goes on to the main window.
    bool Admit(std::uint32_t word);
    // On the main window's thread, as it takes a word to handle it. When the presses that wait are all
    // taken after some were dropped, one debug line says how many.
    void Taken(std::uint32_t word);

private:
    struct KeyState {
        bool pressPassed = false;  // a press went on and its release has not come yet
        bool pressDropped = false; // a press was dropped and its release has not come yet
    };
    static constexpr std::uint32_t HIGHEST_KEY_CODE = 158;

    std::mutex m_mutex;
    std::size_t m_waiting = 0;
    std::uint64_t m_dropped = 0;
    std::array<KeyState, HIGHEST_KEY_CODE + 1> m_keys{};
};

} // namespace vexa
