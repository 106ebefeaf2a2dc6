#include "platform/input/input.h"

namespace vexa::platform {

std::unique_ptr<Input> createXTestInput(const std::string&) {
    return nullptr;
}

} // namespace vexa::platform
