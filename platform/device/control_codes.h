#pragma once

// Control codes of the keyboard's device "\\.\StandardVexa". Each is built like every device control
// code of the platform: device type in bits 16..31, access in 14..15, function in 2..13, method in 0..1.

#include <cstddef>
#include <cstdint>

namespace vexa {

constexpr std::uint32_t FILE_DEVICE_UNKNOWN = 0x22;
constexpr std::uint32_t METHOD_BUFFERED = 0;
constexpr std::uint32_t FILE_ANY_ACCESS = 0;

constexpr std::uint32_t controlCode(std::uint32_t deviceType, std::uint32_t function, std::uint32_t method,
                                    std::uint32_t access) {
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

constexpr std::uint32_t vexaControlCode(std::uint32_t function) {
    return controlCode(FILE_DEVICE_UNKNOWN, function, METHOD_BUFFERED, FILE_ANY_ACCESS);
}

constexpr std::uint32_t IOCTL_SET_SEMAPHORE = vexaControlCode(0x900);
constexpr std::uint32_t IOCTL_RELEASE = vexaControlCode(0x901);
constexpr std::uint32_t IOCTL_READ_KEY = vexaControlCode(0x902);
constexpr std::uint32_t IOCTL_SET_BLOCK = vexaControlCode(0x903);
constexpr std::uint32_t IOCTL_SET_KEY_INFO = vexaControlCode(0x912);
constexpr std::uint32_t IOCTL_START = vexaControlCode(0x916);
// The keyboard the driver serves: its name as it names itself, or "simulated"; UTF-8, zero-filled.
constexpr std::uint32_t IOCTL_GET_KEYBOARD = vexaControlCode(0x920);

// The hot key the driver reports itself from a real keyboard it holds, since it sees every key of it on any
// desktop: HOT_KEY_SIZE bytes, the modifiers (HOT_KEY_MOD_*), 0, and the Linux key code, little endian; key
// code 0 clears it. Each press of the combination (its key's repeats too) comes as the word EVENT_HOT_KEY,
// and the key itself goes nowhere else. It is cleared when the device is released or closed. A driver
// that does not know the code refuses it.
constexpr std::uint32_t IOCTL_SET_HOT_KEY = vexaControlCode(0x921);
constexpr std::size_t HOT_KEY_SIZE = 4;
inline constexpr std::uint8_t HOT_KEY_MOD_ALT = 0x1;
inline constexpr std::uint8_t HOT_KEY_MOD_CONTROL = 0x2;
inline constexpr std::uint8_t HOT_KEY_MOD_SHIFT = 0x4;
inline constexpr std::uint8_t HOT_KEY_MOD_WIN = 0x8;
constexpr std::uint32_t EVENT_HOT_KEY = 0xFF98;

static_assert(IOCTL_SET_SEMAPHORE == 0x222400);
static_assert(IOCTL_RELEASE == 0x222404);
static_assert(IOCTL_READ_KEY == 0x222408);
static_assert(IOCTL_SET_BLOCK == 0x22240C);
static_assert(IOCTL_SET_KEY_INFO == 0x222448);
static_assert(IOCTL_START == 0x222458);

// Sizes of the requests' buffers.
constexpr std::size_t SEMAPHORE_HANDLE_SIZE = 4;
constexpr std::size_t EVENT_WORD_SIZE = 4;
constexpr std::size_t SET_BLOCK_SIZE = 52;
constexpr std::size_t KEY_MASK_SIZE = 255;
constexpr std::size_t KEYBOARD_NAME_SIZE = 256;
// What IOCTL_GET_KEYBOARD answers while the driver serves its simulated keyboard alone.
inline constexpr char SIMULATED_KEYBOARD_NAME[] = "simulated";

// The name of the keyboard's device and the semaphore's limit that the driver link hands over.
inline constexpr const char* VEXA_DEVICE_PATH = "\\\\.\\StandardVexa";
constexpr std::uint32_t SEMAPHORE_MAXIMUM = 100;

} // namespace vexa
