/*
 * Formats each key or mouse call as one text line, stamped by the clock, and passes it to the
 * sink; nothing is injected.
 */
#include "platform/input/input.h"

#include <cinttypes>
#include <cstdio>

namespace vexa::platform {

namespace {

// Virtual-key and scan codes in hexadecimal as key tables list them; the mouse data is signed.
class InputRecorder final : public Input {
public:
    InputRecorder(RecordClock clock, LineSink sink) : m_clock(std::move(clock)), m_sink(std::move(sink)) {}

    bool keyEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t) override {
        char line[96];
        // With the clock at 1500, vk 0x41, scan 0x1E and flags 2 give "1500 key 0x41 0x1E 2".
        std::snprintf(line, sizeof line, "%" PRId64 " key 0x%02X 0x%02X %" PRIu32, m_clock(), unsigned{vk},
                      unsigned{scan}, flags);
        m_sink(line);
        // No key table is consulted, so codes that an injecting adapter would refuse are recorded
        // and reported as done.
        return true;
    }

    bool mouseEvent(std::uint32_t flags, std::int32_t data, std::uintptr_t) override {
        char line[96];
        std::snprintf(line, sizeof line, "%" PRId64 " mouse 0x%04" PRIX32 " %" PRId32, m_clock(), flags, data);
        m_sink(line);
        return true;
    }

private:
    RecordClock m_clock;
    LineSink m_sink;
};

} // namespace

std::unique_ptr<Input> createInputRecorder(RecordClock clock, LineSink sink) {
    return std::make_unique<InputRecorder>(std::move(clock), std::move(sink));
}

} // namespace vexa::platform
