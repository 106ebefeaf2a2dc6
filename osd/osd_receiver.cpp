#include "osd/osd_receiver.h"

#include "platform/log/debug_log.h"

namespace vexa::osd {

using namespace platform;

OsdReceiver::OsdReceiver(Loop& loop, NoticeWidget& widget) : m_loop(loop), m_widget(widget) {}

LResult OsdReceiver::handleMessage(std::uint32_t message, WParam, LParam lParam) {
    switch (message) {
    case WM_COPYDATA:
        return lParam != 0 ? onCopyData(*reinterpret_cast<const CopyDataBlock*>(lParam)) : 0;
    case WM_CLOSE:
        m_loop.quit(0);
        return 0;
    default:
        return 0;
    }
}

LResult OsdReceiver::onCopyData(const CopyDataBlock& block) {
    if (block.lpData == nullptr && block.cbData != 0) {
        return 0;
    }
    const std::span<const std::byte> data(static_cast<const std::byte*>(block.lpData), block.cbData);
    const std::optional<Notice> notice = readNotice(block.dwData, data);
    if (!notice) {
        return 0;
    }
    debugLog("OSD notice: " + notice->text.toStdString());
    m_widget.showNotice(*notice);
    return 1;
}

} // namespace vexa::osd
