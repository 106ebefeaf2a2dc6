/*
 * Splits a registry path into a root and a subkey, then reads string values from it as UTF-8. The
 * constructor only works out one or two locations; the key is opened anew at each GetString. The
 * first location is asked first, and the second, set just for the classes root, only if that gives
 * no text.
 */
#include "lookout/reg_path_key.h"

#include "platform/text/code_page.h"

#include <array>
#include <cstdint>

namespace vexa {

using namespace platform;

namespace {

// Text that may hold %names%; they are returned as they stand, not expanded.
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;

// An empty `rest` adds no backslash, so a bare root name gives the folder itself.
std::string joined(std::string_view folder, std::string_view rest) {
    return rest.empty() ? std::string(folder) : std::string(folder) + "\\" + std::string(rest);
}

} // namespace

// m_first begins as the whole path under the local machine and stays so when no root name matches.
// "HKEY_CURRENT_USER\Software\X" becomes "Software\X" under the current user.
RegPathKey::RegPathKey(const RegistryRoots& roots, std::string_view path)
    : m_first{&roots.localMachine, std::string(path)}, m_second{nullptr, {}} {
    const std::size_t separator = path.find('\\');
    const std::string_view root = path.substr(0, separator);
    // With no backslash the whole path is the root and `rest` is empty; adding 1 to npos would
    // wrap to 0 and give the whole path again.
    const std::string_view rest = separator == std::string_view::npos ? std::string_view{} : path.substr(separator + 1);
    if (equalsIgnoreAsciiCase(root, "HKEY_LOCAL_MACHINE")) {
        m_first = {&roots.localMachine, std::string(rest)};
    } else if (equalsIgnoreAsciiCase(root, "HKEY_CURRENT_USER")) {
        m_first = {&roots.currentUser, std::string(rest)};
    } else if (equalsIgnoreAsciiCase(root, "HKEY_CURRENT_CONFIG")) {
        m_first = {&roots.localMachine, joined("System\\CurrentControlSet\\Hardware Profiles\\Current", rest)};
    } else if (equalsIgnoreAsciiCase(root, "HKEY_CLASSES_ROOT")) {
        m_first = {&roots.currentUser, joined("Software\\Classes", rest)};
        m_second = {&roots.localMachine, joined("Software\\Classes", rest)};
    }
}

std::string RegPathKey::GetString(std::string_view name) const {
    std::string text = readFrom(m_first, name);
    // An empty string counts as missing here, so an empty user value lets the machine's value
    // through.
    if (text.empty() && m_second.registry != nullptr) {
        text = readFrom(m_second, name);
    }
    return text;
}

std::string RegPathKey::readFrom(const Location& location, std::string_view name) const {
    const std::optional<RegistryKey> key = location.registry->openKey(location.path);
    if (!key) {
        return {};
    }
    // 520 bytes hold 260 UTF-16 units, the terminating zero included.
    std::array<std::uint8_t, REG_VALUE_BUFFER_BYTES> buffer{};
    const ReadResult result = key->readValue(name, buffer);
    if (result.status != ReadStatus::Ok || (result.type != REG_SZ && result.type != REG_EXPAND_SZ)) {
        return {};
    }
    std::u16string units;
    // Joins two bytes to a unit, low byte first: 0x41 0x00 gives 0x0041, "A". An odd last byte is
    // dropped, so 5 bytes give at most 2 units.
    for (std::size_t at = 0; at + 1 < result.size; at += 2) {
        const auto unit = static_cast<char16_t>(buffer[at] | (buffer[at + 1] << 8));
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    return utf16ToUtf8(units);
}

} // namespace vexa
