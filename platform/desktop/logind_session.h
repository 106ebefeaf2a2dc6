#pragma once

// The lock state of this process's login session as logind announces it on the system bus. A session is
// locked when logind asks its screen locker to lock (the Lock signal) or when the locker says it has locked
// (the LockedHint property); both usually happen for one lock, so only changes of the state are reported.
// A session that stops or starts being the one on the seat's screen (Active) is reported as a console
// disconnect or connect. Without logind nothing is reported.

#include "platform/desktop/session.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vexa::platform {

class LogindSessionWatch : public QObject {
    Q_OBJECT

public:
    LogindSessionWatch(const QDBusConnection& bus, SessionHandler handler);

    // False when there is no bus, no logind on it or no session for this process.
    bool watching() const { return m_watching; }

private slots:
    void onLock();
    void onUnlock();
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    QString sessionPath();
    void readInitialState(const QString& path);
    void setLocked(bool locked);
    void setActive(bool active);

    QDBusConnection m_bus;
    SessionHandler m_handler;
    bool m_watching = false;
    bool m_locked = false;
    bool m_active = true;
};

} // namespace vexa::platform
