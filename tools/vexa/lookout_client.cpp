#include "tools/vexa/lookout_client.h"

#include "common/messages/control_bus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace vexa::tools {

namespace {

bool lookoutAbsent(const QString& error) {
    return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           error == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}

CallResult resultOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return {Outcome::Done, {}, reply.arguments()};
    }
    if (lookoutAbsent(reply.errorName())) {
        return {Outcome::NotRunning, QStringLiteral("Lookout is not running"), {}};
    }
    return {Outcome::Refused, reply.errorMessage(), {}};
}

} // namespace

LookoutClient::LookoutClient(QDBusConnection bus) : m_bus(std::move(bus)) {}

CallResult LookoutClient::call(const QString& method, const QVariantList& arguments) {
    if (!m_bus.isConnected()) {
        return {Outcome::NotRunning, QStringLiteral("Lookout is not running (no session bus)"), {}};
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(CONTROL_BUS_NAME), QString::fromLatin1(CONTROL_BUS_PATH),
                                       QString::fromLatin1(CONTROL_BUS_INTERFACE), method);
    message.setArguments(arguments);
    // Lookout answers once the call has had its turn, which can be after a long macro.
    return resultOf(m_bus.call(message, QDBus::Block, -1));
}

CallResult LookoutClient::properties() {
    if (!m_bus.isConnected()) {
        return {Outcome::NotRunning, QStringLiteral("Lookout is not running (no session bus)"), {}};
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(CONTROL_BUS_NAME), QString::fromLatin1(CONTROL_BUS_PATH),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    message << QString::fromLatin1(CONTROL_BUS_INTERFACE);
    CallResult result = resultOf(m_bus.call(message, QDBus::Block, -1));
    if (result.outcome == Outcome::Done && !result.values.isEmpty()) {
        result.values = QVariantList{qdbus_cast<QVariantMap>(result.values.constFirst())};
    }
    return result;
}

} // namespace vexa::tools
