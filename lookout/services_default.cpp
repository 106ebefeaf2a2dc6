/*
 * Answers nine of the service interfaces with log lines, so the shell can run without a driver,
 * tray or hot key. No state is kept between calls, so they may come in any order. The link reports
 * success for Create and Close but failure for Open, and the other calls return nothing. Program
 * start and the settings load and save are not covered here.
 */
#include "lookout/services_default.h"

#include "platform/log/debug_log.h"

#include <string>

namespace vexa {

using platform::debugLog;

// The receiver is ignored: no driver event will ever be sent to it.
bool DefaultServices::Create(platform::WindowHandle) {
    debugLog("driver link: created");
    return true;
}

// False tells the caller that there is no device to work with; the path in the log shows which one
// was asked for.
bool DefaultServices::Open(const std::string& devicePath) {
    debugLog("driver link: cannot open " + devicePath);
    return false;
}

// True although Open never succeeds, so closing an unopened link is no error.
bool DefaultServices::Close() {
    debugLog("driver link: closed");
    return true;
}

void DefaultServices::StopServiceThread() {
    debugLog("driver link: service thread stopped");
}

void DefaultServices::DestroyLinkWindow() {
    debugLog("driver link: window destroyed");
}

void DefaultServices::OnSessionChange(platform::WParam event) {
    debugLog("session change " + std::to_string(event));
}

void DefaultServices::SendButtonSetting(int argument) {
    debugLog("SendButtonSetting " + std::to_string(argument));
}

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

// Logs the raw fields, so SwitchCode appears even when bCustomSwitch is 0. to_string turns each
// code byte into a number, not a character: 65 prints as "65".
void DefaultServices::RegisterSwitchHotKey(const SettingsBlock& settings) {
    debugLog("hot key registered: custom " + std::to_string(settings.bCustomSwitch) + ", code " +
             std::to_string(settings.SwitchCode[0]) + " " + std::to_string(settings.SwitchCode[1]) + " " +
             std::to_string(settings.SwitchCode[2]));
}

// Writes no line, since it is called on every timer tick and would fill the log.
void DefaultServices::CheckAutoSwitch() {}

void DefaultServices::OnHotKey(platform::WParam id, platform::LParam) {
    debugLog("hot key " + std::to_string(id));
}

void DefaultServices::OnMacroTimer(platform::WParam timerId) {
    debugLog("macro timer " + std::to_string(timerId));
}

void DefaultServices::ProcessMouseEvent(std::uint32_t eventWord) {
    // The event word is logged whole, in decimal: 0x0102 appears as 258.
    debugLog("ProcessMouseEvent GetData:" + std::to_string(eventWord));
}

void DefaultServices::CloseCompanionWindows(platform::WindowHandle announcedWorkbench) {
    debugLog("close companion windows, announced Workbench " + std::to_string(announcedWorkbench));
}

void DefaultServices::RegisterSessionNotification(platform::WindowHandle) {
    debugLog("session notifications registered");
}

void DefaultServices::UnregisterSessionNotification() {
    debugLog("session notifications unregistered");
}

} // namespace vexa
