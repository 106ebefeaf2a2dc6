#pragma once

// Whether the desktop portal serves hot keys in this session, asked once when the desktop is chosen.

#include "platform/desktop/hot_keys.h"

#include <memory>
#include <string>

namespace vexa::platform {

// The portal's GlobalShortcuts as a hot-key backend, when the portal is there, has the interface and tells
// its version; else nothing, with why. `description` says which it is, for people.
struct PortalHotKeysOffer {
    std::unique_ptr<HotKeys> hotKeys;
    std::string description;
};

// On the session bus (portal_offer.cpp); in a build without the portal, nothing (portal_absent.cpp).
PortalHotKeysOffer offerSessionPortalHotKeys();

} // namespace vexa::platform
