/*
 * Converts between typed key names and a root plus a path, and answers questions about such names.
 * Root names match in short or long form regardless of ASCII case, and fullName writes the long
 * form, so "hkcu\A" comes back as "HKEY_CURRENT_USER\A".
 */
#include "tools/vexa-reg/key_name.h"

#include <algorithm>

namespace vexa::reg {

std::optional<KeyName> parseKeyName(std::string_view text) {
    const std::size_t separator = text.find('\\');
    // Without a backslash the whole text is the root and the path is empty; "HKCU\" gives the same
    // result.
    const std::string_view root = text.substr(0, separator);
    const std::string_view path = separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    if (platform::equalsIgnoreAsciiCase(root, "HKCU") || platform::equalsIgnoreAsciiCase(root, "HKEY_CURRENT_USER")) {
        return KeyName{platform::Root::CurrentUser, std::string(path)};
    }
    if (platform::equalsIgnoreAsciiCase(root, "HKLM") || platform::equalsIgnoreAsciiCase(root, "HKEY_LOCAL_MACHINE")) {
        return KeyName{platform::Root::LocalMachine, std::string(path)};
    }
    return std::nullopt;
}

std::size_t keyDepth(std::string_view path) {
    // Counts separators plus one: "A\B\C" has depth 3, and an empty path, the root, has 0.
    return path.empty() ? 0 : static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) + 1;
}

bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string fullName(const KeyName& key) {
    std::string name = key.root == platform::Root::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
    if (!key.path.empty()) {
        name += '\\';
        name += key.path;
    }
    return name;
}

} // namespace vexa::reg
