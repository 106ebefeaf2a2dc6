#include "tools/vexa-reg/key_walk.h"

#include <vector>

namespace vexa::reg {

bool walkKeys(platform::Registry& registry, const KeyName& top,
              const std::function<bool(const KeyName& name, const platform::RegistryKey& key)>& visit) {
    std::optional<platform::RegistryKey> first = registry.openKey(top.path);
    if (!first) {
        return false;
    }
    // The keys still to visit, the next one last.
    std::vector<platform::RegistryKey> pending{std::move(*first)};
    while (!pending.empty()) {
        const platform::RegistryKey key = std::move(pending.back());
        pending.pop_back();
        if (!visit(KeyName{top.root, key.path()}, key)) {
            return true;
        }
        const std::vector<std::string> names = key.subkeys();
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            // A sub-key that another program deleted meanwhile is passed over.
            if (std::optional<platform::RegistryKey> child = key.subkey(*name)) {
                pending.push_back(std::move(*child));
            }
        }
    }
    return true;
}

} // namespace vexa::reg
