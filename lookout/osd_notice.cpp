#include "lookout/osd_notice.h"

#include "common/messages/notice_block.h"
#include "platform/log/debug_log.h"
#include "platform/text/code_page.h"

namespace vexa {

using namespace platform;

OsdNotice::OsdNotice(Bus& bus, Loop& loop, ProgramStarter& starter, InstallLayout layout)
    : m_bus(bus), m_loop(loop), m_starter(starter), m_layout(std::move(layout)) {}

void OsdNotice::ShowOsdText(const std::u16string& text) {
    const WindowHandle display = findOrStartDisplay();
    if (display == 0) {
        return;
    }
    const NoticeBytes block = makeNoticeBlock(text);
    platform::debugLogf("%s\n", utf16ToUtf8(text).c_str());
    m_bus.sendCopyData(display, 0, NOTICE_COPYDATA_ID, block);
}

WindowHandle OsdNotice::findOrStartDisplay() {
    WindowHandle display = m_bus.findWindow(std::nullopt, OSD_WINDOW_TITLE);
    for (int attempt = 0; display == 0 && attempt < OSD_START_ATTEMPTS; ++attempt) {
        m_starter.StartProgram(m_layout.libraries / OSD_PROGRAM);
        platform::debugLogf("%s", (m_layout.programs / "Lookout").c_str());
        m_loop.sleep(OSD_START_WAIT_MS);
        display = m_bus.findWindow(std::nullopt, OSD_WINDOW_TITLE);
    }
    return display;
}

} // namespace vexa
