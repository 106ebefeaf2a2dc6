#include "lookout/stop_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa {

namespace {

int g_signalWriteEnd = -1;

void forwardSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalWriteEnd, &byte, 1);
}

} // namespace

void onStopSignal(std::function<void()> stop) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return;
    }
    g_signalWriteEnd = ends[1];
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [readEnd = ends[0], stop = std::move(stop)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(readEnd, &byte, 1);
        stop();
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace vexa
