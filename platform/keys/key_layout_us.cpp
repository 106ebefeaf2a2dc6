#include "platform/keys/key_layout.h"
#include "platform/keys/key_table.h"

namespace vexa::platform {

namespace {

class UsKeyLayout final : public KeyLayout {
public:
    std::optional<char32_t> character(std::uint8_t vk) const override {
        const auto keysym = keysymOfVirtualKey(vk);
        if (!keysym) {
            return std::nullopt;
        }
        return characterOfKeysym(*keysym);
    }

    std::uint32_t keysym(std::uint16_t linuxKey) const override {
        const auto vk = virtualKeyOfLinuxKey(linuxKey);
        return vk ? keysymOfVirtualKey(*vk).value_or(0) : 0;
    }
};

} // namespace

std::unique_ptr<KeyLayout> createUsKeyLayout() {
    return std::make_unique<UsKeyLayout>();
}

} // namespace vexa::platform
