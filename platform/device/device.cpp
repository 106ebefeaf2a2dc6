#include "platform/device/device.h"

#include "platform/device/semaphore.h"

#include <string>

namespace vexa::platform {

namespace {

constexpr std::string_view DEVICE_PREFIX = "\\\\.\\";
constexpr std::size_t MAX_DEVICE_NAME = 64;

// Unlike isalnum, the answer does not depend on the locale.
bool isDeviceNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

Device::Device() : m_handleValue(allocateHandleValue()) {}

std::optional<std::filesystem::path> deviceSocketPath(std::string_view devicePath) {
    if (!devicePath.starts_with(DEVICE_PREFIX)) {
        return std::nullopt;
    }
    // "\\.\StandardVexa" leaves "StandardVexa" here and ends as StandardVexa.sock in the folder; a
    // name of 64 characters still passes, one of 65 does not.
    const std::string_view name = devicePath.substr(DEVICE_PREFIX.size());
    if (name.empty() || name.size() > MAX_DEVICE_NAME) {
        return std::nullopt;
    }
    for (char c : name) {
        if (!isDeviceNameCharacter(c)) {
            return std::nullopt;
        }
    }
    const std::optional<std::filesystem::path> directory = deviceDirectory();
    if (!directory) {
        return std::nullopt;
    }
    return *directory / (std::string(name) + ".sock");
}

} // namespace vexa::platform
