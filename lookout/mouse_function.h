#pragma once

// The mouse functions: button clicks and wheel steps, injected where the pointer is.

#include "common/settings/function_catalogue.h"
#include "lookout/key_actions.h"

namespace vexa {

class CMouseFunction {
public:
    explicit CMouseFunction(KeyActions& keys) : m_keys(keys) {}

    // LEFT_BUTTON .. SCROLL_DOWN; false for any other code.
    bool Run(FunctionCode code);

private:
    void Click(std::uint32_t downFlag, std::uint32_t upFlag, std::int32_t data);

    KeyActions& m_keys;
};

} // namespace vexa
