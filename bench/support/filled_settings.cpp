#include "bench/support/filled_settings.h"

#include "common/settings/function_catalogue.h"
#include "common/settings/program_settings.h"
#include "common/settings/settings_block.h"
#include "platform/registry/registry.h"

#include <array>
#include <string>

namespace vexa::bench {
namespace {

constexpr std::array FUNCTIONS{
    FunctionCode::SINGLEKEY,   FunctionCode::MACRO,     FunctionCode::APP,      FunctionCode::LEFT_BUTTON,
    FunctionCode::SCROLL_UP,   FunctionCode::PLAYPAUSE, FunctionCode::VOLUMEUP, FunctionCode::MUTE,
    FunctionCode::HOME,        FunctionCode::REFRESH,   FunctionCode::SEARCH,   FunctionCode::COPY,
    FunctionCode::PASTE,       FunctionCode::UNDO,      FunctionCode::FIND,     FunctionCode::SAVE,
    FunctionCode::BACK_BUTTON, FunctionCode::NEXT,      FunctionCode::FAVORITE, FunctionCode::PRINT,
};

void copyText(char16_t (&field)[TEXT_FIELD_UNITS], const std::u16string& text) {
    text.copy(field, TEXT_FIELD_UNITS - 1);
}

std::u16string numbered(const char* prefix, int number) {
    const std::string text = prefix + std::to_string(number);
    return {text.begin(), text.end()};
}

void fillButton(ButtonRecord& button, int index) {
    button.FunctionCode = static_cast<std::uint8_t>(FUNCTIONS[static_cast<std::size_t>(index) % FUNCTIONS.size()]);
    button.RecordDelays = 1;
    button.RepeatCount = 1;
    button.EventCount = 64;
    for (int event = 0; event < button.EventCount; ++event) {
        button.Events[event] = {static_cast<std::uint8_t>('A' + event / 2 % 26), static_cast<std::uint8_t>(event % 2)};
    }
    copyText(button.ProgramPath, numbered("/usr/bin/program-", index));
    copyText(button.ProgramTitle, numbered("Program ", index));
}

} // namespace

void saveFilledSettings() {
    const auto store = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                                platform::Access::ReadWrite);
    ProgramSettings settings(*store);
    SettingsBlock& image = settings.image();
    image.ProfileTotle = PROFILE_COUNT;
    image.TrayIcon = 1;
    image.ShowScreen = 1;
    int index = 0;
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        ProfileRecord& record = image.Profiles[profile];
        copyText(record.Name, numbered("Profile ", profile + 1));
        copyText(record.Exe, numbered("game-", profile + 1));
        for (auto& layer : record.Buttons) {
            for (ButtonRecord& button : layer) {
                fillButton(button, index++);
            }
        }
    }
    settings.SaveSettings();
}

} // namespace vexa::bench
