#pragma once

// A program's first save and first load of the settings store, for tests that set up a store or look at
// it: the save writes every stored field, the load reads every value.

#include "common/settings/program_settings.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

namespace vexa::test {

inline SaveResult saveImage(const SettingsBlock& image, platform::Registry& store) {
    ProgramSettings settings(store);
    settings.image() = image;
    return settings.SaveSettings();
}

inline std::unique_ptr<SettingsBlock> loadImage(platform::Registry& store) {
    ProgramSettings settings(store);
    settings.LoadSettings();
    return std::make_unique<SettingsBlock>(settings.image());
}

// Binds profile `profile` to the program `exe` for the automatic switch; a name longer than the field
// keeps what fits.
inline void bindProgram(SettingsBlock& image, int profile, std::u16string_view exe) {
    auto& field = image.Profiles[profile].Exe;
    std::ranges::copy(exe.substr(0, std::size(field) - 1), std::begin(field));
    image.Profiles[profile].AutoSwitch = 1;
}

// Changes the current user's store at `path` as another program does: load, change, save.
inline void changeStored(const std::filesystem::path& path, const std::function<void(SettingsBlock&)>& change) {
    const auto store = platform::Registry::open(path, platform::Root::CurrentUser, platform::Access::ReadWrite);
    ProgramSettings settings(*store);
    settings.LoadSettings();
    change(settings.image());
    settings.SaveSettings();
}

} // namespace vexa::test
