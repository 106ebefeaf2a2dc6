#pragma once

// The loop of a program's window thread on Qt's event loop. Needs a QCoreApplication; all calls but
// post() belong to the thread that created it.
//
// Some of what reaches the program's windows comes through Qt's own loop (socket notifiers of other
// parts, the tray, D-Bus). Between two handlers, and while a handler waits, Qt's loop is turned to
// collect it: everything that only queues runs, nothing is handled. So whatever a handler receives
// arrived before what comes after it, wherever it came from. Every such source must only queue.
//
// Work posted from other threads (the driver's events) is taken in before Qt's loop turns and queued
// after what that turn read from watched descriptors: what other programs had sent by the moment a driver
// event is taken in is handled before it, even when the window thread was busy in between and read
// neither yet. Work posted during the turn waits for the next one, whose reading comes after it.

#include "platform/loop/dispatcher.h"
#include "platform/loop/loop.h"

#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
    void setCatchUp(std::function<void()> catchUp) override;
    void sleep(std::uint32_t ms) override;
    void interruptSleep() override;
    std::uint64_t now() const override;
    int run() override;
    void quit(int code) override;

private:
    void wake();
    void pump();
    // Lets Qt's loop take in what has arrived, while handling stays with the pump that runs.
    void collectArrived(QEventLoop::ProcessEventsFlags flags);
    // Stops reading watched descriptors while the queue is full, and reads them again once it is not.
    void limitReading();
    void scheduleTimer();
    bool hasThreadPosts();
    // What other threads posted since the last call.
    std::vector<std::function<void()>> takeThreadPosts();

    QObject m_context;
    QTimer m_timer;
    QTimer m_waitEnd; // ends a wait's turn of Qt's loop
    QEventLoop m_eventLoop;
    Dispatcher m_dispatcher;
    std::map<int, QSocketNotifier*> m_watches; // children of m_context
    std::mutex m_threadPostsMutex;
    std::vector<std::function<void()>> m_threadPosts;
    std::function<void()> m_catchUp;
    std::atomic<bool> m_wakePending{false};
    const std::thread::id m_thread = std::this_thread::get_id();
    bool m_watching = false; // a watcher runs: the pump that follows it delivers what it queues
    bool m_handling = false; // a handler runs or waits: Qt's loop turns only to collect
    bool m_sleepInterrupted = false;
    std::optional<int> m_quitCode;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace vexa::platform
