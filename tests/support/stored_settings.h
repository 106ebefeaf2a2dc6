#pragma once

// A program's first save and first load of the settings store, for tests that set up a store or look at
// it: the save writes every stored field, the load reads every value.

#include "common/settings/program_settings.h"
#include "platform/registry/registry.h"

#include <filesystem>
#include <functional>
#include <memory>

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

// Changes the current user's store at `path` as another program does: load, change, save.
inline void changeStored(const std::filesystem::path& path, const std::function<void(SettingsBlock&)>& change) {
    const auto store = platform::Registry::open(path, platform::Root::CurrentUser, platform::Access::ReadWrite);
    ProgramSettings settings(*store);
    settings.LoadSettings();
    change(settings.image());
    settings.SaveSettings();
}

} // namespace vexa::test
