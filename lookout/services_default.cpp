#include "lookout/services_default.h"

#include "platform/log/debug_log.h"

#include <string>

namespace vexa {

using platform::debugLog;

void DefaultServices::AddTrayIcon() {
    debugLog("tray icon added");
}

void DefaultServices::DeleteTrayIcon() {
    debugLog("tray icon deleted");
}

void DefaultServices::ShowTrayMenu() {
    debugLog("tray menu");
}

void DefaultServices::UnregisterSwitchHotKey() {
    debugLog("hot key unregistered");
}

void DefaultServices::RegisterSwitchHotKey(const SettingsBlock& settings) {
    debugLog("hot key registered: custom " + std::to_string(settings.bCustomSwitch) + ", code " +
             std::to_string(settings.SwitchCode[0]) + " " + std::to_string(settings.SwitchCode[1]) + " " +
             std::to_string(settings.SwitchCode[2]));
}

void DefaultServices::CheckAutoSwitch() {}

void DefaultServices::OnHotKey(platform::WParam id, platform::LParam) {
    debugLog("hot key " + std::to_string(id));
}

void DefaultServices::OnMacroTimer(platform::WParam timerId) {
    debugLog("macro timer " + std::to_string(timerId));
}

void DefaultServices::ProcessMouseEvent(std::uint32_t eventWord) {
    platform::debugLogf("ProcessMouseEvent GetData:%X\n", eventWord);
}

void DefaultServices::CloseCompanionWindows(platform::WindowHandle announcedWorkbench) {
    debugLog("close companion windows, announced Workbench " + std::to_string(announcedWorkbench));
}

void DefaultServices::SwitchProfile(std::int32_t profile, std::int32_t layer, std::uint32_t showNotice) {
    debugLog("SwitchProfile " + std::to_string(profile) + " " + std::to_string(layer) + " " +
             std::to_string(showNotice));
}

} // namespace vexa
