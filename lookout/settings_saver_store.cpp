/*
 * Passes the save to the settings store's free function.
 */
#include "lookout/settings_saver_store.h"

#include "common/settings/settings_store.h"

namespace vexa {

void StoreSettingsSaver::SaveSettings() {
    // Without `vexa::` this would call itself.
    vexa::SaveSettings();
}

} // namespace vexa
