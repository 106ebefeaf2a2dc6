#include "tools/vexa-reg/key_name.h"

namespace vexa::reg {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<KeyName> parseKeyName(std::string_view text) {
    const std::size_t separator = text.find('\\');
    const std::string_view root = text.substr(0, separator);
    const std::string_view path = separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    if (equalsIgnoringCase(root, "HKCU") || equalsIgnoringCase(root, "HKEY_CURRENT_USER")) {
        return KeyName{platform::Root::CurrentUser, std::string(path)};
    }
    if (equalsIgnoringCase(root, "HKLM") || equalsIgnoringCase(root, "HKEY_LOCAL_MACHINE")) {
        return KeyName{platform::Root::LocalMachine, std::string(path)};
    }
    return std::nullopt;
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
