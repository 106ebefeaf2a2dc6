#pragma once

// A system bus of the caller's own (DBUS_SYSTEM_BUS_ADDRESS is set to it) with a stand-in for the part of
// RealtimeKit that threads talk to. It records every request; with `grant` it does what RealtimeKit does
// (where the caller may), otherwise it only answers. Used by the tests and by the device benchmarks,
// which time a key with the threads granted and refused in the same run. Needs a QCoreApplication.

#include "tests/desktop/spawned_server.h"

#include <QDBusVirtualObject>
#include <QThread>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

namespace vexa::test {

class RealtimeKitStandIn : public QDBusVirtualObject {
public:
    struct Call {
        quint64 process;
        quint64 thread;
        quint32 priority;
    };

    std::atomic<bool> refuse = false;
    std::atomic<bool> grant = false;
    std::atomic<qint64> rttimeMax = 200000;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    std::vector<Call> calls() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

class PrivateSystemBus {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    // False when dbus-daemon is missing or did not start.
    bool running() const { return !m_address.isEmpty(); }
    // Puts the stand-in on the bus; it answers on a thread of its own, as the asking thread blocks.
    bool startRealtimeKit();

    RealtimeKitStandIn kit;

private:
    SpawnedServer m_bus;
    std::filesystem::path m_folder;
    QString m_address;
    QThread m_kitThread;
};

} // namespace vexa::test
