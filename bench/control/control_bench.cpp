// Lookout's control interface, on a session bus and in folders of the benchmark's own (never the
// user's): `vexa profile N` as a whole process beside `dbus-send` of the same call, and, inside one
// process, the SwitchProfile round trip beside ListProfiles (queued on Lookout's loop, no work) and a
// property read, which the bus library answers at once without Lookout's loop.

#include "common/messages/control_bus.h"
#include "tests/desktop/spawned_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace vexa;

const QString BIN_DIR = QStringLiteral(VEXA_BIN_DIR);

// The bus, the folders and Lookout, made once for every benchmark of the run; Lookout runs without a
// driver and a display, so each switch costs what the control interface and the save cost.
class Rig {
public:
    Rig() {
        char pattern[] = "/tmp/vexa-control-bench-XXXXXX";
        m_root = mkdtemp(pattern);
        std::filesystem::create_directories(m_root / "runtime");
        std::filesystem::permissions(m_root / "runtime", std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("VEXA_NO_DRIVER_START", "1", 1);
        m_address = m_bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"});
        setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
        m_lookout.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_lookout.start(BIN_DIR + "/Lookout", {});
        for (int attempt = 0; attempt < 200 && !ready(); ++attempt) {
            QThread::msleep(50);
        }
    }
    ~Rig() {
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(CONTROL_BUS_NAME, CONTROL_BUS_PATH, CONTROL_BUS_INTERFACE, "Quit"));
        m_lookout.waitForFinished(10000);
        m_bus.stop();
        std::filesystem::remove_all(m_root);
    }

    bool ready() {
        return !m_address.empty() && QDBusConnection::sessionBus().interface()->isServiceRegistered(CONTROL_BUS_NAME);
    }

private:
    std::filesystem::path m_root;
    test::SpawnedServer m_bus;
    std::string m_address;
    QProcess m_lookout;
};

// Made in main, after the application object and before the benchmarks run.
Rig* theRig = nullptr;

Rig& rig() {
    return *theRig;
}

// Runs `program` to its end; false when it did not end well.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

void BM_VexaProfileProcess(benchmark::State& state) {
    if (!rig().ready()) {
        state.SkipWithError("Lookout did not come up on the benchmark's bus");
        return;
    }
    int profile = 0;
    for (auto _ : state) {
        if (!run(BIN_DIR + "/vexa", {"profile", QString::number(profile % 2 + 1)})) {
            state.SkipWithError("vexa profile failed");
            return;
        }
        ++profile;
    }
}
BENCHMARK(BM_VexaProfileProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same call from the bus's own command line tool.
void BM_DbusSendProfileProcess(benchmark::State& state) {
    if (!rig().ready()) {
        state.SkipWithError("Lookout did not come up on the benchmark's bus");
        return;
    }
    int profile = 0;
    for (auto _ : state) {
        const QStringList arguments{"--session",
                                    "--print-reply",
                                    QStringLiteral("--dest=%1").arg(CONTROL_BUS_NAME),
                                    CONTROL_BUS_PATH,
                                    QStringLiteral("%1.SwitchProfile").arg(CONTROL_BUS_INTERFACE),
                                    QStringLiteral("int32:%1").arg(profile % 2),
                                    "int32:-1",
                                    "boolean:true"};
        if (!run("dbus-send", arguments)) {
            state.SkipWithError("dbus-send failed");
            return;
        }
        ++profile;
    }
}
BENCHMARK(BM_DbusSendProfileProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void callEachIteration(benchmark::State& state, const std::function<QDBusMessage(int)>& message) {
    if (!rig().ready()) {
        state.SkipWithError("Lookout did not come up on the benchmark's bus");
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    int iteration = 0;
    for (auto _ : state) {
        const QDBusMessage reply = bus.call(message(iteration++));
        if (reply.type() != QDBusMessage::ReplyMessage) {
            state.SkipWithError(reply.errorMessage().toStdString().c_str());
            return;
        }
    }
}

void BM_SwitchProfileRoundTrip(benchmark::State& state) {
    callEachIteration(state, [](int iteration) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(CONTROL_BUS_NAME, CONTROL_BUS_PATH, CONTROL_BUS_INTERFACE, "SwitchProfile");
        call << iteration % 2 << -1 << false;
        return call;
    });
}
BENCHMARK(BM_SwitchProfileRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A call queued on Lookout's loop and answered there, with no work of its own.
void BM_ListProfilesRoundTrip(benchmark::State& state) {
    callEachIteration(state, [](int) {
        return QDBusMessage::createMethodCall(CONTROL_BUS_NAME, CONTROL_BUS_PATH, CONTROL_BUS_INTERFACE,
                                              "ListProfiles");
    });
}
BENCHMARK(BM_ListProfilesRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: a property read, which the bus library answers at once.
void BM_PropertyReadRoundTrip(benchmark::State& state) {
    callEachIteration(state, [](int) {
        QDBusMessage get = QDBusMessage::createMethodCall(CONTROL_BUS_NAME, CONTROL_BUS_PATH,
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << QString(CONTROL_BUS_INTERFACE) << QString("ActiveProfile");
        return get;
    });
}
BENCHMARK(BM_PropertyReadRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Rig made;
    theRig = &made;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
