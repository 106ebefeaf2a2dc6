/*
 * Turns a virtual-key code into the text shown for it. The public functions end in keyName, which
 * looks in a fixed table first and asks the keyboard layout for the typed character only when the
 * table has no entry; the macro variant tries the mouse buttons before that. The default layout is
 * one shared object that compiles its data on another thread, at prepareKeyNameLayout or at the
 * first name that needs it. Codes found in a table do not wait for that.
 */
#include "workbench/editors/key_names.h"

#include "platform/keys/virtual_keys.h"

#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace vexa {
namespace {

using namespace platform;

struct FixedName {
    std::uint8_t code;
    std::u16string_view name;
};

// Has an entry with an empty name, so the search ends in the table and the layout is not asked
// about this code.
constexpr std::uint8_t NO_KEY = 0xFF;

// Sorted by code. The "execute" key 0x2B is named like Enter.
constexpr auto FIXED_NAMES = std::to_array<FixedName>({
    {VK_BACK, u"Backspace"},
    {VK_TAB, u"Tab"},
    {VK_CLEAR, u"Clr"},
    {VK_RETURN, u"Enter"},
    {VK_SHIFT, u"Shift"},
    {VK_CONTROL, u"Ctrl"},
    {VK_MENU, u"Alt"},
    {VK_PAUSE, u"Pause"},
    {VK_CAPITAL, u"CapsLock"},
    {VK_ESCAPE, u"Esc"},
    {VK_SPACE, u"Space"},
    {VK_PRIOR, u"PageUp"},
    {VK_NEXT, u"PageDown"},
    {VK_END, u"End"},
    {VK_HOME, u"Home"},
    {VK_LEFT, u"Left"},
    {VK_UP, u"Up"},
    {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},
    {VK_SELECT, u"Select"},
    {VK_PRINT, u"Print"},
    {VK_EXECUTE, u"Enter"},
    {VK_SNAPSHOT, u"Snapshot"},
    {VK_INSERT, u"Insert"},
    {VK_DELETE, u"Delete"},
    {VK_HELP, u"Help"},
    {VK_LWIN, u"LWin"},
    {VK_RWIN, u"RWin"},
    {VK_APPS, u"App"},
    {VK_NUMPAD0, u"(0)"},
    {VK_NUMPAD0 + 1, u"(1)"},
    {VK_NUMPAD0 + 2, u"(2)"},
    {VK_NUMPAD0 + 3, u"(3)"},
    {VK_NUMPAD0 + 4, u"(4)"},
    {VK_NUMPAD0 + 5, u"(5)"},
    {VK_NUMPAD0 + 6, u"(6)"},
    {VK_NUMPAD0 + 7, u"(7)"},
    {VK_NUMPAD0 + 8, u"(8)"},
    {VK_NUMPAD9, u"(9)"},
    {VK_MULTIPLY, u"(*)"},
    {VK_ADD, u"(+)"},
    {VK_SEPARATOR, u"\\"},
    {VK_SUBTRACT, u"(-)"},
    {VK_DECIMAL, u"(.)"},
    {VK_DIVIDE, u"(/)"},
    {VK_F1, u"F1"},
    {VK_F1 + 1, u"F2"},
    {VK_F1 + 2, u"F3"},
    {VK_F4, u"F4"},
    {VK_F1 + 4, u"F5"},
    {VK_F1 + 5, u"F6"},
    {VK_F1 + 6, u"F7"},
    {VK_F1 + 7, u"F8"},
    {VK_F1 + 8, u"F9"},
    {VK_F1 + 9, u"F10"},
    {VK_F1 + 10, u"F11"},
    {VK_F12, u"F12"},
    {VK_NUMLOCK, u"Numlock"},
    {VK_SCROLL, u"Scroll Lock"},
    {VK_LSHIFT, u"LShift"},
    {VK_RSHIFT, u"RShift"},
    {VK_LCONTROL, u"LCtrl"},
    {VK_RCONTROL, u"RCtrl"},
    {VK_LMENU, u"LAlt"},
    {VK_RMENU, u"RAlt"},
    {NO_KEY, u""},
});

// fixedName does a binary search, so an entry out of order could make names vanish silently at run
// time; this makes it a compile error.
static_assert(std::ranges::is_sorted(FIXED_NAMES, {}, &FixedName::code));

// Searched the same way as the table above, so the codes must stay ascending, here 1, 2 and 4.
constexpr auto MOUSE_NAMES = std::to_array<FixedName>({
    {VK_LBUTTON, u"Left Button"},
    {VK_RBUTTON, u"Right Button"},
    {VK_MBUTTON, u"Middle Button"},
});

std::optional<std::u16string_view> fixedName(std::span<const FixedName> names, std::uint32_t code) {
    const auto found = std::ranges::lower_bound(names, code, {}, &FixedName::code);
    // lower_bound gives the first entry not below the code, which may belong to a later key, hence
    // the second test.
    if (found == names.end() || found->code != code) {
        return std::nullopt;
    }
    return found->name;
}

// One character as UTF-16; letters a to z as capitals.
std::u16string characterName(char32_t character) {
    if (character >= U'a' && character <= U'z') {
        character -= U'a' - U'A';
    }
    if (character < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(character));
    }
    // Above U+FFFF a surrogate pair is needed: U+1F600 has offset 0xF600, giving 0xD800 + 0x3D =
    // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    const char32_t offset = character - 0x10000;
    return {static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

// The character the key types in the layout with no modifier and no lock key; empty when it types none.
std::u16string typedName(std::uint32_t code, const KeyLayout& layout) {
    // Without this the cast below would drop the high bits, and 0x141 would be named like 0x41.
    if (code > 0xFF) {
        return {};
    }
    const std::optional<char32_t> character = layout.character(static_cast<std::uint8_t>(code));
    return character ? characterName(*character) : std::u16string();
}

std::u16string keyName(std::uint32_t code, const KeyLayout& layout) {
    if (const auto name = fixedName(FIXED_NAMES, code)) {
        return std::u16string(*name);
    }
    return typedName(code, layout);
}

// The display's layout. Compiling it takes milliseconds: a program that will show key names starts it on
// a thread of its own early (prepare), while it does other work; otherwise the first name compiles it.
class CurrentLayoutOnDemand final : public KeyLayout {
public:
    std::optional<char32_t> character(std::uint8_t vk) const override { return layout().character(vk); }
    std::uint32_t keysym(std::uint16_t linuxKey) const override { return layout().keysym(linuxKey); }

    void prepare() const {
        // The names are fetched in the lambda's capture, so currentLayoutNames runs on the
        // caller's thread and only the compiling moves to the new one.
        std::call_once(m_started, [this] {
            m_compiling =
                std::async(std::launch::async, [names = currentLayoutNames()] { return createKeyLayoutOrUs(names); });
        });
    }

private:
    const KeyLayout& layout() const {
        // get() empties the future and may run only once, hence a flag of its own. Calling prepare
        // inside cannot deadlock, as it uses the other flag; threads arriving meanwhile wait here
        // until m_layout is set.
        std::call_once(m_made, [this] {
            prepare();
            m_layout = m_compiling.get();
        });
        return *m_layout;
    }

    mutable std::once_flag m_started;
    // A future from std::async waits in its destructor, so a program that prepares the layout and
    // exits at once still waits for the compiling to end.
    mutable std::future<std::unique_ptr<KeyLayout>> m_compiling;
    mutable std::once_flag m_made;
    mutable std::unique_ptr<KeyLayout> m_layout;
};

const CurrentLayoutOnDemand& currentLayout() {
    static const CurrentLayoutOnDemand layout;
    return layout;
}

} // namespace

const KeyLayout& keyNameLayout() {
    return currentLayout();
}

void prepareKeyNameLayout() {
    currentLayout().prepare();
}

// Code 1 gives "Left Button" here, whereas GetKeyName passes it on to the layout.
std::u16string GetMacroKeyName(std::uint32_t code, const KeyLayout& layout) {
    if (const auto name = fixedName(MOUSE_NAMES, code)) {
        return std::u16string(*name);
    }
    return keyName(code, layout);
}

std::u16string GetKeyName(std::uint32_t code, const KeyLayout& layout) {
    return keyName(code, layout);
}

std::u16string GetSwitchKeyName(std::uint32_t code, const KeyLayout& layout) {
    return keyName(code, layout);
}

} // namespace vexa
