/*
 * Asks up to three windows to end by posting WM_CLOSE: the announced one by its handle, then two
 * looked up by title.
 */
#include "lookout/companion_windows.h"

#include "common/text/lang_text.h"
#include "lookout/osd_notice.h"
#include "platform/log/debug_log.h"
#include "platform/text/code_page.h"

namespace vexa {

using namespace platform;

BusCompanionWindows::BusCompanionWindows(Bus& bus, std::string languageFile)
    : m_bus(bus), m_languageFile(std::move(languageFile)) {}

void BusCompanionWindows::CloseCompanionWindows(WindowHandle announcedWorkbench) {
    debugLog("close companion windows, announced Workbench " + std::to_string(announcedWorkbench));
    // Zero means that no Workbench window is currently announced.
    if (announcedWorkbench != 0) {
        m_bus.postMessage(announcedWorkbench, WM_CLOSE, 0, 0);
    }
    closeByTitle(OSD_WINDOW_TITLE);
    const std::u16string workbenchTitle = GetLangText(m_languageFile, u"MAIN", u"NAME");
    if (!workbenchTitle.empty()) {
        closeByTitle(utf16ToUtf8(workbenchTitle));
    }
}

void BusCompanionWindows::closeByTitle(const std::string& title) {
    // The title alone is given for the search. A zero result means there is no such window, which
    // is normal when that program is not running.
    const WindowHandle window = m_bus.findWindow(std::nullopt, title);
    if (window != 0) {
        m_bus.postMessage(window, WM_CLOSE, 0, 0);
    }
}

} // namespace vexa
