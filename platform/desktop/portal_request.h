#pragma once

// One call of the desktop portal that answers later through a Request object. The call's handle_token
// names that object in advance, so that its Response signal is subscribed to before the call goes out and
// an answer given at once is not missed.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace vexa::platform {

inline constexpr char PORTAL_SERVICE[] = "org.freedesktop.portal.Desktop";
inline constexpr char PORTAL_PATH[] = "/org/freedesktop/portal/desktop";

struct PortalAnswer {
    enum class Outcome { Done, Cancelled, Ended, Failed };
    Outcome outcome = Outcome::Failed;
    QVariantMap results{};
    // Why the portal refused the call itself (Failed).
    QString error{};
};

using PortalAnswerHandler = std::function<void(const PortalAnswer&)>;

// A token for handle_token or session_handle_token, never the same twice in this process.
QString portalToken();

// The object the portal makes for `token` of a caller on `connection`: `kind` is "request" or "session".
QString portalObjectPath(const QDBusConnection& connection, const QString& kind, const QString& token);

class PortalRequest final : public QObject {
    Q_OBJECT

public:
    // Sends `call` with `options` as its last argument, given a handle_token, and hands the answer to
    // `done` once. The request belongs to `owner`: gone with it, its answer is never handed on.
    static void send(const QDBusConnection& connection, QDBusMessage call, QVariantMap options,
                     PortalAnswerHandler done, QObject* owner);

private slots:
    void response(uint code, const QVariantMap& results);

private:
    PortalRequest(const QDBusConnection& connection, PortalAnswerHandler done, QObject* owner);

    bool subscribe(const QString& path);
    void unsubscribe();
    void replied(const QDBusMessage& reply);
    void finish(const PortalAnswer& answer);

    QDBusConnection m_connection;
    PortalAnswerHandler m_done;
    QString m_path;
};

} // namespace vexa::platform
