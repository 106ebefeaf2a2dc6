// Writes the seed inputs of the bus frame fuzz target into the folder given as the only argument: one
// stream per frame type as the bus encodes it, and one of several frames, each behind the byte that sets
// the size of the pieces the target feeds.

#include "platform/bus/frame.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vexa::platform::Frame;
using vexa::platform::FrameType;

void write(const std::filesystem::path& path, std::byte pieceSize, const std::vector<Frame>& frames) {
    std::vector<std::byte> bytes{pieceSize};
    for (const Frame& frame : frames) {
        const std::vector<std::byte> encoded = vexa::platform::encodeFrame(frame);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Frame frameOf(FrameType type, std::uint64_t sequence, std::uint32_t message) {
    Frame frame;
    frame.type = type;
    frame.sequence = sequence;
    frame.target = 0x0000'1234'0000'0001;
    frame.message = message;
    return frame;
}

std::vector<Frame> oneOfEachType() {
    Frame find = frameOf(FrameType::Find, 0, 0);
    find.className = "CCorvidMon";
    find.title = "VexaLookout";
    Frame titleOnly = frameOf(FrameType::Find, 0, 0);
    titleOnly.title = "OSDMain";
    const Frame found = frameOf(FrameType::Found, 0, 0);
    Frame post = frameOf(FrameType::Post, 1, 0x0601);
    post.wParam = 7;
    Frame send = frameOf(FrameType::Send, 2, 0x0602);
    send.wParam = 0x0000'4321'0000'0002;
    Frame copy = frameOf(FrameType::CopyData, 3, 0);
    copy.from = 0x0000'4321'0000'0002;
    copy.data.assign(40, std::byte{0x41});
    Frame reply = frameOf(FrameType::Reply, 2, 0);
    reply.lParam = -1;
    return {find, titleOnly, found, post, send, copy, reply};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::vector<Frame> frames = oneOfEachType();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        write(folder / ("frame-" + std::to_string(i) + ".bin"), std::byte{255}, {frames[i]});
    }
    write(folder / "stream-in-pieces.bin", std::byte{6}, frames);
    return 0;
}
