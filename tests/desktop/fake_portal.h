#pragma once

// The part of the desktop portal that hot keys use: GlobalShortcuts on /org/freedesktop/portal/desktop,
// its Request objects' Response and its sessions' Close. It answers on a thread of its own, since the probe
// waits for its answers on the main thread; what it was asked is read under its lock.

#include "platform/desktop/portal_shortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace vexa::test {

class FakePortal : public QDBusVirtualObject {
public:
    // How the portal answers BindShortcuts: with the preferred trigger, with other keys (the user chose
    // them), or the user declines.
    struct Behaviour {
        bool globalShortcuts = true;
        unsigned version = 1;
        std::optional<QString> userTrigger{};
        bool declines = false;
    };

    void behave(const Behaviour& behaviour);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // What callers asked for, in order.
    QStringList preferredTriggers() const;
    QStringList sessions() const;
    QStringList closedSessions() const;

    // The sessions' Activated signal for `shortcut`, sent from `connection` (the portal's or a stranger's).
    static void activate(const QDBusConnection& connection, const QString& session, const QString& shortcut);

private:
    void createSession(const QDBusMessage& message, const QDBusConnection& connection);
    void bindShortcuts(const QDBusMessage& message, const QDBusConnection& connection);
    void respond(const QDBusMessage& message, const QDBusConnection& connection, uint code, const QVariantMap& results);

    mutable std::mutex m_lock;
    Behaviour m_behaviour;
    QStringList m_preferredTriggers;
    QStringList m_sessions;
    QStringList m_closedSessions;
};

} // namespace vexa::test
