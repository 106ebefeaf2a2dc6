#pragma once

// A StatusNotifier watcher and host of the test's own, on a bus the test names: it takes the watcher's
// name, says a host is registered, and writes down each item that registers. It answers on a thread of
// its own, so that the test's thread may wait meanwhile.

#include "tests/lookout_tray/status_notifier_client.h"

#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <vector>

namespace vexa::test {

class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    bool isStatusNotifierHostRegistered() const { return true; }
    QStringList registeredItems() const;
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath);
    void RegisterStatusNotifierHost(const QString& service);

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

class FakeStatusNotifierHost {
public:
    explicit FakeStatusNotifierHost(const QString& busAddress);
    ~FakeStatusNotifierHost();
    FakeStatusNotifierHost(const FakeStatusNotifierHost&) = delete;
    FakeStatusNotifierHost& operator=(const FakeStatusNotifierHost&) = delete;

    // Takes the watcher's name; false when the bus refused.
    bool start();
    std::vector<StatusNotifierItemAddress> items() const;

private:
    QString m_address;
    QThread m_thread;
    FakeStatusNotifierWatcher m_watcher;
};

} // namespace vexa::test
