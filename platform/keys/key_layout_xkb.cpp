#include "platform/keys/key_layout.h"
#include "platform/keys/key_table.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace vexa::platform {

namespace {

// X keycodes are Linux input codes shifted by 8.
constexpr std::uint32_t X_KEYCODE_OFFSET = 8;

struct XkbContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct XkbKeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using XkbKeymapPtr = std::unique_ptr<xkb_keymap, XkbKeymapDeleter>;

bool isLetter(std::uint8_t vk) {
    return vk >= 'A' && vk <= 'Z';
}

// Latin letter keysyms are their lower-case ASCII characters.
char32_t lowerCase(std::uint8_t letter) {
    return static_cast<char32_t>(letter - 'A' + 'a');
}

std::uint32_t firstKeysym(xkb_keymap* keymap, xkb_keycode_t keycode) {
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &symbols);
    return count > 0 ? symbols[0] : 0;
}

class XkbKeyLayout final : public KeyLayout {
public:
    explicit XkbKeyLayout(XkbKeymapPtr keymap) : m_keymap(std::move(keymap)) {}

    std::optional<char32_t> character(std::uint8_t vk) const override {
        const KeyInfo* key = findKey(vk);
        if (key == nullptr) {
            return std::nullopt;
        }
        if (isLetter(vk) && layoutHasLetter(vk)) {
            return lowerCase(vk);
        }
        if (key->linuxKey != 0) {
            if (const auto typed = characterOfKeysym(firstKeysym(m_keymap.get(), key->linuxKey + X_KEYCODE_OFFSET))) {
                return typed;
            }
        }
        // Number-pad keys type their digit by their code, whatever the Num Lock level of the layout says.
        if (key->keysym >= XKB_KEY_KP_Space && key->keysym <= XKB_KEY_KP_9) {
            return characterOfKeysym(key->keysym);
        }
        return std::nullopt;
    }

    std::uint32_t keysym(std::uint16_t linuxKey) const override {
        return firstKeysym(m_keymap.get(), linuxKey + X_KEYCODE_OFFSET);
    }

private:
    // A letter code names the key that types that letter wherever the layout puts it (the Z of a
    // German keyboard), and only falls back to the US position for layouts without Latin letters.
    bool layoutHasLetter(std::uint8_t vk) const {
        const xkb_keysym_t wanted = lowerCase(vk);
        const xkb_keycode_t last = xkb_keymap_max_keycode(m_keymap.get());
        for (xkb_keycode_t keycode = xkb_keymap_min_keycode(m_keymap.get()); keycode <= last; ++keycode) {
            if (firstKeysym(m_keymap.get(), keycode) == wanted) {
                return true;
            }
        }
        return false;
    }

    XkbKeymapPtr m_keymap;
};

const char* orNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The names the X server's keyboard was set up with, from the root window property that the server
// and the layout tools keep up to date: rules, model, layout, variant and options, each ended by a zero.
std::optional<XkbLayoutNames> displayLayoutNames() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    std::optional<XkbLayoutNames> names;
    const Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (property != None &&
        XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr && format == 8) {
        std::array<std::string, 5> parts;
        std::size_t part = 0;
        for (unsigned long i = 0; i < count && part < parts.size(); ++i) {
            if (data[i] == 0) {
                ++part;
            } else {
                parts[part] += static_cast<char>(data[i]);
            }
        }
        names = XkbLayoutNames{parts[0], parts[1], parts[2], parts[3], parts[4]};
    }
    if (data != nullptr) {
        XFree(data);
    }
    XCloseDisplay(display);
    return names;
}

} // namespace

std::unique_ptr<KeyLayout> createXkbKeyLayout(const XkbLayoutNames& names) {
    std::unique_ptr<xkb_context, XkbContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) {
        return nullptr;
    }
    const xkb_rule_names ruleNames{orNull(names.rules), orNull(names.model), orNull(names.layout),
                                   orNull(names.variant), orNull(names.options)};
    XkbKeymapPtr keymap(xkb_keymap_new_from_names(context.get(), &ruleNames, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        return nullptr;
    }
    return std::make_unique<XkbKeyLayout>(std::move(keymap));
}

XkbLayoutNames currentLayoutNames() {
    return displayLayoutNames().value_or(XkbLayoutNames{});
}

std::unique_ptr<KeyLayout> createKeyLayoutOrUs(const XkbLayoutNames& names) {
    if (auto layout = createXkbKeyLayout(names)) {
        return layout;
    }
    return createUsKeyLayout();
}

std::unique_ptr<KeyLayout> createCurrentKeyLayout() {
    return createKeyLayoutOrUs(currentLayoutNames());
}

} // namespace vexa::platform
