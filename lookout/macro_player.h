#pragma once

// Macro playback: a MACRO key replays its recorded events a number of times, or while its key is held,
// or until its key is pressed again. Repeats run on the main window's timers TIMER_MACRO_HOLD and
// TIMER_MACRO_TOGGLE; every play runs to its end on the main window's thread.

#include "common/settings/settings_block.h"
#include "lookout/key_actions.h"
#include "lookout/services.h"
#include "lookout/window_timers.h"

#include <cstdint>

namespace vexa {

inline constexpr std::uint32_t MACRO_TIMER_INTERVAL_MS = 10;

// The macro editor offers RepeatCount 0..9. A record from elsewhere may hold any value; playback takes
// at most this many repeats, so that one key press never blocks Lookout for more than ten plays.
inline constexpr std::uint32_t MAX_REPEAT_COUNT = 9;

// The pause after a play, by RepeatDelayIndex; other indexes pause not at all.
std::uint32_t repeatPauseMs(std::uint32_t repeatDelayIndex);

class CMacroPlayer : public MacroRepeat {
public:
    // `settings` is the program-wide image: its Language chooses the key-code table.
    CMacroPlayer(KeyActions& keys, WindowTimers& timers, const SettingsBlock& settings)
        : m_keys(keys), m_timers(timers), m_settings(settings) {}

    // Starts the record's macro by its RepeatMode; `slot` is the key slot it came from.
    void PlayMacro(const ButtonRecord& record, int slot);
    // Plays the events once, then the pause after a play when RepeatDelayOn is set.
    void PlayMacroOnce(const ButtonRecord& record);

    // One more play of the stored macro.
    void OnMacroTimer(platform::WParam timerId) override;

    // The toggle macro's own key was reported again: true when that stopped a running toggle macro, in
    // which case the key press does nothing else.
    bool StopToggleByItsKey(std::uint32_t word);
    // The driver's stop word, and the switch mode: stops TIMER_MACRO_TOGGLE.
    void StopToggleTimer();
    // Any key function about to run ends a toggle macro.
    void EndToggle();
    // A release word ends a repeat-while-held macro when it is its key's release.
    void StopHoldOnRelease(std::uint32_t word);

    bool holdRunning() const { return m_holdRunning; }
    std::int64_t toggleKey() const { return m_toggleKey; }

private:
    std::uint32_t keyCodeOfSlot(int slot) const;

    KeyActions& m_keys;
    WindowTimers& m_timers;
    const SettingsBlock& m_settings;
    ButtonRecord m_storedMacro{};
    bool m_holdRunning = false;
    std::uint32_t m_holdKey = 0;
    std::int64_t m_toggleKey = -1;
};

} // namespace vexa
