#pragma once

// What a choice of the key-function menu does to the record of the key it was opened for.

#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"

#include <cstdint>
#include <string_view>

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

struct ProfileTarget {
    std::int32_t profile = 0;
    std::int32_t layer = 0;
    std::uint32_t showNotice = 0;
};

ProfileTarget profileTargetOf(const ButtonRecord& record);
void storeProfileSwitch(ButtonRecord& record, const ProfileTarget& target);

// Path and description each cut to 259 units.
void storeProgram(ButtonRecord& record, std::u16string_view path, std::u16string_view title);

} // namespace vexa
