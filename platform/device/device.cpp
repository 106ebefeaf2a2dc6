#include "platform/device/device.h"

#include "platform/device/semaphore.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace vexa::platform {

namespace {

constexpr std::string_view DEVICE_PREFIX = "\\\\.\\";
constexpr std::size_t MAX_DEVICE_NAME = 64;

bool isDeviceNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

Device::Device() : m_handleValue(allocateHandleValue()) {}

std::filesystem::path deviceDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path base = runtime != nullptr && *runtime != '\0' ? std::filesystem::path(runtime)
                                                                        : std::filesystem::temp_directory_path();
    std::filesystem::path directory = base / "vexa" / "devices";
    std::error_code error;
    if (std::filesystem::create_directories(directory, error)) {
        std::filesystem::permissions(base / "vexa", std::filesystem::perms::owner_all, error);
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all, error);
    }
    return directory;
}

std::optional<std::filesystem::path> deviceSocketPath(std::string_view devicePath) {
    if (!devicePath.starts_with(DEVICE_PREFIX)) {
        return std::nullopt;
    }
    const std::string_view name = devicePath.substr(DEVICE_PREFIX.size());
    if (name.empty() || name.size() > MAX_DEVICE_NAME) {
        return std::nullopt;
    }
    for (char c : name) {
        if (!isDeviceNameCharacter(c)) {
            return std::nullopt;
        }
    }
    return deviceDirectory() / (std::string(name) + ".sock");
}

} // namespace vexa::platform
