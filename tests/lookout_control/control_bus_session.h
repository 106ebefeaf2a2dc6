#pragma once

// A session bus of the test's own (never the caller's), a connection to it, and what Lookout's control
// interface says there: its answers, its properties and every change it announces.

#include "tests/desktop/spawned_server.h"
#include "tests/lookout_control/properties_recorder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace vexa::test {

class ControlBusSession {
public:
    ControlBusSession() = default;
    ~ControlBusSession();
    ControlBusSession(const ControlBusSession&) = delete;
    ControlBusSession& operator=(const ControlBusSession&) = delete;

    // Starts the bus and makes it this process's session bus; empty on success, else why not. The bus
    // reads `configuration` in place of a session bus's own when one is given.
    std::string start(const std::filesystem::path& configuration = {});
    const QString& address() const { return m_address; }

    // Waits until Lookout's control interface is on the bus.
    bool waitForLookout();

    QDBusMessage methodCall(const QString& method, const QVariantList& arguments = {}) const;
    QDBusMessage call(const QString& method, const QVariantList& arguments = {});
    QDBusConnection& connection() { return *m_connection; }
    QVariant property(const QString& name);

    qsizetype announcementCount() const { return m_recorder->announcements.size(); }
    // The announcement after the first `seen`, waiting a while for it; {none: true} when none came.
    QVariantMap nextAnnouncement(qsizetype seen);

private:
    SpawnedServer m_server;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
    std::unique_ptr<PropertiesRecorder> m_recorder;
};

// Waits a while for `condition`, letting this thread's loop deliver what came meanwhile.
bool eventuallyDelivered(const std::function<bool()>& condition);

// Properties by name, and the same shown as one line for a readable comparison.
QVariantMap changes(std::initializer_list<std::pair<const char*, QVariant>> properties);
std::string shown(const QVariantMap& properties);

} // namespace vexa::test
