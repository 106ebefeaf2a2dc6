#include "lookout/profile_switch.h"

#include "common/messages/program_messages.h"
#include "common/text/lang_text.h"
#include "lookout/notice_text.h"
#include "platform/text/code_page.h"

namespace vexa {

using namespace platform;

ProfileSwitch::ProfileSwitch(SettingsBlock& settings, KeyDownload& keys, SettingsSaver& saver, NoticeDisplay& display,
                             Bus& bus, std::string languageFile)
    : m_settings(settings), m_keys(keys), m_saver(saver), m_display(display), m_bus(bus),
      m_languageFile(std::move(languageFile)) {}

void ProfileSwitch::SwitchProfile(std::int32_t profile, std::int32_t layer, std::uint32_t showNotice) {
    // Negative values read as huge unsigned ones, so -1 keeps the current profile or layer.
    if (static_cast<std::uint32_t>(profile) < PROFILE_COUNT) {
        m_settings.ProfileCurrent = static_cast<std::uint32_t>(profile);
        m_saver.HoldActiveProfile();
    }
    if (static_cast<std::uint32_t>(layer) < LAYER_COUNT) {
        activeProfile(m_settings).Keymap = static_cast<std::uint32_t>(layer);
    }
    if (showNotice != 0) {
        m_display.ShowOsdText(noticeText());
    }
    m_keys.SendButtonSetting(0);
    m_saver.SaveSettings();
    notifyWorkbench();
}

std::u16string ProfileSwitch::noticeText() const {
    // Both numbers are stored from 0 and shown from 1: profile 0 with layer 2 reads as 1 and 3.
    return formatNoticeText(GetLangText(m_languageFile, u"PROFILESET", u"PROFILE"), m_settings.ProfileCurrent + 1,
                            GetLangText(m_languageFile, u"OTHER", u"LAYER"), activeProfile(m_settings).Keymap + 1);
}

void ProfileSwitch::notifyWorkbench() {
    const std::u16string title = GetLangText(m_languageFile, u"MAIN", u"NAME");
    // Without a title there is nothing to search for, so Workbench is not told.
    if (title.empty()) {
        return;
    }
    const WindowHandle workbench = m_bus.findWindow(std::nullopt, utf16ToUtf8(title));
    if (workbench != 0) {
        m_bus.postMessage(workbench, UM_PROFILE_CHANGED, m_settings.ProfileCurrent,
                          static_cast<LParam>(activeProfile(m_settings).Keymap));
    }
}

} // namespace vexa
