#pragma once

// Devices opened by path and driven by control requests, as the system talks to its keyboard driver.
// A device path "\\.\NAME" names the socket NAME.sock in the device folder of the runtime directory,
// where the driver serving that device listens.

#include "platform/device/device_folder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace vexa::platform {

class Device {
public:
    Device();
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // One control request. False when the device refuses it (an unknown code, a size it does not take)
    // or is gone; on success `returned`, when given, holds the number of output bytes written.
    virtual bool control(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                         std::uint32_t* returned = nullptr) = 0;

    // Ends the device's use: a request in flight on another thread and every later one fail.
    virtual void close() = 0;

    // False once the device went away under its opener (its driver ended) or was closed.
    virtual bool connected() const = 0;

    // A descriptor that reports POLLRDHUP once the device went away or was closed, valid as long as
    // this object lives; -1 when the device has none (it is then seen gone only when asked).
    virtual int hangUpDescriptor() const { return -1; }

    // The value that names this open device in this process (never 0).
    std::uint32_t handleValue() const { return m_handleValue; }

private:
    std::uint32_t m_handleValue;
};

class DeviceProvider {
public:
    virtual ~DeviceProvider() = default;

    // Opens the device for reading and writing; nullptr when it does not exist or is held by another
    // opener (it is opened with read sharing only, so a second opener for writing is refused).
    virtual std::shared_ptr<Device> open(std::string_view path) = 0;
};

// Devices served by driver programs over sockets in the device folder.
std::unique_ptr<DeviceProvider> createSocketDeviceProvider();

// The socket of a device path "\\.\NAME"; nothing for any other path, for a NAME that is not made of
// letters, digits, '-' and '_' (so that no path can reach outside the device folder), or without a device
// folder.
std::optional<std::filesystem::path> deviceSocketPath(std::string_view devicePath);

} // namespace vexa::platform
