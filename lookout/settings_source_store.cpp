/*
 * Loads the stored settings, then returns the program-wide image by reference.
 */
#include "lookout/settings_source_store.h"

#include "common/settings/settings_store.h"

namespace vexa {

const SettingsBlock& StoreSettingsSource::LoadSettings() {
    // Without `vexa::` this would call itself.
    vexa::LoadSettings();
    return programSettings();
}

} // namespace vexa
