#include "platform/desktop/portal_offer.h"

namespace vexa::platform {

PortalHotKeysOffer offerSessionPortalHotKeys() {
    return {nullptr, "built without the desktop portal"};
}

} // namespace vexa::platform
