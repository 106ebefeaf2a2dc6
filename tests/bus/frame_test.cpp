/*
 * Checks the bus wire format from both ends: encodeFrame turns a Frame into bytes, and a
 * FrameReader turns fed bytes back into frames that next() hands out one at a time. Well-formed
 * frames go through the encoder, while rawFrame and words build by hand the byte sequences that
 * the encoder would not produce. Each reader keeps state between calls to feed, covering both a
 * frame that is still incomplete and a stream that has already failed. For that reason each chunk
 * size and each malformed case gets a fresh reader.
 */
#include "platform/bus/frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vexa::platform {
namespace {

// Writes the type at offset 0 and the payload length at offset 4 in host byte order, and leaves
// any other header bytes zero. Passing `length` makes the header announce a size that differs from
// the payload that follows.
std::vector<std::byte> rawFrame(std::uint32_t type, std::vector<std::byte> payload, std::optional<std::uint32_t> length = {}) {
    std::vector<std::byte> bytes(FRAME_HEADER_BYTES);
    const std::uint32_t announced = length.value_or(static_cast<std::uint32_t>(payload.size()));
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &announced, 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Drains the reader until next() comes back empty, because one feed may complete several frames or
// none.
std::vector<Frame> readAll(FrameReader& reader) {
    std::vector<Frame> frames;
    while (std::optional<Frame> frame = reader.next()) {
        frames.push_back(std::move(*frame));
    }
    return frames;
}

Frame sampleCopyData(std::size_t size) {
    Frame frame;
    frame.type = FrameType::CopyData;
    frame.sequence = 9;
    frame.target = 0x1234'0000'0001;
    frame.from = 0x5678'0000'0002;
    frame.wParam = 0xABCDEF;
    for (std::size_t index = 0; index < size; ++index) {
        // The cast keeps the low eight bits, so index 37 gives 259 and is stored as 3. Since 7 is
        // odd, the pattern repeats only after 256 bytes, which makes a lost or shifted byte show
        // up in the comparison.
        frame.data.push_back(static_cast<std::byte>(index * 7));
    }
    return frame;
}

TEST(FrameTest, EveryFrameTypeSurvivesTheTripThroughBytesSplitAnywhere) {
    Frame find;
    find.type = FrameType::Find;
    find.title = "VexaLookout";
    Frame findClassOnly;
    findClassOnly.type = FrameType::Find;
    // An empty class name is a value of its own and must not come back as an absent one; the title
    // stays unset for contrast.
    findClassOnly.className = "";
    Frame send;
    send.type = FrameType::Send;
    send.sequence = 77;
    send.target = 0xFFFF'FFFF'FFFF'FFFF;
    send.message = 0x603;
    send.wParam = ~0ULL;
    send.lParam = -5;
    Frame reply;
    reply.type = FrameType::Reply;
    reply.sequence = 77;
    reply.lParam = -1;
    Frame found;
    found.type = FrameType::Found;
    found.target = 42;
    const std::vector<Frame> frames{find, findClassOnly, send, reply, found, sampleCopyData(COPYDATA_MAX_BYTES)};

    std::vector<std::byte> stream;
    for (const Frame& frame : frames) {
        const std::vector<std::byte> bytes = encodeFrame(frame);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // One-byte chunks split the stream at every position, five-byte chunks cut across field
    // boundaries, and the last size delivers all frames in a single feed.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, stream.size()}) {
        FrameReader reader;
        std::vector<Frame> decoded;
        for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
            // The last chunk may be shorter: with 12 bytes left from a chunk size of 5, the pieces
            // are 5, 5 and 2.
            const std::size_t size = std::min(chunk, stream.size() - offset);
            ASSERT_EQ(reader.feed(std::span(stream).subspan(offset, size)), FrameReader::Status::Ok);
            for (Frame& frame : readAll(reader)) {
                decoded.push_back(std::move(frame));
            }
        }
        // This has to stop the test on a mismatch, since the lines below index `decoded` by
        // position.
        ASSERT_EQ(decoded.size(), frames.size()) << "chunk " << chunk;
        EXPECT_EQ(decoded[0].title, "VexaLookout");
        EXPECT_FALSE(decoded[0].className);
        EXPECT_EQ(decoded[1].className, "");
        EXPECT_FALSE(decoded[1].title);
        EXPECT_EQ(decoded[2].target, send.target);
        EXPECT_EQ(decoded[2].message, 0x603u);
        EXPECT_EQ(decoded[2].wParam, ~0ULL);
        EXPECT_EQ(decoded[2].lParam, -5);
        EXPECT_EQ(decoded[3].lParam, -1);
        EXPECT_EQ(decoded[3].sequence, 77u);
        EXPECT_EQ(decoded[4].target, 42u);
        EXPECT_EQ(decoded[5].from, frames[5].from);
        EXPECT_EQ(decoded[5].wParam, 0xABCDEFu);
        EXPECT_EQ(decoded[5].data, frames[5].data);
    }
}

TEST(FrameTest, BlocksAndNamesOverTheirBoundAreNotEncoded) {
    // One byte over the limit is enough; encodeFrame reports the refusal by returning no bytes.
    EXPECT_TRUE(encodeFrame(sampleCopyData(COPYDATA_MAX_BYTES + 1)).empty());
    Frame find;
    find.type = FrameType::Find;
    find.title = std::string(FRAME_NAME_MAX_BYTES + 1, 'x');
    EXPECT_TRUE(encodeFrame(find).empty());
}

std::vector<std::byte> words(std::initializer_list<std::uint32_t> values) {
    std::vector<std::byte> bytes(values.size() * 4);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

TEST(FrameTest, MalformedFramesFailTheStreamBeforeAnythingIsBuffered) {
    std::vector<std::byte> oversizeCopyData = encodeFrame(sampleCopyData(16));
    const std::uint32_t tooLarge = COPYDATA_MAX_BYTES + 1;
    // The block size lies 32 bytes into the payload. Only that field changes, so the length in the
    // header still matches the bytes present.
    std::memcpy(oversizeCopyData.data() + FRAME_HEADER_BYTES + 32, &tooLarge, 4);
    std::vector<std::byte> shortCopyData = encodeFrame(sampleCopyData(16));
    shortCopyData.pop_back();
    // The fixed part takes 40 bytes and 15 data bytes remain after the pop. The header is
    // therefore consistent with the payload, while the block size inside still says 16.
    const std::uint32_t shortLength = 40 + 15;
    std::memcpy(shortCopyData.data() + 4, &shortLength, 4);

    // A find payload starts with three words: flags (1 for class name, 2 for title), class name
    // length and title length. So {3, 10, 10} promises 20 bytes of names in a payload that ends
    // after the 12 bytes of lengths and flags. The two cases with an empty payload and a huge
    // announced length must fail on the header alone, not wait for more data.
    const struct {
        const char* name;
        std::vector<std::byte> bytes;
    } cases[] = {
        {"unknown type", rawFrame(99, std::vector<std::byte>(8))},
        {"type zero", rawFrame(0, {})},
        {"post shorter than its fixed size", rawFrame(3, std::vector<std::byte>(39))},
        {"post longer than its fixed size", rawFrame(3, std::vector<std::byte>(41))},
        {"reply announcing 4 GiB", rawFrame(6, {}, 0xFFFF'FFFFu)},
        {"copy-data announcing more than 64 KiB", rawFrame(5, {}, 40 + COPYDATA_MAX_BYTES + 1)},
        {"copy-data block size over 64 KiB", oversizeCopyData},
        {"copy-data block size not matching the frame", shortCopyData},
        {"find with unknown flags", rawFrame(1, words({4, 0, 0}))},
        {"find with a title length but no title flag", rawFrame(1, words({1, 0, 2}))},
        {"find whose names overrun the frame", rawFrame(1, words({3, 10, 10}))},
        {"find name over the bound", rawFrame(1, words({2, 0, FRAME_NAME_MAX_BYTES + 1}))},
    };
    for (const auto& testCase : cases) {
        FrameReader reader;
        EXPECT_EQ(reader.feed(testCase.bytes), FrameReader::Status::Malformed) << testCase.name;
        EXPECT_FALSE(reader.next()) << testCase.name;
        Frame reply;
        reply.type = FrameType::Reply;
        // The reply is valid by itself, so Malformed here can only come from the earlier failure.
        EXPECT_EQ(reader.feed(encodeFrame(reply)), FrameReader::Status::Malformed)
            << testCase.name << ": a failed stream stays failed";
    }
}

TEST(FrameTest, AnIncompleteFrameWaitsForTheRest) {
    Frame post;
    post.type = FrameType::Post;
    post.message = 0x601;
    const std::vector<std::byte> bytes = encodeFrame(post);
    FrameReader reader;
    // Holding back just the final byte is not an error: feed stays Ok and next() stays empty until
    // that byte arrives.
    EXPECT_EQ(reader.feed(std::span(bytes).first(bytes.size() - 1)), FrameReader::Status::Ok);
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(reader.feed(std::span(bytes).last(1)), FrameReader::Status::Ok);
    const std::optional<Frame> frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->message, 0x601u);
}

} // namespace
} // namespace vexa::platform
