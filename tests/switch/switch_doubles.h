#pragma once

// Doubles for the parts around profile switching. Each writes its calls into one shared log, so a test
// sees the order of the switch's steps across all of them.

#include "common/settings/settings_block.h"
#include "lookout/osd_notice.h"
#include "lookout/profile_switch.h"
#include "lookout/services.h"
#include "platform/text/code_page.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {

using CallLog = std::vector<std::string>;

class LoggingKeys : public KeyDownload {
public:
    explicit LoggingKeys(CallLog& log) : m_log(log) {}
    void SendButtonSetting(int argument) override { m_log.push_back("SendButtonSetting " + std::to_string(argument)); }

private:
    CallLog& m_log;
};

// Writes down the active profile and its layer as they were saved.
class LoggingSaver : public SettingsSaver {
public:
    LoggingSaver(CallLog& log, const SettingsBlock& settings) : m_log(log), m_settings(settings) {}
    void SaveSettings() override {
        m_log.push_back("SaveSettings " + std::to_string(m_settings.ProfileCurrent) + " " +
                        std::to_string(activeProfile(m_settings).Keymap));
    }
    void HoldActiveProfile() override {
        m_log.push_back("HoldActiveProfile " + std::to_string(m_settings.ProfileCurrent));
    }

private:
    CallLog& m_log;
    const SettingsBlock& m_settings;
};

class LoggingDisplay : public NoticeDisplay {
public:
    explicit LoggingDisplay(CallLog& log) : m_log(log) {}
    void ShowOsdText(const std::u16string& text) override {
        m_log.push_back("ShowOsdText " + platform::utf16ToUtf8(text));
    }

private:
    CallLog& m_log;
};

class LoggingStarter : public ProgramStarter {
public:
    explicit LoggingStarter(CallLog& log) : m_log(log) {}
    void StartProgram(const std::filesystem::path& program) override {
        m_log.push_back("StartProgram " + program.string());
        if (onStart) {
            onStart();
        }
    }
    std::function<void()> onStart;

private:
    CallLog& m_log;
};

// A language file with the texts switching uses; `workbenchTitle` empty leaves ("MAIN", "NAME") out.
inline std::filesystem::path writeLanguageFile(const std::filesystem::path& folder,
                                               const std::string& workbenchTitle = "Vexa Workbench") {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Strings.xml";
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<STRINGS>\n";
    if (!workbenchTitle.empty()) {
        out << "<MAIN><NAME>" << workbenchTitle << "</NAME></MAIN>\n";
    }
    out << "<PROFILESET><PROFILE>Profile</PROFILE></PROFILESET>\n<OTHER><LAYER>Layer</LAYER></OTHER>\n"
        << "<TRAYICON><NAME>Vexa Lookout</NAME><CONFIG>Configure keys...</CONFIG><EXIT>Exit</EXIT></TRAYICON>\n"
        << "</STRINGS>\n";
    return file;
}

// A fresh settings image, on the heap for its 5 MB.
inline std::unique_ptr<SettingsBlock> makeSettings() {
    return std::make_unique<SettingsBlock>();
}

inline void bindProfile(SettingsBlock& settings, int profile, std::u16string_view exe, bool autoSwitch) {
    ProfileRecord& record = settings.Profiles[profile];
    std::fill(std::begin(record.Exe), std::end(record.Exe), u'\0');
    std::copy(exe.begin(), exe.end(), record.Exe);
    record.AutoSwitch = autoSwitch ? 1 : 0;
}

} // namespace vexa::test
