#pragma once

// Frames between a device's opener and the driver serving it, one datagram each on a sequenced-packet
// socket. The opener sends a request; the driver answers each request with one reply, in order. On
// accepting a connection the driver first sends a greeting reply that says whether the device is opened.

#include <cstddef>
#include <cstdint>

namespace vexa::platform::wire {

constexpr std::uint32_t REQUEST_MAGIC = 0x51445856; // "VXDQ"
constexpr std::uint32_t REPLY_MAGIC = 0x52445856;   // "VXDR"

// Larger requests are refused unread; no request of the keyboard comes close.
constexpr std::size_t MAX_BUFFER = 4096;

struct RequestHeader {
    std::uint32_t magic;
    std::uint32_t code;
    std::uint32_t inputLength; // the input bytes follow the header
    std::uint32_t outputLength;
};

enum ReplyStatus : std::uint32_t {
    STATUS_REFUSED = 0,
    STATUS_OK = 1,
};

struct ReplyHeader {
    std::uint32_t magic;
    std::uint32_t status;
    std::uint32_t outputLength; // the output bytes follow the header
    std::uint32_t reserved;
};

static_assert(sizeof(RequestHeader) == 16);
static_assert(sizeof(ReplyHeader) == 16);

} // namespace vexa::platform::wire
