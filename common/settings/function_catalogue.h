#pragma once

// The vocabulary of key functions both programs share: every FunctionCode with its name (which is also
// the key of its display text in section "MENU" of the language file), the menu group through which
// Workbench assigns it and the ButtonRecord fields it uses. Bytes outside the catalogue are valid codes
// that do nothing; they still mark their key in the key mask like every non-zero code.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vexa {

enum class FunctionCode : std::uint8_t {
    NONE = 0,
    SINGLEKEY = 1,
    MACRO = 2,
    PROFILE = 8,
    APP = 9,
    DISABLE = 10,
    LEFT_BUTTON = 17,
    RIGHT_BUTTON = 18,
    MIDDLE_BUTTON = 19,
    MIDDLE_BUTTON2 = 20,
    FORWARD_BUTTON = 21,
    BACK_BUTTON = 22,
    SCROLL_UP = 24,
    SCROLL_DOWN = 25,
    PLAYPAUSE = 32,
    STOP = 33,
    PREVIOUS = 34,
    NEXT = 35,
    OPEN = 36,
    VOLUMEUP = 37,
    VOLUMEDOWN = 38,
    MUTE = 39,
    HOME = 49,
    BACK = 50,
    LEFT = 51,
    WSTOP = 52,
    MAIL = 53,
    REFRESH = 54,
    FAVORITE = 55,
    SEARCH = 56,
    CUT = 64,
    COPY = 65,
    PASTE = 66,
    UNDO = 67,
    ALL = 68,
    FIND = 69,
    NEW = 70,
    PRINT = 71,
    SAVE = 72,
    WORD = 74,
    EXCEL = 75,
    OUTLOOK = 76,
    POWERPOINT = 77,
    SWAP_WINDOWS = 80,
    CLOSE_WINDOWS = 81,
    LOCK_PC = 82,
    OPEN_WINDOWS = 83,
    RUN = 84,
    SHOW_DESKTOP = 85,
    ZOOM_IN = 86,
    ZOOM_OUT = 87,
    MAX_WIN = 88,
    MIN_WIN = 89,
};

// Group numbers of the key-function menu; the number identifies the group's top-level menu entry.
enum class MenuGroup : std::uint8_t {
    RESET = 0,
    SINGLEKEY = 1,
    MACRO = 2,
    MOUSE = 3,
    INTERNET = 4,
    OFFICE = 5,
    MEDIA = 6,
    ADDITIONAL = 7,
    PROFILE = 8,
    APP = 9,
    DISABLE = 10,
};

// The ButtonRecord fields a function reads, as a set of bits.
enum FunctionField : std::uint32_t {
    FIELDS_NONE = 0,
    FIELD_FIRST_EVENT_KEY = 1u << 0, // Key of Events[0]
    FIELD_MACRO = 1u << 1,           // RecordDelays .. Events
    FIELD_PROFILE_TARGET = 1u << 2,  // TargetProfile, TargetLayer, ShowNotice
    FIELD_PROGRAM = 1u << 3,         // ProgramPath, ProgramTitle
};

struct FunctionInfo {
    FunctionCode code;
    std::string_view name;
    std::optional<MenuGroup> group; // none for the codes Lookout runs but Workbench never stores
    std::uint32_t fields;           // FunctionField bits
};

// What choosing a top-level group entry does.
enum class GroupAction : std::uint8_t {
    OpenEditor, // a dialog stores the function
    SubMenu,    // a sub-menu of function codes
    StoreCode,  // stores its one code at once
};

struct MenuGroupInfo {
    MenuGroup group;
    std::string_view key; // section "MENU" key of the entry's text
    GroupAction action;
    std::span<const FunctionCode> entries; // sub-menu order, or the codes the group's editor stores
};

// Every catalogued function, in code order.
std::span<const FunctionInfo> functionCatalogue();

// The catalogue entry of a stored byte; nullptr for a byte outside the catalogue.
const FunctionInfo* findFunction(std::uint8_t code);

// The groups in the order of the key-function menu: SINGLEKEY .. APP, RESET, DISABLE.
std::span<const MenuGroupInfo> menuGroups();

// The group with that number; nullptr for a number that names no group.
const MenuGroupInfo* findMenuGroup(std::uint8_t number);

// The entries of a group: the sub-menu in its menu order, or the codes its editor or entry stores.
std::span<const FunctionCode> functionsOfGroup(MenuGroup group);

// Whether a stored code marks its key for the driver: every non-zero byte does, catalogued or not.
constexpr bool marksKey(std::uint8_t code) {
    return code != 0;
}

} // namespace vexa
