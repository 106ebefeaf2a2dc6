/*
 * Plays recorded macros through KeyActions, either in a counted loop or by timer ticks that replay
 * a stored copy of the record. PlayMacro starts a macro, and the stop methods kill its timer. The
 * hold and toggle modes share that one copy, so whichever started last decides what a tick plays.
 */
#include "lookout/macro_player.h"

#include "common/keyboard/key_code_tables.h"
#include "lookout/function_ids.h"
#include "lookout/lookout_ids.h"

#include <algorithm>

namespace vexa {

std::uint32_t repeatPauseMs(std::uint32_t repeatDelayIndex) {
    constexpr std::uint32_t PAUSES_MS[] = {200, 800, 1600, 2400};
    return repeatDelayIndex < std::size(PAUSES_MS) ? PAUSES_MS[repeatDelayIndex] : 0;
}

void CMacroPlayer::PlayMacroOnce(const ButtonRecord& record) {
    const int count = std::min<int>(record.EventCount, MACRO_MAX_EVENTS);
    for (int index = 0; index < count && !m_keys.Abandoned(); ++index) {
        m_keys.SendKeyEvent(record.Events[index].Key, record.Events[index].Value);
    }
    if (record.RepeatDelayOn != 0) {
        m_keys.Wait(repeatPauseMs(record.RepeatDelayIndex));
    }
}

void CMacroPlayer::PlayMacro(const ButtonRecord& record, int slot) {
    switch (record.RepeatMode) {
    case REPEAT_COUNT: {
        // The cap comes before the addition, so 0xFFFFFFFF cannot wrap round to no plays: 0 gives
        // one play, 3 gives four and 5000 gives ten.
        const std::uint32_t plays = std::min(record.RepeatCount, MAX_REPEAT_COUNT) + 1;
        for (std::uint32_t play = 0; play < plays && !m_keys.Abandoned(); ++play) {
            PlayMacroOnce(record);
        }
        break;
    }
    case REPEAT_WHILE_HELD:
        PlayMacroOnce(record);
        m_timers.SetTimer(TIMER_MACRO_HOLD, MACRO_TIMER_INTERVAL_MS);
        m_storedMacro = record;
        m_holdKey = keyCodeOfSlot(slot);
        m_holdRunning = true;
        break;
    case REPEAT_TOGGLE:
        // Nothing plays here, unlike in the hold mode: the first play comes with the first tick.
        m_timers.SetTimer(TIMER_MACRO_TOGGLE, MACRO_TIMER_INTERVAL_MS);
        m_storedMacro = record;
        m_toggleKey = keyCodeOfSlot(slot);
        break;
    default:
        break;
    }
}

// Both timers replay the one stored macro; a play cannot change it, so it is played in place.
void CMacroPlayer::OnMacroTimer(platform::WParam) {
    PlayMacroOnce(m_storedMacro);
}

bool CMacroPlayer::StopToggleByItsKey(std::uint32_t word) {
    // A 32-bit word never equals -1, so no key matches while no toggle key is set. The timer is
    // killed only after the key matched; another key leaves it running.
    if (static_cast<std::int64_t>(word) != m_toggleKey || !m_timers.KillTimer(TIMER_MACRO_TOGGLE)) {
        return false;
    }
    m_toggleKey = -1;
    return true;
}

void CMacroPlayer::StopToggleTimer() {
    // m_toggleKey stays set, but with the timer gone StopToggleByItsKey returns false for that
    // key.
    m_timers.KillTimer(TIMER_MACRO_TOGGLE);
}

void CMacroPlayer::EndToggle() {
    m_timers.KillTimer(TIMER_MACRO_TOGGLE);
    m_toggleKey = -1;
}

void CMacroPlayer::StopHoldOnRelease(std::uint32_t word) {
    // Key code 30 (0x1E) is released by the word 0x8000001E.
    if (m_holdRunning && word == (m_holdKey | EVENT_RELEASE_BIT)) {
        m_timers.KillTimer(TIMER_MACRO_HOLD);
        m_holdRunning = false;
    }
}

std::uint32_t CMacroPlayer::keyCodeOfSlot(int slot) const {
    return slot >= 0 && slot < KEY_COUNT ? keyCodeTableFor(m_settings.Language)[static_cast<std::size_t>(slot)] : 0;
}

} // namespace vexa
