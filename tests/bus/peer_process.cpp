/*
 * Runs a child process and collects its standard output as whole lines that tests can wait for.
 * The waiting methods pump the process themselves through readLines, which appends to the stored
 * lines, so a line stays available to later waits. Destruction kills a child that is still
 * running.
 */
#include "tests/bus/peer_process.h"

#include <QDeadlineTimer>

namespace vexa::test {

PeerProcess::PeerProcess(const QString& program, const QStringList& arguments) {
    m_process.start(program, arguments);
    m_process.waitForStarted();
}

PeerProcess::~PeerProcess() {
    kill();
}

void PeerProcess::kill() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString PeerProcess::waitForLine(const std::function<bool(const QString&)>& matches, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // `checked` outlives each pass, so a line is tested once per call, though every call starts
    // again from the first stored line.
    for (qsizetype checked = 0;;) {
        for (; checked < m_lines.size(); ++checked) {
            if (matches(m_lines[checked])) {
                return m_lines[checked];
            }
        }
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            // Output may have arrived just before the exit or timeout, so it is read once more and
            // any new lines are checked before giving up.
            readLines();
            if (checked == m_lines.size()) {
                return {};
            }
            continue;
        }
        // Waiting at most 100 ms at a time lets the loop recheck the deadline and process state.
        m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
        readLines();
    }
}

bool PeerProcess::waitForExit(int timeoutMs) {
    const bool finished = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    readLines();
    return finished;
}

QString PeerProcess::standardError() {
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
    return m_errors;
}

platform::WindowHandle PeerProcess::waitForReady() {
    const QString line = waitForLine([](const QString& text) { return text.startsWith("ready "); });
    // "ready " is six characters long; 0 means no such line came or no number followed.
    return line.isEmpty() ? 0 : line.mid(6).toULongLong();
}

void PeerProcess::readLines() {
    m_partial += QString::fromUtf8(m_process.readAllStandardOutput());
    qsizetype end = 0;
    // Text after the last newline stays in m_partial until its line is completed.
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.push_back(m_partial.left(end));
        m_partial.remove(0, end + 1);
    }
}

} // namespace vexa::test
