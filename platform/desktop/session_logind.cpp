#include "platform/desktop/logind_session.h"
#include "platform/desktop/session_backends.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace vexa::platform {

namespace {

class LogindSession final : public Session {
public:
    void setSessionHandler(SessionHandler handler) override {
        m_watch.reset();
        if (handler && QCoreApplication::instance() != nullptr) {
            m_watch = std::make_unique<LogindSessionWatch>(QDBusConnection::systemBus(), std::move(handler));
        }
    }

private:
    std::unique_ptr<LogindSessionWatch> m_watch;
};

} // namespace

std::unique_ptr<Session> createLogindSession() {
    return std::make_unique<LogindSession>();
}

} // namespace vexa::platform
