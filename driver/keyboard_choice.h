#pragma once

// Which real keyboard `vexa-driver serve` takes: ours by default, found by its USB name, or the one the
// person names by its node, a link to it, or (a part of) its name.

#include "platform/keyboard/keyboard.h"

#include <span>
#include <string>
#include <string_view>

namespace vexa::driver {

// The name our keyboard gives itself over USB holds this; its vendor and product numbers are not known here.
inline constexpr const char* OUR_KEYBOARD_NAME = "Vexa";

struct KeyboardChoice {
    std::string path; // a node or a link to one (/dev/input/by-id/...); empty for a choice by name
    std::string name; // a part of the keyboard's name, in any case, or its /dev/input/by-id name
    bool usbOnly = false;

    // Text starting with '/' is a path, anything else a name.
    static KeyboardChoice named(std::string_view text);
    static KeyboardChoice ours();

    // "\"Vexa\" (a USB keyboard)", "/dev/input/event3", ... for the person.
    std::string describe() const;
};

// The keyboard of `choice`: the one at its path, or among those whose names match, the one with the most
// keys of a typing keyboard (a keyboard often has nodes for its media keys beside the main one). Names
// never match the virtual devices of programs (the driver's own, or the one Lookout types through), so
// a keyboard's events cannot come back to it. Nothing when no keyboard matches.
const platform::KeyboardInfo* chooseKeyboard(const KeyboardChoice& choice,
                                             std::span<const platform::KeyboardInfo> keyboards);

} // namespace vexa::driver
