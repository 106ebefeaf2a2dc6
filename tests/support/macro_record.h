#pragma once

// A key's record as the macro editor leaves it: the MACRO function with its repeat mode and events.

#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vexa::test {

inline ButtonRecord& assignMacro(ButtonRecord& record, std::uint32_t repeatMode,
                                 const std::vector<MacroEvent>& events) {
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::MACRO);
    record.RepeatMode = repeatMode;
    record.EventCount = static_cast<std::uint16_t>(events.size());
    std::copy(events.begin(), events.end(), record.Events);
    return record;
}

} // namespace vexa::test
