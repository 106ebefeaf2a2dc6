/*
 * Builds a new snapshot of Lookout's state, or of the profile list, at each call. Everything but
 * the injection line is read through references at that moment, so the settings, the switching
 * service, the driver link and the loop must outlive this object.
 */
#include "lookout/lookout_status.h"

#include "platform/text/code_page.h"

namespace vexa {

namespace {

std::string fieldUtf8(const char16_t (&field)[TEXT_FIELD_UNITS]) {
    return platform::utf16ToUtf8(fieldText(field));
}

} // namespace

std::vector<ProfileListing> profileListings(const SettingsBlock& settings) {
    std::vector<ProfileListing> listings;
    for (int index = 0; index < PROFILE_COUNT; ++index) {
        const ProfileRecord& record = settings.Profiles[index];
        // The index is the profile's position in Profiles, so entries with equal or empty names
        // stay distinct. Any non-zero AutoSwitch counts as on.
        listings.push_back({index, fieldUtf8(record.Name), fieldUtf8(record.Exe), record.AutoSwitch != 0});
    }
    return listings;
}

LookoutStatus::LookoutStatus(const SettingsBlock& settings, const ProfileSwitchingService& switching,
                             CUSBDriver& driver, const platform::Loop& loop, std::string injectionMethod)
    : m_settings(settings), m_switching(switching), m_driver(driver), m_loop(loop),
      m_injectionMethod(std::move(injectionMethod)) {}

LookoutState LookoutStatus::State() const {
    const ProfileRecord& active = activeProfile(m_settings);
    LookoutState state;
    state.activeProfile = activeProfileIndex(m_settings);
    state.activeLayer = static_cast<int>(active.Keymap);
    state.profileName = fieldUtf8(active.Name);
    // The switch mode is reported inverted: functions count as enabled just while it is off.
    state.functionsEnabled = !m_switching.SwitchModeActive();
    state.driverConnected = m_driver.IsOpen();
    state.keyboard = m_driver.KeyboardName(m_loop.now());
    state.injectionMethod = m_injectionMethod;
    state.foregroundProgram = m_switching.ForegroundProgram();
    return state;
}

std::vector<ProfileListing> LookoutStatus::Profiles() const {
    return profileListings(m_settings);
}

} // namespace vexa
