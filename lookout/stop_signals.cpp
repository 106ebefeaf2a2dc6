#include "lookout/stop_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace vexa {

namespace {

// Global because a signal handler is given no context of its own.
int g_signalWriteEnd = -1;

void forwardSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalWriteEnd, &byte, 1);
}

} // namespace

void onStopSignal(platform::Loop& loop, StopRequest& request, std::function<void()> stop) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        return;
    }
    g_signalWriteEnd = ends[1];
    loop.watch(ends[0], [&loop, &request, readEnd = ends[0], stop = std::move(stop)] {
        char bytes[16];
        bool signalled = false;
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
            signalled = true;
        }
        if (signalled) {
            request.Request();
            loop.post(stop);
        }
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace vexa
