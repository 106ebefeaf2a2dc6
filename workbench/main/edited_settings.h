#pragma once

// The settings image Workbench edits, with its store. Workbench's main makes it and hands it to the main
// window, which changes the image in memory and saves it on OK, APPLY and an editor's result.

#include "common/settings/settings_block.h"

#include <memory>
#include <string>

namespace vexa {

namespace platform {
class Registry;
}

struct SaveOutcome {
    bool saved = true;
    // Why the store did not take the image, for the person at the window.
    std::string reason;
};

class EditedSettings {
public:
    virtual ~EditedSettings() = default;
    virtual SettingsBlock& image() = 0;
    virtual void load() = 0;
    virtual SaveOutcome save() = 0;
};

// The image in a registry store (the current user's, for the program).
class StoredSettings : public EditedSettings {
public:
    explicit StoredSettings(platform::Registry& registry);
    SettingsBlock& image() override { return *m_image; }
    void load() override;
    SaveOutcome save() override;

private:
    platform::Registry& m_registry;
    std::unique_ptr<SettingsBlock> m_image;
};

} // namespace vexa
