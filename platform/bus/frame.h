#pragma once

// The wire format of the bus between programs. Every frame is an 8-byte header (type, payload length)
// and a payload whose size is fixed by its type, or bounded for the two variable ones. A reader rejects
// anything else before it allocates, so a peer cannot make it read out of range or buffer without end.

#include "platform/bus/messages.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa::platform {

enum class FrameType : std::uint32_t {
    Find = 1,     // which window matches this class and/or title?
    Found = 2,    // the answer: a handle or 0
    Post = 3,     // queue a message, no answer
    Send = 4,     // deliver a message and answer with Reply
    CopyData = 5, // deliver WM_COPYDATA with a block of bytes and answer with Reply
    Reply = 6,    // the result of a Send or CopyData
};

// Window class names and titles longer than this are not carried.
inline constexpr std::uint32_t FRAME_NAME_MAX_BYTES = 1024;
inline constexpr std::size_t FRAME_HEADER_BYTES = 8;

struct Frame {
    FrameType type = FrameType::Post;
    std::uint64_t sequence = 0; // pairs a Reply with its Send or CopyData
    WindowHandle target = 0;    // Post, Send, CopyData; the handle for Found
    WindowHandle from = 0;      // CopyData: the sending window
    std::uint32_t message = 0;
    std::uint64_t wParam = 0; // CopyData: the block's identifier
    std::int64_t lParam = 0;  // Reply: the result
    std::optional<std::string> className;
    std::optional<std::string> title;
    std::vector<std::byte> data;
};

// The frame as bytes; empty when it cannot be carried (a name or block over its bound).
std::vector<std::byte> encodeFrame(const Frame& frame);

// Splits a byte stream into frames. After the first malformed frame it stays failed, because the
// stream can no longer be trusted to be in step.
class FrameReader {
public:
    enum class Status { Ok, Malformed };

    Status feed(std::span<const std::byte> bytes);
    // The next complete frame, if one has arrived.
    std::optional<Frame> next();
    Status status() const { return m_status; }

private:
    bool parseBuffered();

    std::vector<std::byte> m_buffer;
    std::vector<Frame> m_frames;
    std::size_t m_nextFrame = 0;
    Status m_status = Status::Ok;
};

} // namespace vexa::platform
