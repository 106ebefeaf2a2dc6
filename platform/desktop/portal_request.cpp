#include "platform/desktop/portal_request.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <atomic>

namespace vexa::platform {

namespace {

const QString REQUEST_INTERFACE = QStringLiteral("org.freedesktop.portal.Request");

PortalAnswer::Outcome outcomeOf(uint code) {
    switch (code) {
    case 0:
        return PortalAnswer::Outcome::Done;
    case 1:
        return PortalAnswer::Outcome::Cancelled;
    default:
        return PortalAnswer::Outcome::Ended;
    }
}

} // namespace

QString portalToken() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("vexa%1").arg(++counter);
}

QString portalObjectPath(const QDBusConnection& connection, const QString& kind, const QString& token) {
    // The caller's unique name without its colon, dots turned into underscores (":1.42" is "1_42").
    QString sender = connection.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QString::fromLatin1(PORTAL_PATH) + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') +
           token;
}

PortalRequest::PortalRequest(const QDBusConnection& connection, PortalAnswerHandler done, QObject* owner)
    : QObject(owner), m_connection(connection), m_done(std::move(done)) {}

void PortalRequest::send(const QDBusConnection& connection, QDBusMessage call, QVariantMap options,
                         PortalAnswerHandler done, QObject* owner) {
    auto* request = new PortalRequest(connection, std::move(done), owner);
    const QString token = portalToken();
    if (!request->subscribe(portalObjectPath(connection, QStringLiteral("request"), token))) {
        request->finish({PortalAnswer::Outcome::Failed, {}, QStringLiteral("cannot follow the portal's answer")});
        return;
    }
    options.insert(QStringLiteral("handle_token"), token);
    QVariantList arguments = call.arguments();
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
        watcher->deleteLater();
        request->replied(watcher->reply());
    });
}

bool PortalRequest::subscribe(const QString& path) {
    m_path = path;
    return m_connection.connect(QString::fromLatin1(PORTAL_SERVICE), path, REQUEST_INTERFACE,
                                QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
}

void PortalRequest::unsubscribe() {
    m_connection.disconnect(QString::fromLatin1(PORTAL_SERVICE), m_path, REQUEST_INTERFACE, QStringLiteral("Response"),
                            this, SLOT(response(uint, QVariantMap)));
}

void PortalRequest::replied(const QDBusMessage& reply) {
    if (!m_done) {
        return;
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        finish({PortalAnswer::Outcome::Failed, {}, reply.errorMessage()});
        return;
    }
    // Portals older than the handle_token choose the object's path themselves.
    const QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!path.isEmpty() && path != m_path) {
        unsubscribe();
        if (!subscribe(path)) {
            finish({PortalAnswer::Outcome::Failed, {}, QStringLiteral("cannot follow the portal's answer")});
        }
    }
}

void PortalRequest::response(uint code, const QVariantMap& results) {
    if (!m_done) {
        return;
    }
    finish({outcomeOf(code), results, {}});
}

void PortalRequest::finish(const PortalAnswer& answer) {
    unsubscribe();
    const PortalAnswerHandler done = std::move(m_done);
    m_done = {};
    deleteLater();
    if (done) {
        done(answer);
    }
}

} // namespace vexa::platform
