/*
 * Takes messages from the bus for the display program: a block of bytes is logged, read as a
 * notice and shown by the widget, and a close request ends the loop. The result tells the sender
 * whether the notice was accepted.
 */
#include "osd/osd_receiver.h"

#include "platform/log/debug_log.h"

#include <span>
#include <string>

namespace vexa::osd {

using namespace platform;

namespace {

// The whole block in hexadecimal, so that what a sender handed over can be checked byte for byte.
void logReceived(std::uintptr_t identifier, std::span<const std::byte> data) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(data.size() * 2);
    for (const std::byte value : data) {
        hex += DIGITS[std::to_integer<unsigned>(value) >> 4];
        hex += DIGITS[std::to_integer<unsigned>(value) & 0xF];
    }
    debugLog("OSD received identifier " + std::to_string(identifier) + ", " + std::to_string(data.size()) +
             " bytes: " + hex);
}

} // namespace

OsdReceiver::OsdReceiver(Loop& loop, NoticeWidget& widget) : m_loop(loop), m_widget(widget) {}

LResult OsdReceiver::handleMessage(std::uint32_t message, WParam, LParam lParam) {
    switch (message) {
    case WM_COPYDATA:
        return lParam != 0 ? onCopyData(*reinterpret_cast<const CopyDataBlock*>(lParam)) : 0;
    case WM_CLOSE:
        // Makes the loop's run return, after which main destroys the window and exits with this
        // code.
        m_loop.quit(0);
        return 0;
    default:
        return 0;
    }
}

LResult OsdReceiver::onCopyData(const CopyDataBlock& block) {
    // A null pointer with a length would be read by the log. Null with length 0 goes on and is
    // turned down by readNotice for its size.
    if (block.lpData == nullptr && block.cbData != 0) {
        return 0;
    }
    const std::span<const std::byte> data(static_cast<const std::byte*>(block.lpData), block.cbData);
    logReceived(block.dwData, data);
    const std::optional<Notice> notice = readNotice(block.dwData, data);
    if (!notice) {
        return 0;
    }
    debugLog("OSD notice: " + notice->text.toStdString());
    m_widget.showNotice(*notice);
    return 1;
}

} // namespace vexa::osd
