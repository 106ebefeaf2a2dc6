#include "lookout/switching_parts.h"

#include "lookout/lookout_ids.h"
#include "platform/shell/desktop_entry.h"

namespace vexa {

namespace {

std::vector<platform::AppEntry> installedAppEntries() {
    std::vector<platform::AppEntry> entries;
    for (platform::InstalledEntry& installed : platform::installedApplications(platform::processEnvironmentValue)) {
        entries.push_back(
            {std::move(installed.id), std::move(installed.entry.startupWmClass), std::move(installed.entry.program)});
    }
    return entries;
}

} // namespace

SwitchingParts::SwitchingParts(ProgramSettings& settings, SettingsSaver& saver, platform::Bus& bus,
                               platform::Loop& loop, platform::Desktop& desktop, ProgramStarter& starter,
                               KeyDownload& keys, CUSBDriver& driver, const platform::InstallLayout& layout,
                               const MainWindowLookup& mainWindow, StopRequest& stop, bool driverReportsHotKey)
    : m_tray(platform::createQtTray(layout.data.string())), m_notice(bus, loop, starter, layout),
      m_switch(settings.image(), keys, saver, m_notice, bus, (layout.data / LANGUAGE_FILE).string()),
      m_switching(settings.image(), desktop, m_switch, keys, driver, loop, mainWindow, installedAppEntries),
      m_hotKey(desktop, mainWindow),
      m_driverHotKey(m_hotKey, driver, driverReportsHotKey, [&loop] { return loop.now(); }), m_events(desktop, bus),
      m_trayIcon(*m_tray, bus, (layout.data / LANGUAGE_FILE).string(), mainWindow, stop),
      m_companions(bus, (layout.data / LANGUAGE_FILE).string()) {}

} // namespace vexa
