#include "lookout/profile_switching.h"

#include "lookout/lookout_ids.h"
#include "platform/log/debug_log.h"

#include <QString>

namespace vexa {

using namespace platform;

namespace {

// `stored` must end in a zero, because fromUtf16 without a length reads up to one.
// autoSwitchTarget checks that before it calls.
bool sameName(const QString& name, const char16_t* stored) {
    return name.compare(QString::fromUtf16(stored), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<int> autoSwitchTarget(const SettingsBlock& settings, std::string_view exeName) {
    const QString name = QString::fromUtf8(exeName.data(), static_cast<qsizetype>(exeName.size()));
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        const ProfileRecord& record = settings.Profiles[profile];
        // A stored name that fills its field without a terminator is damaged and matches nothing.
        if (std::char_traits<char16_t>::find(record.Exe, TEXT_FIELD_UNITS, u'\0') == nullptr) {
            continue;
        }
        // The lowest index wins: if records 2 and 5 name the same program, 2 is returned, or 5
        // when AutoSwitch is 0 in record 2.
        if (record.AutoSwitch != 0 && sameName(name, record.Exe)) {
            return profile;
        }
    }
    return std::nullopt;
}

ProfileSwitchingService::ProfileSwitchingService(const SettingsBlock& settings, Desktop& desktop,
                                                 ProfileSwitcher& switcher, KeyDownload& keys, CUSBDriver& driver,
                                                 Loop& loop, MainWindowLookup mainWindow, AppEntrySource appEntries)
    : m_settings(settings), m_desktop(desktop), m_switcher(switcher), m_keys(keys), m_driver(driver), m_loop(loop),
      m_mainWindow(std::move(mainWindow)), m_appEntries(std::move(appEntries)) {}

std::optional<std::string> ProfileSwitchingService::programOf(const ForegroundWindow& foreground) {
    if (foreground.processId != 0) {
        // Only the foreground process matters, so it is looked up alone rather than in a list of all.
        return m_desktop.executableName(foreground.processId);
    }
    if (foreground.appId.empty()) {
        return std::nullopt;
    }
    // An app id is resolved through every desktop entry and the whole process list, so only when another
    // one comes to the front, not at every tick.
    if (foreground.appId != m_appId) {
        m_appIdProgram = executableOfAppId(foreground.appId, m_appEntries ? m_appEntries() : std::vector<AppEntry>{},
                                           m_desktop.processSnapshot());
        m_appId = foreground.appId;
    }
    return m_appIdProgram;
}

std::optional<int> ProfileSwitchingService::foregroundTarget() {
    const std::optional<ForegroundWindow> foreground = m_desktop.foregroundWindow();
    const std::optional<std::string> exeName = foreground ? programOf(*foreground) : std::nullopt;
    m_foregroundProgram = exeName.value_or(std::string{});
    if (!exeName || QString::fromStdString(*exeName).compare(OSD_EXE_NAME, Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    const std::optional<int> target = autoSwitchTarget(m_settings, *exeName);
    if (target) {
        platform::debugLogf("Finded %d. current %d", *target, static_cast<int>(m_settings.ProfileCurrent));
    }
    return target;
}

void ProfileSwitchingService::CheckAutoSwitch() {
    const std::optional<int> target = foregroundTarget();
    // Stopping here when the profile is already current keeps each tick from showing the notice
    // and saving again. It also leaves a mask cleared by the hot key as it is.
    if (!target || static_cast<std::uint32_t>(*target) == m_settings.ProfileCurrent) {
        return;
    }
    // Layer -1 keeps the layer stored with the target profile, and 1 shows the notice.
    m_switcher.SwitchProfile(*target, -1, 1);
    // The switch has sent a key mask again, so the next hot-key press must clear it rather than
    // send it once more.
    m_switchModeActive = false;
    platform::debugLogf("change to %d\n", *target);
    platform::debugLogf("autoswitch1\n");
}

void ProfileSwitchingService::OnHotKey(WParam, LParam) {
    platform::debugLogf("OnHotKey\n");
    SetFunctionsEnabled(m_switchModeActive);
}

void ProfileSwitchingService::SetFunctionsEnabled(bool enabled) {
    if (enabled == !m_switchModeActive) {
        return;
    }
    if (!enabled) {
        if (MessageTarget* window = m_mainWindow().window) {
            m_loop.KillTimer(window, TIMER_MACRO_TOGGLE);
        }
        platform::debugLogf("SwitchMode");
        if (m_driver.IsOpen()) {
            m_driver.SetKeyInformation(KeyMask{});
        }
        m_switchModeActive = true;
    } else {
        m_keys.SendButtonSetting(0);
        m_switchModeActive = false;
    }
}

} // namespace vexa
