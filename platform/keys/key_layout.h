#pragma once

// The character a key types in the current keyboard layout with no modifier and no lock key, as the
// key names of the editors need it, and what the key at a place types, as key capture names keys.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vexa::platform {

class KeyLayout {
public:
    virtual ~KeyLayout() = default;
    // The first character the key types, or nothing for keys that type none (F1, Shift).
    virtual std::optional<char32_t> character(std::uint8_t vk) const = 0;
    // The keysym the key at this place (a Linux key code) types in the first group without modifiers;
    // 0 when it types none.
    virtual std::uint32_t keysym(std::uint16_t linuxKey) const = 0;
};

// The X keyboard description names of a layout ("evdev", "pc105", "de", "nodeadkeys", ...). Empty
// names take the library's defaults.
struct XkbLayoutNames {
    std::string rules;
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;
};

// The US layout, fixed: what the key table's keysyms type.
std::unique_ptr<KeyLayout> createUsKeyLayout();

// A layout compiled by libxkbcommon; nullptr when the names do not describe a known layout.
std::unique_ptr<KeyLayout> createXkbKeyLayout(const XkbLayoutNames& names);

// The names of the X display's layout when one is reachable, else empty names.
XkbLayoutNames currentLayoutNames();

// The layout the names describe, or the US layout when they describe none that can be compiled. Only
// this compiles: it asks no display and may run on any thread.
std::unique_ptr<KeyLayout> createKeyLayoutOrUs(const XkbLayoutNames& names);

// The layout of the X display when one is reachable, else the library's default layout; the US
// layout when neither can be compiled.
std::unique_ptr<KeyLayout> createCurrentKeyLayout();

// The character of a keysym, or nothing. Delete yields no character, as on the system it comes from.
std::optional<char32_t> characterOfKeysym(std::uint32_t keysym);

} // namespace vexa::platform
