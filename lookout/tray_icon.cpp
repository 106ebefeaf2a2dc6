#include "lookout/tray_icon.h"

#include "common/text/lang_text.h"
#include "common/text/text_cut.h"
#include "lookout/lookout_ids.h"
#include "platform/log/debug_log.h"

#include <cstdio>

namespace vexa {

using namespace platform;

LookoutTrayIcon::LookoutTrayIcon(Tray& tray, Bus& bus, std::string languageFile, MainWindowLookup mainWindow,
                                 StopRequest& stop)
    : m_tray(tray), m_bus(bus), m_languageFile(std::move(languageFile)), m_mainWindow(std::move(mainWindow)),
      m_stop(stop) {}

std::u16string LookoutTrayIcon::text(const char16_t* key) const {
    return GetLangText(m_languageFile, u"TRAYICON", key);
}

void LookoutTrayIcon::AddTrayIcon() {
    if (!m_tray.isAvailable() && !m_absenceReported) {
        m_absenceReported = true;
        std::fputs("Lookout: no system tray is available; open Workbench with "
                   "`vexa-msg post VexaLookout 0x111 0x6000 0` or by starting `Lookout 1`\n",
                   stderr);
    }
    // Added all the same: a tray that starts later shows the icon.
    const WindowHandle window = m_mainWindow().handle;
    m_tray.addIcon(
        std::u16string(cutToUnits(text(u"NAME"), TRAY_TIP_MAX_CHARS)),
        [this, window](std::uint32_t mouseMessage) {
            m_bus.postMessage(window, UM_TRAY_NOTIFY, TRAY_ICON_ID, static_cast<LParam>(mouseMessage));
        },
        menuEntries(), [this](std::uint32_t command) { postChoice(command); });
}

void LookoutTrayIcon::DeleteTrayIcon() {
    m_tray.deleteIcon();
    debugLog("tray icon deleted");
}

void LookoutTrayIcon::ShowTrayMenu() {
    // The menu stays open while Lookout goes on with its messages; the choice comes as they all do.
    m_tray.popUpMenu(menuEntries(), [this](std::uint32_t command) { postChoice(command); });
}

std::vector<TrayMenuEntry> LookoutTrayIcon::menuEntries() const {
    return {
        {text(u"CONFIG"), ID_TRAY_CONFIG},
        {},
        {text(u"EXIT"), ID_TRAY_EXIT},
    };
}

void LookoutTrayIcon::postChoice(std::uint32_t command) {
    const WindowHandle window = m_mainWindow().handle;
    if (command == ID_TRAY_EXIT) {
        m_stop.Request();
    }
    if (command != 0) {
        m_bus.postMessage(window, WM_COMMAND, command, 0);
    }
    m_bus.postMessage(window, WM_NULL, 0, 0);
}

} // namespace vexa
