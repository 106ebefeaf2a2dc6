/*
 * Runs Lookout's window from start-up to shut-down and passes each message to the service that
 * acts on it. Messages enter through handleMessage, which lets dispatch choose the handler and
 * then calls the state observer. Tray commands end in the same Reload, OpenWorkbench and Quit
 * style of methods that the control interface calls directly. Create has to succeed before
 * messages can arrive, and DestroyWindow undoes its work and ends the loop.
 */
#include "lookout/corvid_mon.h"

#include "lookout/lookout_ids.h"
#include "platform/log/debug_log.h"

namespace vexa {

using namespace platform;

CCorvidMon::CCorvidMon(Bus& bus, Loop& loop, const LookoutServices& services, LookoutSettings settings)
    : m_bus(bus), m_loop(loop), m_services(services), m_settings(std::move(settings)) {}

// After DestroyWindow the handle is 0 and nothing is left to do here. Otherwise only the window
// goes, without the steps of OnDestroy.
CCorvidMon::~CCorvidMon() {
    if (m_handle != 0) {
        m_bus.destroyWindow(m_handle);
    }
}

bool CCorvidMon::Create() {
    m_handle = m_bus.createWindow(*this, LOOKOUT_WINDOW_CLASS, LOOKOUT_WINDOW_TITLE);
    // The handle is tested first, so OnCreate never runs without a window. A result other than 0
    // from it takes the window away again.
    if (m_handle == 0 || OnCreate() != 0) {
        if (m_handle != 0) {
            m_bus.destroyWindow(m_handle);
            m_handle = 0;
        }
        return false;
    }
    return true;
}

void CCorvidMon::DestroyWindow() {
    // A second call returns here, so the shut-down steps run once for each created window.
    if (m_handle == 0) {
        return;
    }
    OnDestroy();
    m_bus.destroyWindow(m_handle);
    m_handle = 0;
    m_loop.quit(0);
}

LResult CCorvidMon::handleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    // The observer also runs after a message that dispatch ignored, and after an exit command,
    // when m_handle is already 0.
    const LResult result = dispatch(message, wParam, lParam);
    if (m_stateObserver) {
        m_stateObserver();
    }
    return result;
}

LResult CCorvidMon::dispatch(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case UM_TRAY_NOTIFY:
        OnTrayNotify(lParam);
        return 0;
    case UM_RELOAD_SETTINGS:
        return OnReloadSettings();
    case UM_CONFIG_WINDOW:
        OnConfigWindow(wParam);
        return 0;
    case UM_DEVICE_EVENT:
        // The link hears that the word was taken before the key's function runs, so this does not
        // wait for however long the function takes.
        m_services.device.KeyEventTaken(static_cast<std::uint32_t>(wParam));
        m_services.dispatcher.ProcessMouseEvent(static_cast<std::uint32_t>(wParam));
        return 0;
    case WM_COMMAND:
        OnCommand(wParam);
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_HOTKEY:
        m_services.switching.OnHotKey(wParam, lParam);
        return 0;
    case WM_WTSSESSION_CHANGE:
        m_services.device.OnSessionChange(wParam);
        return 0;
    default:
        // WM_CREATE and WM_DESTROY come from Create() and DestroyWindow() only: another program that
        // posts them must not run the start-up twice or shut the driver down under a running window.
        return 0;
    }
}

int CCorvidMon::OnCreate() {
    m_languageFile = m_settings.layout.data / LANGUAGE_FILE;
    m_services.device.Create(m_handle);
    // A device that does not open is no failure of the start-up: the icon and Workbench are left
    // out, but settings, session notifications and the auto-switch timer still follow.
    if (m_services.device.Open(DEVICE_PATH)) {
        debugLog("Open usbdriver suc");
        m_services.tray.AddTrayIcon();
        if (m_settings.startConfiguration) {
            OpenWorkbench();
        }
    }
    // Comes after Open, because Reload also downloads the key settings through the device link.
    OnReloadSettings();
    m_services.session.RegisterSessionNotification(m_handle);
    m_loop.SetTimer(this, TIMER_AUTOSWITCH, AUTOSWITCH_INTERVAL_MS);
    return 0;
}

// Runs while m_handle is still valid, so the service thread, whose key events are posted to this
// window, is stopped before the window goes.
void CCorvidMon::OnDestroy() {
    m_services.companions.CloseCompanionWindows(m_configWindow);
    m_services.device.Close();
    m_services.device.StopServiceThread();
    m_services.device.DestroyLinkWindow();
    m_services.session.UnregisterSessionNotification();
    m_services.tray.DeleteTrayIcon();
}

LResult CCorvidMon::OnReloadSettings() {
    Reload();
    return 1;
}

// A window of 0 clears the remembered one and gets no reply.
void CCorvidMon::OnConfigWindow(WParam window) {
    m_configWindow = window;
    if (m_configWindow != 0) {
        m_bus.sendMessage(m_configWindow, UM_CONFIG_REPLY, static_cast<WParam>(m_replyValue), 0);
    }
}

void CCorvidMon::OnTrayNotify(LParam mouseMessage) {
    if (mouseMessage == TRAY_LEFT_DOUBLE_CLICK) {
        OpenWorkbench();
    } else if (mouseMessage == TRAY_RIGHT_BUTTON_DOWN) {
        m_services.tray.ShowTrayMenu();
    }
}

void CCorvidMon::OnCommand(WParam wParam) {
    switch (commandId(wParam)) {
    case ID_TRAY_CONFIG:
        OpenWorkbench();
        break;
    case ID_TRAY_EXIT:
        Quit();
        break;
    default:
        break;
    }
}

void CCorvidMon::OnTimer(WParam id) {
    if (id == TIMER_AUTOSWITCH) {
        m_services.switching.CheckAutoSwitch();
    } else if (id == TIMER_MACRO_HOLD || id == TIMER_MACRO_TOGGLE) {
        m_services.macros.OnMacroTimer(id);
    }
}

// The settings are loaded first because the key download reads the program-wide image. The old hot
// key is released before the new combination is claimed.
void CCorvidMon::Reload() {
    const SettingsBlock& settings = m_services.settings.LoadSettings();
    m_services.keys.SendButtonSetting(0);
    m_services.hotKey.UnregisterSwitchHotKey();
    m_services.hotKey.RegisterSwitchHotKey(settings);
}

void CCorvidMon::OpenWorkbench() {
    m_services.starter.StartProgram(m_settings.layout.programs / WORKBENCH_PROGRAM);
}

// The delay passes while the window and its services still stand. With no window left,
// DestroyWindow returns early and the loop is not told to quit.
void CCorvidMon::Quit() {
    m_loop.sleep(EXIT_DELAY_MS);
    DestroyWindow();
}

void CCorvidMon::SwitchProfile(std::int32_t profile, std::int32_t layer, bool showNotice) {
    m_services.switcher.SwitchProfile(profile, layer, showNotice ? 1 : 0);
}

void CCorvidMon::SetFunctionsEnabled(bool enabled) {
    m_services.switching.SetFunctionsEnabled(enabled);
}

LookoutState CCorvidMon::State() const {
    return m_services.state.State();
}

std::vector<ProfileListing> CCorvidMon::Profiles() const {
    return m_services.state.Profiles();
}

} // namespace vexa
