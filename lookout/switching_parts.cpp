#include "lookout/switching_parts.h"

#include "common/settings/settings_store.h"
#include "lookout/lookout_ids.h"

#include <cstdio>

namespace vexa {

namespace {

std::unique_ptr<platform::Desktop> systemDesktop() {
    std::unique_ptr<platform::Desktop> desktop = platform::createSystemDesktop();
    if (const std::optional<std::string> reason = desktop->unavailableReason()) {
        std::fprintf(stderr, "Lookout: automatic profile switching and the quick-switch hot key are unavailable: %s\n",
                     reason->c_str());
    }
    return desktop;
}

} // namespace

SwitchingParts::SwitchingParts(platform::Bus& bus, platform::Loop& loop, ProgramStarter& starter, KeyDownload& keys,
                               CUSBDriver& driver, const std::filesystem::path& programFolder,
                               const MainWindowLookup& mainWindow)
    : m_desktop(systemDesktop()), m_tray(platform::createQtTray(programFolder.string())),
      m_notice(bus, loop, starter, programFolder),
      m_switch(programSettings(), keys, m_saver, m_notice, bus, (programFolder / LANGUAGE_FILE).string()),
      m_switching(programSettings(), *m_desktop, m_switch, keys, driver, loop, mainWindow),
      m_hotKey(*m_desktop, mainWindow), m_events(*m_desktop, bus),
      m_trayIcon(*m_tray, bus, (programFolder / LANGUAGE_FILE).string(), mainWindow),
      m_companions(bus, (programFolder / LANGUAGE_FILE).string()) {}

} // namespace vexa
