// Time from the handling of UM_DEVICE_EVENT by Lookout's main window, for a key assigned PLAYPAUSE with no
// window player running, to the PlayPause call arriving at the current player of the session bus, beside
// a bare asynchronous call of the same method from this process to the same player. The run starts a
// session bus of its own (dbus-daemon) and plays the player on a thread of its own. Goal: a median at
// most 1.5 times the bare call's.

#include "bench/support/bus_latency.h"
#include "bench/support/dispatcher_surroundings.h"
#include "common/settings/function_catalogue.h"
#include "lookout/function_dispatcher.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "platform/media/mpris_players.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace vexa;
using namespace vexa::platform;
using Clock = std::chrono::steady_clock;

const QString PLAYER_NAME = QStringLiteral("org.mpris.MediaPlayer2.bench");
const QString PLAYER_PATH = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PLAYER_INTERFACE = QStringLiteral("org.mpris.MediaPlayer2.Player");

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A playing player that notes when each PlayPause arrives.
class TimedPlayer : public QDBusVirtualObject {
public:
    std::atomic<std::int64_t> arrival{0};

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("PlayPause")) {
            arrival = nowNs();
            connection.send(message.createReply());
        } else if (message.member() == QLatin1String("GetAll")) {
            connection.send(message.createReply(
                QVariant(QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}})));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }
};

// The session bus of the run, with the player on it.
class Session {
public:
    Session() {
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address"});
        if (!m_daemon.waitForReadyRead(10000)) {
            return;
        }
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("player"));
        bus.registerVirtualObject(PLAYER_PATH, &player, QDBusConnection::SubPath);
        player.moveToThread(&m_thread);
        m_thread.start();
        bus.registerService(PLAYER_NAME);
    }
    ~Session() {
        QDBusConnection::disconnectFromBus(QStringLiteral("player"));
        m_thread.quit();
        m_thread.wait();
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QString address;
    TimedPlayer player;

private:
    QProcess m_daemon;
    QThread m_thread;
};

Session& session() {
    static Session running;
    return running;
}

// The microseconds from `start` until the player noted the call, with the answers taken in afterwards.
double awaitArrival(std::int64_t start) {
    TimedPlayer& player = session().player;
    const QDeadlineTimer deadline(1000);
    while (player.arrival == 0 && !deadline.hasExpired()) {
    }
    const double elapsed = static_cast<double>(player.arrival - start) / 1000.0;
    QCoreApplication::processEvents();
    return elapsed;
}

class NoInput : public Input {
public:
    bool keyEvent(std::uint8_t, std::uint8_t, std::uint32_t, std::uintptr_t) override { return true; }
    bool mouseEvent(std::uint32_t, std::int32_t, std::uintptr_t) override { return true; }
};

void BM_PlayPauseKeyToThePlayersCall(benchmark::State& state) {
    if (session().address.isEmpty()) {
        state.SkipWithError("dbus-daemon did not start");
        return;
    }
    MprisPlayers players(QDBusConnection::connectToBus(session().address, QStringLiteral("lookout")));
    const QDeadlineTimer ready(5000);
    while (players.playerFor({}).isEmpty() && !ready.hasExpired()) {
        QCoreApplication::processEvents();
    }
    VirtualLoop loop;
    LocalBus bus(loop);
    NoInput input;
    bench::NoForeground foreground;
    bench::Elsewhere elsewhere;
    const auto machine = Registry::openInMemory();
    const auto user = Registry::openInMemory();
    const auto settings = std::make_unique<SettingsBlock>();
    activeRecord(*settings, 29).FunctionCode = static_cast<std::uint8_t>(FunctionCode::PLAYPAUSE);
    const StopRequest stop(loop);
    const std::string anyPlayer;
    MainWindowTimers timers(loop, [] { return nullptr; });
    CFunctionDispatcher dispatcher(FunctionEnvironment{input, loop, elsewhere, bus, RegistryRoots{*machine, *user},
                                                       foreground, timers, elsewhere, elsewhere, elsewhere, *settings,
                                                       6, stop, players, anyPlayer});
    std::vector<double> microseconds;
    for (auto _ : state) {
        session().player.arrival = 0;
        const std::int64_t start = nowNs();
        dispatcher.ProcessMouseEvent(84);
        const double elapsed = awaitArrival(start);
        state.SetIterationTime(elapsed / 1e6);
        microseconds.push_back(elapsed);
    }
    bench::reportPercentiles(state, bench::percentiles(std::move(microseconds)));
}
BENCHMARK(BM_PlayPauseKeyToThePlayersCall)->UseManualTime();

// The floor: the same call sent straight from a connection of this process.
void BM_BareCallToThePlayer(benchmark::State& state) {
    if (session().address.isEmpty()) {
        state.SkipWithError("dbus-daemon did not start");
        return;
    }
    QDBusConnection bare = QDBusConnection::connectToBus(session().address, QStringLiteral("bare"));
    const QDBusMessage call =
        QDBusMessage::createMethodCall(PLAYER_NAME, PLAYER_PATH, PLAYER_INTERFACE, QStringLiteral("PlayPause"));
    std::vector<double> microseconds;
    for (auto _ : state) {
        session().player.arrival = 0;
        const std::int64_t start = nowNs();
        const QDBusPendingCall pending = bare.asyncCall(call, MPRIS_CALL_TIMEOUT_MS);
        const double elapsed = awaitArrival(start);
        state.SetIterationTime(elapsed / 1e6);
        microseconds.push_back(elapsed);
    }
    bench::reportPercentiles(state, bench::percentiles(std::move(microseconds)));
}
BENCHMARK(BM_BareCallToThePlayer)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
