/*
 * Keeps one settings image in memory and moves it whole between there and the registry given at
 * construction, which is held by reference and must outlive this object.
 */
#include "workbench/main/edited_settings.h"

#include "common/settings/settings_store.h"
#include "platform/registry/registry.h"

namespace vexa {

StoredSettings::StoredSettings(platform::Registry& registry)
    : m_registry(registry), m_image(std::make_unique<SettingsBlock>()) {}

void StoredSettings::load() {
    LoadSettings(*m_image, m_registry);
}

// A default SaveOutcome counts as saved, with no reason.
SaveOutcome StoredSettings::save() {
    SaveSettings(*m_image, m_registry);
    return {};
}

} // namespace vexa
