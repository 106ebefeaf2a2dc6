/*
 * Lets a test poll for tray items from one thread while registrations are answered on another. A
 * D-Bus call appends the item's string to a list under the mutex, and items() parses a copy of
 * that list. Nothing can register before start() has exported the watcher. Entries are never
 * removed.
 */
#include "tests/lookout_tray/fake_status_notifier_host.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutexLocker>

namespace vexa::test {

namespace {

const QString WATCHER_CONNECTION = QStringLiteral("fake watcher");

} // namespace

QStringList FakeStatusNotifierWatcher::registeredItems() const {
    const QMutexLocker lock(&m_mutex);
    return m_items;
}

// Path "/Item" sent from connection ":1.7" is stored as ":1.7/Item". Registering twice leaves two
// entries.
void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath) {
    // An item names its bus name or, registering from its own connection, only its path.
    const QString item = serviceOrPath.startsWith('/') ? message().service() + serviceOrPath : serviceOrPath;
    const QMutexLocker lock(&m_mutex);
    m_items.append(item);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}

FakeStatusNotifierHost::FakeStatusNotifierHost(const QString& busAddress) : m_address(busAddress) {
    m_thread.start();
}

FakeStatusNotifierHost::~FakeStatusNotifierHost() {
    // Frees the connection name for a later host in this process. The thread must then end before
    // m_watcher, which lives on it, is destroyed.
    QDBusConnection::disconnectFromBus(WATCHER_CONNECTION);
    m_thread.quit();
    m_thread.wait();
}

bool FakeStatusNotifierHost::start() {
    QDBusConnection watcher = QDBusConnection::connectToBus(m_address, WATCHER_CONNECTION);
    if (!watcher.isConnected() ||
        !watcher.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        return false;
    }
    // The bus name is claimed last, so whoever sees it finds the object already exported.
    m_watcher.moveToThread(&m_thread);
    return watcher.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

std::vector<StatusNotifierItemAddress> FakeStatusNotifierHost::items() const {
    std::vector<StatusNotifierItemAddress> items;
    for (const QString& item : m_watcher.registeredItems()) {
        items.push_back(parseItemAddress(item));
    }
    return items;
}

} // namespace vexa::test
