/*
 * Holds two constant tables, the functions by code and the menu groups in menu order, and answers
 * lookups in them. A stored byte is found by binary search in the function table, a group number
 * by a linear search in the group table. Each group row refers to a separate list of its codes.
 * The results are pointers and spans into these constant tables, so callers may keep them and own
 * nothing.
 */
#include "common/settings/function_catalogue.h"

#include <algorithm>
#include <array>

namespace vexa {

namespace {

using enum FunctionCode;

// Marks functions that no menu group offers; their codes appear in none of the entry lists below.
constexpr std::optional<MenuGroup> NO_GROUP = std::nullopt;

// Rows must stay in ascending code order, though codes may have gaps. A function's group is stated
// here and again by its place in that group's entry list, so adding or moving a function means
// changing both.
constexpr std::array CATALOGUE{
    FunctionInfo{NONE, "NONE", MenuGroup::RESET, FIELDS_NONE},
    FunctionInfo{SINGLEKEY, "SINGLEKEY", MenuGroup::SINGLEKEY, FIELD_FIRST_EVENT_KEY},
    FunctionInfo{MACRO, "MACRO", MenuGroup::MACRO, FIELD_MACRO},
    FunctionInfo{PROFILE, "PROFILE", MenuGroup::PROFILE, FIELD_PROFILE_TARGET},
    FunctionInfo{APP, "APP", MenuGroup::APP, FIELD_PROGRAM},
    FunctionInfo{DISABLE, "DISABLE", MenuGroup::DISABLE, FIELDS_NONE},
    FunctionInfo{LEFT_BUTTON, "LEFT_BUTTON", MenuGroup::MOUSE, FIELDS_NONE},
    FunctionInfo{RIGHT_BUTTON, "RIGHT_BUTTON", MenuGroup::MOUSE, FIELDS_NONE},
    FunctionInfo{MIDDLE_BUTTON, "MIDDLE_BUTTON", MenuGroup::MOUSE, FIELDS_NONE},
    FunctionInfo{MIDDLE_BUTTON2, "MIDDLE_BUTTON2", NO_GROUP, FIELDS_NONE},
    FunctionInfo{FORWARD_BUTTON, "FORWARD_BUTTON", NO_GROUP, FIELDS_NONE},
    FunctionInfo{BACK_BUTTON, "BACK_BUTTON", NO_GROUP, FIELDS_NONE},
    FunctionInfo{SCROLL_UP, "SCROLL_UP", MenuGroup::MOUSE, FIELDS_NONE},
    FunctionInfo{SCROLL_DOWN, "SCROLL_DOWN", MenuGroup::MOUSE, FIELDS_NONE},
    FunctionInfo{PLAYPAUSE, "PLAYPAUSE", MenuGroup::MEDIA, FIELDS_NONE},
    FunctionInfo{STOP, "STOP", MenuGroup::MEDIA, FIELDS_NONE},
    FunctionInfo{PREVIOUS, "PREVIOUS", MenuGroup::MEDIA, FIELDS_NONE},
    FunctionInfo{NEXT, "NEXT", MenuGroup::MEDIA, FIELDS_NONE},
    FunctionInfo{OPEN, "OPEN", MenuGroup::MEDIA, FIELDS_NONE},
    FunctionInfo{VOLUMEUP, "VOLUMEUP", MenuGroup::MEDIA, FIELDS_NONE},
    FunctionInfo{VOLUMEDOWN, "VOLUMEDOWN", MenuGroup::MEDIA, FIELDS_NONE},
    FunctionInfo{MUTE, "MUTE", MenuGroup::MEDIA, FIELDS_NONE},
    FunctionInfo{HOME, "HOME", MenuGroup::INTERNET, FIELDS_NONE},
    FunctionInfo{BACK, "BACK", MenuGroup::INTERNET, FIELDS_NONE},
    FunctionInfo{LEFT, "LEFT", MenuGroup::INTERNET, FIELDS_NONE},
    FunctionInfo{WSTOP, "WSTOP", MenuGroup::INTERNET, FIELDS_NONE},
    FunctionInfo{MAIL, "MAIL", MenuGroup::INTERNET, FIELDS_NONE},
    FunctionInfo{REFRESH, "REFRESH", MenuGroup::INTERNET, FIELDS_NONE},
    FunctionInfo{FAVORITE, "FAVORITE", MenuGroup::INTERNET, FIELDS_NONE},
    FunctionInfo{SEARCH, "SEARCH", MenuGroup::INTERNET, FIELDS_NONE},
    FunctionInfo{CUT, "CUT", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{COPY, "COPY", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{PASTE, "PASTE", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{UNDO, "UNDO", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{ALL, "ALL", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{FIND, "FIND", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{NEW, "NEW", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{PRINT, "PRINT", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{SAVE, "SAVE", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{WORD, "WORD", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{EXCEL, "EXCEL", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{OUTLOOK, "OUTLOOK", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{POWERPOINT, "POWERPOINT", MenuGroup::OFFICE, FIELDS_NONE},
    FunctionInfo{SWAP_WINDOWS, "SWAP_WINDOWS", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{CLOSE_WINDOWS, "CLOSE_WINDOWS", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{LOCK_PC, "LOCK_PC", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{OPEN_WINDOWS, "OPEN_WINDOWS", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{RUN, "RUN", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{SHOW_DESKTOP, "SHOW_DESKTOP", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{ZOOM_IN, "ZOOM_IN", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{ZOOM_OUT, "ZOOM_OUT", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{MAX_WIN, "MAX_WIN", MenuGroup::ADDITIONAL, FIELDS_NONE},
    FunctionInfo{MIN_WIN, "MIN_WIN", MenuGroup::ADDITIONAL, FIELDS_NONE},
};

// findFunction's binary search depends on this order; a misplaced row stops the build instead of
// making lookups miss.
static_assert(std::ranges::is_sorted(CATALOGUE, {}, &FunctionInfo::code));

// These lists have static storage, which the spans in GROUPS rely on. Their order is what a caller
// of functionsOfGroup sees.
constexpr std::array SINGLEKEY_ENTRIES{SINGLEKEY};
constexpr std::array MACRO_ENTRIES{MACRO};
constexpr std::array MOUSE_ENTRIES{LEFT_BUTTON, RIGHT_BUTTON, MIDDLE_BUTTON, SCROLL_UP, SCROLL_DOWN};
constexpr std::array INTERNET_ENTRIES{HOME, BACK, LEFT, WSTOP, MAIL, REFRESH, FAVORITE, SEARCH};
// Menu order, not code order: WORD (74) comes before CUT (64), so sorting this list would
// rearrange the sub-menu.
constexpr std::array OFFICE_ENTRIES{WORD, OUTLOOK, POWERPOINT, EXCEL, CUT,  COPY, PASTE,
                                    UNDO, ALL,     FIND,       NEW,   SAVE, PRINT};
constexpr std::array MEDIA_ENTRIES{PLAYPAUSE, STOP, PREVIOUS, NEXT, MUTE, VOLUMEDOWN, VOLUMEUP, OPEN};
constexpr std::array ADDITIONAL_ENTRIES{SWAP_WINDOWS, CLOSE_WINDOWS, OPEN_WINDOWS, RUN,     SHOW_DESKTOP,
                                        ZOOM_IN,      ZOOM_OUT,      MAX_WIN,      MIN_WIN, LOCK_PC};
constexpr std::array PROFILE_ENTRIES{PROFILE};
constexpr std::array APP_ENTRIES{APP};
// NONE is code 0, the one value for which marksKey is false, so storing it unmarks the key.
// DISABLE is 10 and keeps its key marked.
constexpr std::array RESET_ENTRIES{NONE};
constexpr std::array DISABLE_ENTRIES{DISABLE};

// The position sets the menu order and is not the group number: RESET is number 0 but stands
// tenth. Never index this table by number; use findMenuGroup. A StoreCode group needs exactly one
// entry, as that code is stored without a further choice.
constexpr std::array GROUPS{
    MenuGroupInfo{MenuGroup::SINGLEKEY, "SINGLEKEY", GroupAction::OpenEditor, SINGLEKEY_ENTRIES},
    MenuGroupInfo{MenuGroup::MACRO, "MACRO", GroupAction::OpenEditor, MACRO_ENTRIES},
    MenuGroupInfo{MenuGroup::MOUSE, "MOUSE", GroupAction::OpenEditor, MOUSE_ENTRIES},
    MenuGroupInfo{MenuGroup::INTERNET, "INTERNET", GroupAction::SubMenu, INTERNET_ENTRIES},
    MenuGroupInfo{MenuGroup::OFFICE, "OFFICE", GroupAction::SubMenu, OFFICE_ENTRIES},
    MenuGroupInfo{MenuGroup::MEDIA, "MEDIA", GroupAction::SubMenu, MEDIA_ENTRIES},
    MenuGroupInfo{MenuGroup::ADDITIONAL, "ADDITIONAL", GroupAction::SubMenu, ADDITIONAL_ENTRIES},
    MenuGroupInfo{MenuGroup::PROFILE, "PROFILE", GroupAction::OpenEditor, PROFILE_ENTRIES},
    MenuGroupInfo{MenuGroup::APP, "APP", GroupAction::OpenEditor, APP_ENTRIES},
    MenuGroupInfo{MenuGroup::RESET, "RESET", GroupAction::StoreCode, RESET_ENTRIES},
    MenuGroupInfo{MenuGroup::DISABLE, "DISABLE", GroupAction::StoreCode, DISABLE_ENTRIES},
};

} // namespace

std::span<const FunctionInfo> functionCatalogue() {
    return CATALOGUE;
}

// The search yields the first row whose code is not below the given one, so equality must be
// checked afterwards. Code 23 lands on SCROLL_UP (24) and gives nullptr.
const FunctionInfo* findFunction(std::uint8_t code) {
    const auto* found = std::ranges::lower_bound(CATALOGUE, static_cast<FunctionCode>(code), {}, &FunctionInfo::code);
    // The end test has to come first: code 90 is above the last row, MIN_WIN (89), and leaves no
    // row to read.
    return found != CATALOGUE.end() && found->code == static_cast<FunctionCode>(code) ? found : nullptr;
}

std::span<const MenuGroupInfo> menuGroups() {
    return GROUPS;
}

// Searches linearly because the table is not sorted by number. Number 11 matches no row and gives
// nullptr.
const MenuGroupInfo* findMenuGroup(std::uint8_t number) {
    const auto* found = std::ranges::find(GROUPS, static_cast<MenuGroup>(number), &MenuGroupInfo::group);
    return found != GROUPS.end() ? found : nullptr;
}

std::span<const FunctionCode> functionsOfGroup(MenuGroup group) {
    const MenuGroupInfo* info = findMenuGroup(static_cast<std::uint8_t>(group));
    // A value that names no group gives an empty span, so callers can loop over the result without
    // a check.
    return info != nullptr ? info->entries : std::span<const FunctionCode>{};
}

} // namespace vexa
