/*
 * Records keystrokes into, and edits, one fixed-size array of events, m_record.Events, of which
 * the first EventCount entries are in use. Pauses are entries of the same array, marked by
 * DELAY_KEY, with their length in Value. The recorder drops repeated keystrokes and can put a
 * pause before a key event. The editing commands take line numbers and hand back the lines to
 * select next, since moving or deleting events shifts the numbers. append() and insert() don't
 * check for room, so their callers do it first.
 */
#include "workbench/editors/macro_editing.h"

#include "workbench/editors/key_names.h"

#include <algorithm>
#include <utility>

namespace vexa {
namespace {

constexpr std::uint32_t KEY_UP_FLAG = 0x80;
constexpr std::array<std::uint8_t, 3> MOUSE_BUTTON_CODES = {1, 2, 4};

// Widens each char to one UTF-16 unit, which is right only for ASCII such as the digits and "ms"
// passed here.
std::u16string asciiText(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

// A pause is shown in milliseconds: Value 3 gives 3 * 50, "150ms".
std::u16string macroEventLine(const MacroEvent& event) {
    if (event.Key == DELAY_KEY) {
        return asciiText(std::to_string(event.Value * MACRO_PAUSE_UNIT_MS) + "ms");
    }
    // Any value but 0 is played as a release, so it is shown as one.
    return GetMacroKeyName(event.Key) + (event.Value != 0 ? u" Release" : u" Press");
}

void MacroEditing::load(const ButtonRecord& record) {
    m_record = record;
    m_record.EventCount = static_cast<std::uint16_t>(std::min<int>(record.EventCount, MACRO_MAX_EVENTS));
    m_lastKeystroke.reset();
    m_lastTime.reset();
    m_fullWarned = false;
    m_pauseStep = 1;
    stopRecording();
}

void MacroEditing::startRecording() {
    m_recording = true;
    std::fill(std::begin(m_record.Events), std::end(m_record.Events), MacroEvent{0, 0});
    m_record.EventCount = 0;
    m_lastTime.reset();
    m_fullWarned = false;
    m_mouseHeld = {};
    m_allSelected = false;
    m_pausesSelected = false;
}

void MacroEditing::stopRecording() {
    m_recording = false;
}

MacroWarning MacroEditing::fullWarning() {
    if (m_fullWarned) {
        return MacroWarning::NONE;
    }
    m_fullWarned = true;
    return MacroWarning::MACRO_FULL;
}

MacroRecordResult MacroEditing::record(std::uint32_t code, std::uint32_t flags, std::uint64_t nowMs) {
    const auto keystroke = std::make_pair(code, flags);
    // Only the low byte is stored. The repeat test compares the whole code and flags, so a held
    // key that keeps sending the same press is recorded once.
    const std::uint8_t key = code & 0xFF;
    // Code 0 is no key, and 0xFF would be stored as a pause.
    if (!m_recording || m_lastKeystroke == keystroke || key == 0 || key == DELAY_KEY) {
        return {};
    }
    if (full()) {
        return {0, 0, fullWarning()};
    }
    MacroRecordResult result{1, 0, MacroWarning::NONE};
    // The first event gets no pause, because m_lastTime is empty after a start.
    if (m_record.RecordDelays != 0 && m_lastTime && m_record.EventCount > 0) {
        const std::uint64_t elapsed = nowMs > *m_lastTime ? nowMs - *m_lastTime : 0;
        // Whole units only, at least one: 120 ms becomes 2 units, 30 ms becomes 1.
        const std::uint64_t units = std::clamp<std::uint64_t>(elapsed / MACRO_PAUSE_UNIT_MS, 1, MACRO_PAUSE_LIMIT);
        append({DELAY_KEY, static_cast<std::uint8_t>(units)});
        m_pausesSelected = false;
        ++result.appended;
    }
    // The pause may have taken the last entry. Then the key event is dropped with a warning, but
    // the result stays 1 and appended is 1, so the list still gets the pause's line.
    if (full()) {
        result.warning = fullWarning();
    } else {
        append({key, static_cast<std::uint8_t>((flags & KEY_UP_FLAG) != 0 ? 1 : 0)});
        m_allSelected = false;
        ++result.appended;
    }
    m_lastTime = nowMs;
    m_lastKeystroke = keystroke;
    return result;
}

MacroRecordResult MacroEditing::clickMouseButton(int button, std::uint64_t nowMs) {
    // Tested before the held state flips, so a click ignored for lack of room doesn't turn the
    // next one into a release.
    if (full() || button < 0 || button >= static_cast<int>(MOUSE_BUTTON_CODES.size())) {
        return {};
    }
    bool& held = m_mouseHeld[static_cast<std::size_t>(button)];
    const std::uint32_t flags = held ? KEY_UP_FLAG : 0;
    held = !held;
    return record(MOUSE_BUTTON_CODES[static_cast<std::size_t>(button)], flags, nowMs);
}

MacroEditResult MacroEditing::up(const std::vector<int>& selection) {
    if (selection.empty() || selection.front() == 0) {
        return {selection};
    }
    MacroEditResult result;
    for (int index : selection) {
        std::swap(m_record.Events[index - 1], m_record.Events[index]);
        result.selection.push_back(index - 1);
    }
    return result;
}

MacroEditResult MacroEditing::down(const std::vector<int>& selection) {
    if (selection.empty() || selection.back() >= count() - 1) {
        return {selection};
    }
    MacroEditResult result{selection};
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        std::swap(m_record.Events[*it], m_record.Events[*it + 1]);
    }
    for (int& index : result.selection) {
        ++index;
    }
    return result;
}

MacroEditResult MacroEditing::copy(const std::vector<int>& selection) {
    // A copy always leaves one entry free.
    if (count() + static_cast<int>(selection.size()) > MACRO_MAX_EVENTS - 1) {
        return {selection, fullWarning()};
    }
    MacroEditResult result{selection};
    // Copies land behind the old events, so the originals still to be read keep their indexes, and
    // the combined selection stays ascending.
    for (int index : selection) {
        result.selection.push_back(count());
        append(m_record.Events[index]);
    }
    return result;
}

MacroEditResult MacroEditing::addDelay(const std::vector<int>& selection) {
    if (selection.size() > 1) {
        return {selection, MacroWarning::SELECT_ONE};
    }
    const MacroEvent pause{DELAY_KEY, m_pauseStep};
    if (selection.empty()) {
        if (count() > 0 && isPause(count() - 1)) {
            grow(m_record.Events[count() - 1]);
        } else if (full()) {
            return {selection, fullWarning()};
        } else {
            append(pause);
        }
        return {selection};
    }
    // A pause next to the selected line is lengthened before a new one is made, which also works
    // in a full macro. The following entry is tried first, then the selected one.
    const int index = selection.front();
    if (index + 1 < count() && isPause(index + 1)) {
        grow(m_record.Events[index + 1]);
    } else if (isPause(index)) {
        grow(m_record.Events[index]);
    } else if (full()) {
        return {selection, fullWarning()};
    } else {
        insert(index + 1, pause);
    }
    return {selection};
}

MacroEditResult MacroEditing::selectAll() {
    if (count() == 0) {
        return {};
    }
    m_allSelected = !m_allSelected;
    MacroEditResult result;
    if (m_allSelected) {
        for (int index = 0; index < count(); ++index) {
            result.selection.push_back(index);
        }
    }
    return result;
}

MacroEditResult MacroEditing::selectPauses(const std::vector<int>& selection) {
    if (count() == 0) {
        return {selection};
    }
    m_pausesSelected = !m_pausesSelected;
    MacroEditResult result;
    for (int index = 0; index < count(); ++index) {
        const bool selected = std::binary_search(selection.begin(), selection.end(), index);
        if (isPause(index) ? m_pausesSelected : selected) {
            result.selection.push_back(index);
        }
    }
    return result;
}

MacroEditResult MacroEditing::remove(const std::vector<int>& selection) {
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        const int index = *it;
        if (index >= count()) {
            continue;
        }
        if (isPause(index)) {
            // A pause after a key stays as an empty pause, so the key keeps its place before the next one.
            if (index > 0 && !isPause(index - 1)) {
                m_record.Events[index].Value = 0;
            } else {
                erase(index);
            }
            continue;
        }
        erase(index);
        if (index < count() && isPause(index)) {
            erase(index);
        }
    }
    // A single selected line stays selected while it exists, so repeated deletes work on whatever
    // moves into its place.
    if (selection.size() == 1 && selection.front() < count()) {
        return {selection};
    }
    return {};
}

void MacroEditing::append(MacroEvent event) {
    m_record.Events[m_record.EventCount++] = event;
}

// Needs a free entry. The copy runs backwards because source and target overlap, and a forward
// copy would overwrite events not yet moved.
void MacroEditing::insert(int index, MacroEvent event) {
    std::copy_backward(m_record.Events + index, m_record.Events + count(), m_record.Events + count() + 1);
    m_record.Events[index] = event;
    ++m_record.EventCount;
}

// The count drops before the last line, so count() there is the index of the freed entry, which is
// cleared.
void MacroEditing::erase(int index) {
    std::copy(m_record.Events + index + 1, m_record.Events + count(), m_record.Events + index);
    --m_record.EventCount;
    m_record.Events[count()] = {0, 0};
}

void MacroEditing::grow(MacroEvent& pause) const {
    // A recorded pause may already be longer than ADDDELAY's limit; adding never shortens it.
    const int grown = std::min<int>(pause.Value + m_pauseStep, MACRO_PAUSE_GROWTH_LIMIT);
    // With a step of 1, a value of 200 gives min(201, 127) = 127, and the larger 200 is kept; 127
    // stays 127.
    pause.Value = static_cast<std::uint8_t>(std::max<int>(pause.Value, grown));
}

} // namespace vexa
