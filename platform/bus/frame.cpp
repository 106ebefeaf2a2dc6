/*
 * Turns frames into bytes and a received byte stream back into frames. `encodeFrame` collects the
 * payload in a `Writer`, which then puts the type and length in front. On the way in, `feed`
 * appends to a buffer and `parseBuffered` cuts it up: `payloadBounds` judges the header,
 * `decodePayload` reads the fields, and finished frames wait in a queue that `next` empties.
 * Encoder and decoder must agree on field order and width, because the bytes themselves carry no
 * field tags.
 */
#include "platform/bus/frame.h"

#include <cstring>

namespace vexa::platform {

namespace {

constexpr std::size_t MESSAGE_PAYLOAD = 40; // sequence, target, message, padding, wParam, lParam
constexpr std::size_t COPYDATA_HEADER = 40; // sequence, target, from, identifier, size, padding
constexpr std::size_t FIND_HEADER = 12;     // flags, class length, title length
constexpr std::size_t REPLY_PAYLOAD = 16;   // sequence, result
constexpr std::size_t FOUND_PAYLOAD = 8;    // handle

constexpr std::uint32_t FIND_HAS_CLASS = 1;
constexpr std::uint32_t FIND_HAS_TITLE = 2;

// Appends values in host byte order, with no gaps between them. The type of the argument decides
// how many bytes go out, which is why callers cast sizes to 32 bits first.
class Writer {
public:
    template <typename T>
    void put(T value) {
        const auto* raw = reinterpret_cast<const std::byte*>(&value);
        m_bytes.insert(m_bytes.end(), raw, raw + sizeof value);
    }
    void putBytes(const void* data, std::size_t size) {
        const auto* raw = static_cast<const std::byte*>(data);
        m_bytes.insert(m_bytes.end(), raw, raw + size);
    }
    std::vector<std::byte> finish(FrameType type) {
        Writer frame;
        frame.put(static_cast<std::uint32_t>(type));
        frame.put(static_cast<std::uint32_t>(m_bytes.size()));
        frame.m_bytes.insert(frame.m_bytes.end(), m_bytes.begin(), m_bytes.end());
        // A member of a local object is not moved implicitly on return; without `std::move` the
        // whole frame would be copied.
        return std::move(frame.m_bytes);
    }

private:
    std::vector<std::byte> m_bytes;
};

// Reads values in the order `Writer` put them. `get` does no range check of its own: the caller
// must know that enough bytes remain, which the minimum from `payloadBounds` guarantees for the
// fixed fields.
class Reader {
public:
    explicit Reader(std::span<const std::byte> bytes) : m_bytes(bytes) {}
    template <typename T>
    T get() {
        T value{};
        std::memcpy(&value, m_bytes.data() + m_offset, sizeof value);
        m_offset += sizeof value;
        return value;
    }
    std::span<const std::byte> rest() const { return m_bytes.subspan(m_offset); }

private:
    std::span<const std::byte> m_bytes;
    std::size_t m_offset = 0;
};

std::string toString(std::span<const std::byte> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The payload length a header may announce for its type; nothing for an unknown type.
std::optional<std::pair<std::size_t, std::size_t>> payloadBounds(std::uint32_t type) {
    // The bounds are inclusive. A Reply must announce exactly 16 bytes, while a Find may announce
    // 12 to 12 + 2 * 1024 = 2060. An unknown number matches no case and falls through to the empty
    // result.
    switch (static_cast<FrameType>(type)) {
    case FrameType::Find:
        return std::pair{FIND_HEADER, FIND_HEADER + 2 * FRAME_NAME_MAX_BYTES};
    case FrameType::Found:
        return std::pair{FOUND_PAYLOAD, FOUND_PAYLOAD};
    case FrameType::Post:
    case FrameType::Send:
        return std::pair{MESSAGE_PAYLOAD, MESSAGE_PAYLOAD};
    case FrameType::CopyData:
        return std::pair{COPYDATA_HEADER, COPYDATA_HEADER + COPYDATA_MAX_BYTES};
    case FrameType::Reply:
        return std::pair{REPLY_PAYLOAD, REPLY_PAYLOAD};
    }
    return std::nullopt;
}

// The two lengths must account for the payload exactly: a 4-byte class and a 2-byte title need a
// size of 12 + 4 + 2 = 18. A name whose flag is clear must have length 0. These checks come before
// the names are cut out, since `first` and `subspan` do not check their ranges.
std::optional<Frame> decodeFind(Reader& in, std::size_t size) {
    Frame frame;
    const auto flags = in.get<std::uint32_t>();
    const auto classLength = in.get<std::uint32_t>();
    const auto titleLength = in.get<std::uint32_t>();
    if ((flags & ~(FIND_HAS_CLASS | FIND_HAS_TITLE)) != 0 || classLength > FRAME_NAME_MAX_BYTES ||
        titleLength > FRAME_NAME_MAX_BYTES || FIND_HEADER + classLength + titleLength != size ||
        ((flags & FIND_HAS_CLASS) == 0 && classLength != 0) || ((flags & FIND_HAS_TITLE) == 0 && titleLength != 0)) {
        return std::nullopt;
    }
    const std::span<const std::byte> names = in.rest();
    // The flag, not the length, decides whether a name is set, so an empty name stays distinct
    // from an absent one.
    if ((flags & FIND_HAS_CLASS) != 0) {
        frame.className = toString(names.first(classLength));
    }
    if ((flags & FIND_HAS_TITLE) != 0) {
        frame.title = toString(names.subspan(classLength, titleLength));
    }
    return frame;
}

std::optional<Frame> decodePayload(FrameType type, std::span<const std::byte> payload) {
    Reader in(payload);
    std::optional<Frame> frame;
    switch (type) {
    case FrameType::Find:
        frame = decodeFind(in, payload.size());
        break;
    case FrameType::Found:
        frame.emplace();
        frame->target = in.get<std::uint64_t>();
        break;
    case FrameType::Post:
    case FrameType::Send:
        frame.emplace();
        frame->sequence = in.get<std::uint64_t>();
        frame->target = in.get<std::uint64_t>();
        frame->message = in.get<std::uint32_t>();
        // Skips the padding that brings wParam to offset 24, a multiple of 8.
        in.get<std::uint32_t>();
        frame->wParam = in.get<std::uint64_t>();
        frame->lParam = in.get<std::int64_t>();
        break;
    case FrameType::CopyData: {
        frame.emplace();
        frame->sequence = in.get<std::uint64_t>();
        frame->target = in.get<std::uint64_t>();
        frame->from = in.get<std::uint64_t>();
        frame->wParam = in.get<std::uint64_t>();
        const auto size = in.get<std::uint32_t>();
        in.get<std::uint32_t>();
        // `payloadBounds` only limited the total; here the block's own size must match it too.
        // With a size field of 100 the payload has to be 140 bytes.
        if (COPYDATA_HEADER + size != payload.size()) {
            return std::nullopt;
        }
        frame->data.assign(in.rest().begin(), in.rest().end());
        break;
    }
    case FrameType::Reply:
        frame.emplace();
        frame->sequence = in.get<std::uint64_t>();
        frame->lParam = in.get<std::int64_t>();
        break;
    }
    if (frame) {
        frame->type = type;
    }
    return frame;
}

} // namespace

std::vector<std::byte> encodeFrame(const Frame& frame) {
    Writer out;
    switch (frame.type) {
    case FrameType::Find: {
        const std::string className = frame.className.value_or("");
        const std::string title = frame.title.value_or("");
        if (className.size() > FRAME_NAME_MAX_BYTES || title.size() > FRAME_NAME_MAX_BYTES) {
            return {};
        }
        // The flags keep what `value_or` has just lost: whether an empty name was given or none at
        // all.
        out.put((frame.className ? FIND_HAS_CLASS : 0U) | (frame.title ? FIND_HAS_TITLE : 0U));
        out.put(static_cast<std::uint32_t>(className.size()));
        out.put(static_cast<std::uint32_t>(title.size()));
        out.putBytes(className.data(), className.size());
        out.putBytes(title.data(), title.size());
        break;
    }
    case FrameType::Found:
        out.put(frame.target);
        break;
    case FrameType::Post:
    case FrameType::Send:
        out.put(frame.sequence);
        out.put(frame.target);
        out.put(frame.message);
        out.put(std::uint32_t{0});
        out.put(frame.wParam);
        out.put(frame.lParam);
        break;
    case FrameType::CopyData:
        // Checked before the size is narrowed to 32 bits, and the limit is the same one the
        // receiving side applies.
        if (frame.data.size() > COPYDATA_MAX_BYTES) {
            return {};
        }
        out.put(frame.sequence);
        out.put(frame.target);
        out.put(frame.from);
        out.put(frame.wParam);
        out.put(static_cast<std::uint32_t>(frame.data.size()));
        out.put(std::uint32_t{0});
        out.putBytes(frame.data.data(), frame.data.size());
        break;
    case FrameType::Reply:
        out.put(frame.sequence);
        out.put(frame.lParam);
        break;
    }
    return out.finish(frame.type);
}

// Bytes may arrive in pieces of any size. Once malformed, further input is ignored and the rest of
// the buffer dropped, but frames decoded before the bad one can still be taken with `next`.
FrameReader::Status FrameReader::feed(std::span<const std::byte> bytes) {
    if (m_status == Status::Ok) {
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
        if (!parseBuffered()) {
            m_status = Status::Malformed;
            m_buffer.clear();
        }
    }
    return m_status;
}

// Taken frames leave moved-from entries behind, and the queue is cleared only when a call finds
// nothing left. Callers should therefore loop until it returns none, or the entries pile up.
std::optional<Frame> FrameReader::next() {
    if (m_nextFrame == m_frames.size()) {
        m_frames.clear();
        m_nextFrame = 0;
        return std::nullopt;
    }
    return std::move(m_frames[m_nextFrame++]);
}

bool FrameReader::parseBuffered() {
    std::size_t offset = 0;
    while (m_buffer.size() - offset >= FRAME_HEADER_BYTES) {
        Reader header(std::span<const std::byte>(m_buffer).subspan(offset, FRAME_HEADER_BYTES));
        const auto type = header.get<std::uint32_t>();
        const auto length = header.get<std::uint32_t>();
        const auto bounds = payloadBounds(type);
        // The header is judged as soon as its 8 bytes are there, so a bad type or length fails at
        // once instead of waiting for a payload.
        if (!bounds || length < bounds->first || length > bounds->second) {
            return false;
        }
        // The loop condition ensures at least 8 bytes after `offset`, so this subtraction cannot
        // wrap. An incomplete frame stays buffered, header included, and is parsed again on the
        // next feed.
        if (m_buffer.size() - offset - FRAME_HEADER_BYTES < length) {
            break;
        }
        std::optional<Frame> frame =
            decodePayload(static_cast<FrameType>(type), std::span(m_buffer).subspan(offset + FRAME_HEADER_BYTES, length));
        if (!frame) {
            return false;
        }
        m_frames.push_back(std::move(*frame));
        offset += FRAME_HEADER_BYTES + length;
    }
    // Consumed bytes go in one step after the loop, not frame by frame. With 60 bytes holding two
    // 24-byte Reply frames and the start of a third, 48 are erased and 12 remain.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

} // namespace vexa::platform
