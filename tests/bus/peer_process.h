#pragma once

#include "platform/bus/messages.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace vexa::test {

// A program started for a test, read line by line from its standard output.
class PeerProcess {
public:
    PeerProcess(const QString& program, const QStringList& arguments);
    ~PeerProcess();

    // Waits (up to `timeoutMs`) for a line of output that satisfies `matches`; returns it or "".
    QString waitForLine(const std::function<bool(const QString&)>& matches, int timeoutMs = 10000);
    bool waitForExit(int timeoutMs = 10000);
    QStringList lines() const { return m_lines; }
    QString standardError();
    qint64 pid() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    void kill();

    // The handle printed as "ready <handle>" by the bus peer.
    platform::WindowHandle waitForReady();

private:
    void readLines();

    QProcess m_process;
    QStringList m_lines;
    QString m_partial;
    QString m_errors;
};

} // namespace vexa::test
