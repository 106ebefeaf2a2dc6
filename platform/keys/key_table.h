#pragma once

// One table of every virtual-key code that reaches a key on this platform: its set-1 scan code on a
// US keyboard, the X keysym of that key and its Linux input key code. Codes that are not in the table,
// or whose column is empty, have no such key here; callers report that instead of picking a near one.

#include <cstdint>
#include <optional>
#include <span>

namespace vexa::platform {

struct KeyInfo {
    std::uint8_t vk;
    std::uint8_t scan;      // set-1 scan code without the 0xE0 prefix; 0 when the US layout has none
    bool extended;          // the scan code comes with the 0xE0 prefix
    std::uint32_t keysym;   // 0 when X has no keysym for it
    std::uint16_t linuxKey; // KEY_* code; 0 (KEY_RESERVED) when Linux has no such key
    // The code reaches a key that another code names first (plain Shift is the left Shift key), so
    // reverse look-ups answer with that other code.
    bool alias;
};

std::span<const KeyInfo> keyTable();
const KeyInfo* findKey(std::uint8_t vk);

std::optional<std::uint32_t> keysymOfVirtualKey(std::uint8_t vk);
std::optional<std::uint16_t> linuxKeyOfVirtualKey(std::uint8_t vk);
std::optional<std::uint8_t> virtualKeyOfKeysym(std::uint32_t keysym);
std::optional<std::uint8_t> virtualKeyOfLinuxKey(std::uint16_t linuxKey);

// The platform's "virtual key to scan code" translation for a US layout: the scan code without its
// prefix, 0 when the code has no key.
std::uint8_t virtualKeyToScanCode(std::uint8_t vk);

} // namespace vexa::platform
