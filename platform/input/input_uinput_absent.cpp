#include "platform/input/input.h"

namespace vexa::platform {

std::unique_ptr<Input> createUinputInput(const std::string&) {
    return nullptr;
}

std::string uinputProblem(const std::string&) {
    return "this build has no uinput injection";
}

} // namespace vexa::platform
