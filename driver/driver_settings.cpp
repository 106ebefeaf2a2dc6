/*
 * Each function opens its key in the store and turns a missing or malformed value into a plain
 * answer, no keyboard or language 0, so callers need no error path.
 */
#include "driver/driver_settings.h"

#include "platform/text/code_page.h"

#include <cstring>

namespace vexa::driver {

namespace {

constexpr const char* SETTINGS_KEY = "Software\\Ravezidurir\\Setting";

} // namespace

std::optional<std::string> storedKeyboard(platform::Registry& store, std::string& problem) {
    const std::optional<platform::RegistryKey> key = store.openKey(DRIVER_KEY);
    const std::optional<platform::RegistryValue> value = key ? key->value(KEYBOARD_VALUE) : std::nullopt;
    if (!value) {
        return std::nullopt;
    }
    // Text is stored as two-byte units: 10 bytes give 5, "Vexa" and its terminator. An odd last
    // byte is left out of the copy, and the odd size is refused below.
    const std::size_t units = value->data.size() / 2;
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), value->data.data(), units * 2);
    // Cut at the first terminator; a value holding nothing else becomes empty and is refused.
    if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos) {
        text.resize(end);
    }
    if (value->type != platform::REG_SZ || value->data.size() % 2 != 0 || text.empty()) {
        problem = "the value " + std::string(KEYBOARD_VALUE) + " of HKCU\\" + DRIVER_KEY +
                  " is not the text of a keyboard; it is ignored";
        return std::nullopt;
    }
    return platform::utf16ToUtf8(text);
}

std::uint32_t storedLanguage(platform::Registry& store) {
    const std::optional<platform::RegistryKey> key = store.openKey(SETTINGS_KEY);
    std::uint32_t language = 0;
    std::uint8_t bytes[sizeof(language)] = {};
    const platform::ReadResult read = key ? key->readValue("Language", bytes) : platform::ReadResult{};
    // The size is checked too, so a shorter value leaves the 0.
    if (read.status == platform::ReadStatus::Ok && read.size == sizeof(bytes)) {
        std::memcpy(&language, bytes, sizeof(language));
    }
    return language;
}

} // namespace vexa::driver
