#pragma once

// What a choice of the key-function menu does to the record of the key it was opened for.

#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"

#include <cstdint>

namespace vexa {

enum class PickAction {
    Nothing,       // no group of the menu
    Store,         // store `code` at once
    OpenEditor,    // the group's editor panel takes over the key
    ProfileSwitch, // ask for the target profile and layer
    ProgramLaunch, // ask for the program
};

struct MenuPick {
    PickAction action = PickAction::Nothing;
    MenuGroup group = MenuGroup::RESET;
    std::uint8_t code = 0;
};

// A choice carries the group in its high 16 bits and, for a sub-item, the function code in its low 16. A
// sub-menu code that is not one of its group's functions does nothing.
MenuPick decodeMenuPick(std::uint32_t choice);

// The whole record zero, then the code: nothing of an earlier function (a macro's events, a program's
// path) stays behind.
void storeFunction(ButtonRecord& record, FunctionCode code);

} // namespace vexa
