#pragma once

// Whether a StatusNotifier host is there to show icons: the watcher's name on the session bus and, through
// it, the registration of at least one host. A watcher without a host (a panel between two restarts of
// its tray) shows nothing yet. Changes come from the Qt event loop of the creating thread.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

class QDBusServiceWatcher;

namespace vexa::platform {

class StatusNotifierWatch : public QObject {
    Q_OBJECT

public:
    StatusNotifierWatch(const QDBusConnection& bus, std::function<void()> changed);

    bool hostRegistered() const { return m_hostRegistered; }
    // Asks the watcher again now and waits for its answer.
    bool askHostRegistered() const;

private slots:
    void onWatcherOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void onHostsChanged();

private:
    void update(bool hostRegistered);

    QDBusConnection m_bus;
    std::function<void()> m_changed;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_hostRegistered = false;
};

} // namespace vexa::platform
