#pragma once

// What the key editors' OK stores in the key's record, for the main window to call when it is told to
// apply: the whole record is replaced, so nothing of an earlier function is left behind.

#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"

#include <cstdint>

namespace vexa {

// Function 1 (SINGLEKEY): the first event's key is the captured key (0 when none was captured).
void storeSingleKey(ButtonRecord& record, std::uint8_t key);

// One of the mouse functions 17, 18, 19, 24 and 25, which need nothing else.
void storeMouseFunction(ButtonRecord& record, FunctionCode function);

// Function 2 (MACRO): the repeat settings and the events of the macro editor's working copy; the fields of
// other functions, which the copy took over from the key's earlier function, are cleared.
void storeMacro(ButtonRecord& record, const ButtonRecord& workingCopy);

} // namespace vexa
