#pragma once

// Lookout's notification-area icon (identifier 129) with the tip ("TRAYICON", "NAME") and its menu:
// ("TRAYICON", "CONFIG"), a separator, ("TRAYICON", "EXIT"). Clicks and chosen entries reach the main
// window as UM_TRAY_NOTIFY and WM_COMMAND. The icon carries the same menu for trays that show it
// themselves; a choice there is posted as one from the pop-up menu is.

#include "lookout/main_window_ref.h"
#include "lookout/services.h"
#include "lookout/stop_request.h"
#include "platform/bus/bus.h"
#include "platform/tray/tray.h"

#include <string>
#include <vector>

namespace vexa {

inline constexpr platform::WParam TRAY_ICON_ID = 129;
inline constexpr std::size_t TRAY_TIP_MAX_CHARS = 127;

class LookoutTrayIcon : public TrayIcon {
public:
    // Choosing Exit asks `stop` to end a key function that plays, so that the exit is not kept waiting.
    LookoutTrayIcon(platform::Tray& tray, platform::Bus& bus, std::string languageFile, MainWindowLookup mainWindow,
                    StopRequest& stop);

    // Where the desktop has no tray, says once how to open Workbench without it.
    void AddTrayIcon() override;
    void DeleteTrayIcon() override;
    void ShowTrayMenu() override;

private:
    std::u16string text(const char16_t* key) const;
    std::vector<platform::TrayMenuEntry> menuEntries() const;
    // WM_COMMAND with the chosen command, if any, then WM_NULL, as the system's menus deliver them.
    void postChoice(std::uint32_t command);

    platform::Tray& m_tray;
    platform::Bus& m_bus;
    std::string m_languageFile;
    MainWindowLookup m_mainWindow;
    StopRequest& m_stop;
    bool m_absenceReported = false;
};

} // namespace vexa
