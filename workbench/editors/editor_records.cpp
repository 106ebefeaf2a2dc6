/*
 * Rebuilds a key's record for one chosen function: each store first resets the whole record, then
 * writes the function code and the fields that function uses.
 */
#include "workbench/editors/editor_records.h"

#include <algorithm>

namespace vexa {

void storeSingleKey(ButtonRecord& record, std::uint8_t key) {
    record = ButtonRecord{};
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
    record.Events[0].Key = key;
}

void storeMouseFunction(ButtonRecord& record, FunctionCode function) {
    record = ButtonRecord{};
    record.FunctionCode = static_cast<std::uint8_t>(function);
}

// `workingCopy` must not be `record` itself, which is cleared before the copy is read.
void storeMacro(ButtonRecord& record, const ButtonRecord& workingCopy) {
    record = ButtonRecord{};
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::MACRO);
    record.RecordDelays = workingCopy.RecordDelays;
    record.RepeatDelayOn = workingCopy.RepeatDelayOn;
    record.RepeatMode = workingCopy.RepeatMode;
    record.RepeatDelayIndex = workingCopy.RepeatDelayIndex;
    record.RepeatCount = workingCopy.RepeatCount;
    // The capped count also limits the copy below, so the stored count matches the events copied
    // even when the working copy claims more.
    record.EventCount = std::min<std::uint16_t>(workingCopy.EventCount, MACRO_MAX_EVENTS);
    std::copy_n(workingCopy.Events, record.EventCount, record.Events);
}

} // namespace vexa
