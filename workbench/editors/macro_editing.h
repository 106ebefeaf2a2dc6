#pragma once

// The macro editor's rules without its window: the working copy of a key's record, the recorder and the
// editing commands. The window keeps the list's lines in step with the events (one line per event, in
// order) and passes the selected lines to a command; each command answers which lines to select
// afterwards and which warning, if any, to show.

#include "common/settings/settings_block.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa {

// Pauses are counted in units of 50 ms.
inline constexpr std::uint32_t MACRO_PAUSE_UNIT_MS = 50;
// The longest pause ADDDELAY makes, 6350 ms.
inline constexpr std::uint8_t MACRO_PAUSE_GROWTH_LIMIT = 127;
// The longest pause a record holds; the recorder stores a longer one as this, 12750 ms.
inline constexpr std::uint8_t MACRO_PAUSE_LIMIT = 255;
// The pause lengths of "pause after play", by RepeatDelayIndex.
inline constexpr std::array<std::uint32_t, 4> MACRO_REPEAT_PAUSES_MS = {200, 800, 1600, 2400};

// The line of an event in the list: "<key name> Press" or "... Release", or "<ms>ms" for a pause.
std::u16string macroEventLine(const MacroEvent& event);

enum class MacroWarning { NONE, MACRO_FULL, SELECT_ONE };

// Lines selected after a command, ascending, and the warning to show.
struct MacroEditResult {
    std::vector<int> selection;
    MacroWarning warning = MacroWarning::NONE;
};

// What the recorder did with a keystroke.
struct MacroRecordResult {
    // 1 when the keystroke was used, 0 when it was ignored.
    int result = 0;
    // Events appended at the end (a pause, a key event or both).
    int appended = 0;
    MacroWarning warning = MacroWarning::NONE;
};

class MacroEditing {
public:
    // The working copy becomes `record`. A count beyond the capacity is read as the capacity, so nothing
    // is ever read or written beyond the 256 entries. Recording stops; the pause step becomes 1.
    void load(const ButtonRecord& record);
    const ButtonRecord& record() const { return m_record; }
    int count() const { return m_record.EventCount; }
    const MacroEvent& event(int index) const { return m_record.Events[index]; }
    bool isPause(int index) const { return m_record.Events[index].Key == DELAY_KEY; }

    // RECORD: empties the macro and starts recording. STOP: stops.
    void startRecording();
    void stopRecording();
    bool recording() const { return m_recording; }

    // A keystroke from the hook (code, flags with 0x80 for a release) at `nowMs`.
    MacroRecordResult record(std::uint32_t code, std::uint32_t flags, std::uint64_t nowMs);
    // A click on the picture of mouse button 0 (left), 1 (right) or 2 (middle): a press when the button is
    // up, else a release. Ignored when the macro is full.
    MacroRecordResult clickMouseButton(int button, std::uint64_t nowMs);
    bool mouseButtonHeld(int button) const { return m_mouseHeld[static_cast<std::size_t>(button)]; }

    MacroEditResult up(const std::vector<int>& selection);
    MacroEditResult down(const std::vector<int>& selection);
    MacroEditResult copy(const std::vector<int>& selection);
    MacroEditResult addDelay(const std::vector<int>& selection);
    MacroEditResult selectAll();
    MacroEditResult selectPauses(const std::vector<int>& selection);
    MacroEditResult remove(const std::vector<int>& selection);

    // 1 to 4 units; what ADDDELAY inserts or adds.
    std::uint8_t pauseStep() const { return m_pauseStep; }
    void setPauseStep(std::uint8_t units) { m_pauseStep = units; }
    void setRecordDelays(bool on) { m_record.RecordDelays = on ? 1 : 0; }
    void setRepeatMode(std::uint32_t mode) { m_record.RepeatMode = mode; }
    void setRepeatCount(std::uint32_t count) { m_record.RepeatCount = count; }
    void setRepeatDelayIndex(std::uint32_t index) { m_record.RepeatDelayIndex = index; }
    void toggleRepeatDelay() { m_record.RepeatDelayOn = m_record.RepeatDelayOn != 0 ? 0 : 1; }

private:
    bool full() const { return m_record.EventCount >= MACRO_MAX_EVENTS; }
    // The full warning is shown once per loading or recording start.
    MacroWarning fullWarning();
    void append(MacroEvent event);
    void insert(int index, MacroEvent event);
    void erase(int index);
    void grow(MacroEvent& pause) const;

    ButtonRecord m_record{};
    bool m_recording = false;
    std::optional<std::uint64_t> m_lastTime;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> m_lastKeystroke;
    std::uint8_t m_pauseStep = 1;
    bool m_fullWarned = false;
    bool m_allSelected = false;
    bool m_pausesSelected = false;
    std::array<bool, 3> m_mouseHeld{};
};

} // namespace vexa
