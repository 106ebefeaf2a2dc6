#pragma once

// The loop of a program's window thread on Qt's event loop. Needs a QCoreApplication; all calls but
// post() belong to the thread that created it.

#include "platform/loop/dispatcher.h"
#include "platform/loop/loop.h"

#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace vexa::platform {

class QtLoop : public Loop {
public:
    QtLoop();
    ~QtLoop() override;

    void post(std::function<void()> task) override;
    bool SetTimer(MessageTarget* target, WParam id, std::uint32_t intervalMs) override;
    bool KillTimer(MessageTarget* target, WParam id) override;
    void killTimers(MessageTarget* target) override;
    void watch(int fd, std::function<void()> readable) override;
    void unwatch(int fd) override;
    void sleep(std::uint32_t ms) override;
    std::uint64_t now() const override;
    int run() override;
    void quit(int code) override;

private:
    void wake();
    void pump();
    void scheduleTimer();

    QObject m_context;
    QTimer m_timer;
    QEventLoop m_eventLoop;
    Dispatcher m_dispatcher;
    std::map<int, QSocketNotifier*> m_watches; // children of m_context
    std::atomic<bool> m_wakePending{false};
    const std::thread::id m_thread = std::this_thread::get_id();
    bool m_watching = false; // a watcher runs: the pump that follows it delivers what it queues
    std::optional<int> m_quitCode;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace vexa::platform
