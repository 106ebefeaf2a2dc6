/*
 * Replaces %NAME% references in a string by asking a lookup for their values, and supplies the
 * default lookup over this process's environment. The expansion is a single pass from left to
 * right that copies the text between references unchanged.
 */
#include "platform/shell/shell.h"

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace vexa::platform {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::ranges::equal(a, b, {}, lower, lower);
}

} // namespace

std::optional<std::string> processEnvironmentValue(std::string_view name) {
    const std::string exact(name);
    if (const char* value = std::getenv(exact.c_str())) {
        return std::string(value);
    }
    // When no name matches exactly and several differ only in case, the first in environ order
    // wins.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const auto equals = variable.find('=');
        if (equals != std::string_view::npos && sameIgnoringCase(variable.substr(0, equals), name)) {
            return std::string(variable.substr(equals + 1));
        }
    }
    return std::nullopt;
}

std::string expandEnvironment(std::string_view text, const EnvironmentLookup& lookup) {
    std::string result;
    std::size_t position = 0;
    while (position < text.size()) {
        const auto open = text.find('%', position);
        // Without an opening %, close becomes npos as well, so the test below covers both no % and
        // an unpaired one.
        const auto close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            result += text.substr(position);
            break;
        }
        result += text.substr(position, open - position);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto value = name.empty() ? std::nullopt : lookup(name);
        result += value ? std::string_view(*value) : text.substr(open, close - open + 1);
        // The closing % is used up here and cannot open another reference: with A set to x,
        // "%A%B%" gives "xB%".
        position = close + 1;
    }
    return result;
}

} // namespace vexa::platform
