#pragma once

// Little-endian numbers inside a byte buffer; the caller has checked that they lie inside it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vexa::platform {

inline std::uint16_t littleEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t littleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(littleEndian16(bytes, at)) |
           static_cast<std::uint32_t>(littleEndian16(bytes, at + 2)) << 16;
}

} // namespace vexa::platform
