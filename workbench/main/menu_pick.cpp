/*
 * Turns a menu choice into an action for the key and writes function codes into records. The
 * group's catalogue entry decides between storing a code at once and opening something.
 */
#include "workbench/main/menu_pick.h"

#include <algorithm>
#include <cstring>

namespace vexa {

MenuPick decodeMenuPick(std::uint32_t choice) {
    const auto number = static_cast<std::uint16_t>(choice >> 16);
    const auto code = static_cast<std::uint16_t>(choice & 0xFFFF);
    // Numbers above 0xFF are refused before narrowing; otherwise 0x0105 would pass as group 0x05.
    const MenuGroupInfo* group = number <= 0xFF ? findMenuGroup(static_cast<std::uint8_t>(number)) : nullptr;
    if (group == nullptr) {
        return {};
    }
    switch (group->action) {
    case GroupAction::StoreCode:
        // The low half of the choice is ignored: such a group stands for its first entry, so its
        // list must not be empty.
        return {PickAction::Store, group->group, static_cast<std::uint8_t>(group->entries.front())};
    case GroupAction::SubMenu: {
        const bool listed = std::ranges::any_of(
            group->entries, [code](FunctionCode entry) { return static_cast<std::uint16_t>(entry) == code; });
        return listed ? MenuPick{PickAction::Store, group->group, static_cast<std::uint8_t>(code)} : MenuPick{};
    }
    case GroupAction::OpenEditor:
        break;
    }
    switch (group->group) {
    case MenuGroup::PROFILE:
        return {PickAction::ProfileSwitch, group->group, static_cast<std::uint8_t>(FunctionCode::PROFILE)};
    case MenuGroup::APP:
        return {PickAction::ProgramLaunch, group->group, static_cast<std::uint8_t>(FunctionCode::APP)};
    default:
        return {PickAction::OpenEditor, group->group, 0};
    }
}

void storeFunction(ButtonRecord& record, FunctionCode code) {
    // Clearing must come first, or it would wipe the code too.
    std::memset(&record, 0, sizeof record);
    record.FunctionCode = static_cast<std::uint8_t>(code);
}

} // namespace vexa
