#include "platform/desktop/session_backends.h"

namespace vexa::platform {

namespace {

class AbsentSession final : public Session {
public:
    void setSessionHandler(SessionHandler) override {}
};

} // namespace

std::unique_ptr<Session> createAbsentSession() {
    return std::make_unique<AbsentSession>();
}

} // namespace vexa::platform
