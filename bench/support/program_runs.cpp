#include "bench/support/program_runs.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace vexa::bench {

void useOwnSession(const QTemporaryDir& session) {
    setenv("XDG_RUNTIME_DIR", qPrintable(session.filePath(QStringLiteral("runtime"))), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(session.filePath(QStringLiteral("config"))), 1);
    QDir().mkpath(session.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(session.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VEXA_DEBUG", "1", 1);
    // A driver Lookout started would serve on after the benchmark.
    setenv("VEXA_NO_DRIVER_START", "1", 1);
}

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

} // namespace vexa::bench
