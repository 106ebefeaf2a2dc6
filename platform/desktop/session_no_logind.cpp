#include "platform/desktop/session_backends.h"

namespace vexa::platform {

std::unique_ptr<Session> createLogindSession() {
    return nullptr;
}

} // namespace vexa::platform
