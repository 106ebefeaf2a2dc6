// Lookout's resident memory once it is idle on a filled store, beside a bare Qt program that holds the
// same tray icons (goal: at most 1.25 times).

#include "bench/support/filled_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace vexa {
namespace {

// The program's resident memory now, from the kernel's account of it.
double residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble();
        }
    }
    return 0;
}

// Once the program is up, its memory is read every 100 ms until it has not moved for a second: what it
// holds then is what it holds while idle.
double idleResidentKiB(qint64 pid) {
    constexpr int STEADY_READS = 10;
    constexpr int MOST_READS = 300;
    double last = residentKiB(pid);
    int steady = 0;
    for (int read = 0; read < MOST_READS && steady < STEADY_READS; ++read) {
        QThread::msleep(100);
        const double now = residentKiB(pid);
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
    return last;
}

// Starts the program, waits for the line it writes once it is up, reads its idle memory and ends it;
// 0 when it never came up.
double idleMemoryOf(const char* program, const QByteArray& readyLine) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromUtf8(program), {});
    QByteArray output;
    double resident = 0;
    while (process.waitForReadyRead(30000)) {
        output += process.readAll();
        if (output.contains(readyLine)) {
            resident = idleResidentKiB(process.processId());
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    return resident;
}

void BM_IdleResidentMemory(benchmark::State& state) {
    double lookout = 0;
    double bare = 0;
    for (auto _ : state) {
        lookout = idleMemoryOf(LOOKOUT_PATH, "session notifications registered");
        bare = idleMemoryOf(BARE_PATH, "ready");
        if (lookout == 0 || bare == 0) {
            state.SkipWithError("a program did not come up");
            return;
        }
    }
    state.counters["lookout_rss_KiB"] = lookout;
    state.counters["bare_rss_KiB"] = bare;
    state.counters["ratio"] = lookout / bare; // goal: at most 1.25
}
BENCHMARK(BM_IdleResidentMemory)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace
} // namespace vexa

int main(int argc, char** argv) {
    // A session of the benchmark's own: a runtime folder for the single-instance lock and a filled store
    // that is not the user's.
    QTemporaryDir session;
    setenv("XDG_RUNTIME_DIR", qPrintable(session.filePath(QStringLiteral("runtime"))), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(session.filePath(QStringLiteral("config"))), 1);
    QDir().mkpath(session.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(session.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VEXA_DEBUG", "1", 1);
    QCoreApplication application(argc, argv);
    vexa::bench::saveFilledSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
