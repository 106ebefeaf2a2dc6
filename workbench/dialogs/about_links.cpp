/*
 * Reads the two link addresses from one registry key and replaces each one that yields no text
 * with its built-in default. The two are judged separately, so one may come from the registry and
 * the other from the default.
 */
#include "workbench/dialogs/about_links.h"

#include "platform/registry/registry.h"

namespace vexa {
namespace {

constexpr char SETTING_KEY[] = "Software\\Ravezidurir\\Setting";

// The text of a string value, up to its terminating zero.
QString stringValue(const platform::RegistryKey& key, const char* name) {
    const std::optional<platform::RegistryValue> value = key.value(name);
    if (!value || value->type != platform::REG_SZ) {
        return {};
    }
    std::u16string text;
    // Data is read as little-endian 16-bit units: bytes 0x41 0x00 give 0x0041, "A". The bound at +
    // 1 leaves out an odd last byte.
    for (std::size_t at = 0; at + 1 < value->data.size(); at += 2) {
        const auto unit = static_cast<char16_t>(value->data[at] | (value->data[at + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    // Trimming turns a value of blanks only into an empty one, so it gets the default too.
    return QString::fromStdU16String(text).trimmed();
}

QString orDefault(const QString& value, const char* fallback) {
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

AboutLinks aboutLinks(platform::Registry& machine) {
    const std::optional<platform::RegistryKey> key = machine.openKey(SETTING_KEY);
    if (!key) {
        return {QString::fromLatin1(DEFAULT_SUPPORT_URL), QString::fromLatin1(DEFAULT_FORUM_URL)};
    }
    return {orDefault(stringValue(*key, "SupportUrl"), DEFAULT_SUPPORT_URL),
            orDefault(stringValue(*key, "ForumUrl"), DEFAULT_FORUM_URL)};
}

} // namespace vexa
