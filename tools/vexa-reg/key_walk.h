#pragma once

// Visiting a key and every key below it.

#include "tools/vexa-reg/key_name.h"

#include <functional>

namespace vexa::reg {

// Visits `top` and every key below it, each before its sub-keys and sub-keys in name order, each opened
// from its parent. Nothing recurses, so no depth of the tree can exhaust the stack. `visit` returns
// false to stop the walk. False when `top` does not exist.
bool walkKeys(platform::Registry& registry, const KeyName& top,
              const std::function<bool(const KeyName& name, const platform::RegistryKey& key)>& visit);

} // namespace vexa::reg
