// libFuzzer target: the bus's frame reader on the bytes a peer may send. The first byte sets the size of
// the pieces the rest arrives in, as a socket may split a stream anywhere; the reader must give the same
// frames and the same verdict as when the stream arrives whole. Every frame it accepts must encode again
// and read back unchanged. Any crash, hang, sanitizer report or difference is a failure.

#include "platform/bus/frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace {

using vexa::platform::Frame;
using vexa::platform::FrameReader;

struct Outcome {
    std::vector<Frame> frames;
    FrameReader::Status status = FrameReader::Status::Ok;
};

void drain(FrameReader& reader, Outcome& outcome) {
    while (std::optional<Frame> frame = reader.next()) {
        outcome.frames.push_back(std::move(*frame));
    }
    outcome.status = reader.status();
}

Outcome readInPieces(std::span<const std::byte> stream, std::size_t pieceSize) {
    FrameReader reader;
    Outcome outcome;
    for (std::size_t offset = 0; offset < stream.size(); offset += pieceSize) {
        reader.feed(stream.subspan(offset, std::min(pieceSize, stream.size() - offset)));
        drain(reader, outcome);
    }
    return outcome;
}

bool same(const Frame& a, const Frame& b) {
    return a.type == b.type && a.sequence == b.sequence && a.target == b.target && a.from == b.from &&
           a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam && a.className == b.className &&
           a.title == b.title && a.data == b.data;
}

bool same(const Outcome& a, const Outcome& b) {
    if (a.status != b.status || a.frames.size() != b.frames.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        if (!same(a.frames[i], b.frames[i])) {
            return false;
        }
    }
    return true;
}

bool readsBackUnchanged(const Frame& frame) {
    const std::vector<std::byte> bytes = vexa::platform::encodeFrame(frame);
    const Outcome again = readInPieces(bytes, bytes.size() + 1);
    return again.status == FrameReader::Status::Ok && again.frames.size() == 1 && same(again.frames[0], frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t pieceSize = data[0] + std::size_t{1};
    const std::span<const std::byte> stream(reinterpret_cast<const std::byte*>(data + 1), size - 1);
    const Outcome whole = readInPieces(stream, stream.size() + 1);
    if (!same(whole, readInPieces(stream, pieceSize))) {
        __builtin_trap();
    }
    for (const Frame& frame : whole.frames) {
        if (!readsBackUnchanged(frame)) {
            __builtin_trap();
        }
    }
    return 0;
}
