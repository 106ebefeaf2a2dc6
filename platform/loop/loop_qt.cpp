#include "platform/loop/loop_qt.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <thread>
#include <utility>

namespace vexa::platform {

namespace {

// Handlers run in one go before Qt's own loop gets a turn outside any handler: what arrives is collected
// between them all the same, but deleting what was left for later waits for that turn.
constexpr int PUMP_BATCH = 64;

// Watched descriptors are not read while this much waits in the queue: a program that floods this one
// then fills its socket and is told its posts fail, as a full message queue tells it, instead of the
// queue growing without bound while a handler runs.
constexpr std::size_t QUEUE_READ_LIMIT = 10000;

} // namespace

QtLoop::QtLoop() : m_dispatcher([this] { wake(); }) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { pump(); });
    m_waitEnd.setSingleShot(true);
    m_waitEnd.setTimerType(Qt::PreciseTimer);
}

QtLoop::~QtLoop() {
    m_context.disconnect();
}

void QtLoop::post(std::function<void()> task) {
    if (std::this_thread::get_id() == m_thread) {
        m_dispatcher.post(std::move(task));
        return;
    }
    {
        const std::lock_guard lock(m_threadPostsMutex);
        m_threadPosts.push_back(std::move(task));
    }
    wake();
}

bool QtLoop::SetTimer(MessageTarget* target, WParam id, std::uint32_t intervalMs) {
    const bool set = m_dispatcher.setTimer(target, id, intervalMs, now());
    scheduleTimer();
    return set;
}

bool QtLoop::KillTimer(MessageTarget* target, WParam id) {
    return m_dispatcher.killTimer(target, id);
}

void QtLoop::killTimers(MessageTarget* target) {
    m_dispatcher.killTimers(target);
}

void QtLoop::watch(int fd, std::function<void()> readable) {
    unwatch(fd);
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, &m_context);
    // What the watcher queues runs right after it, without a wake-up and another turn of Qt's loop: that
    // turn costs a message from another program as much again as the socket itself.
    QObject::connect(notifier, &QSocketNotifier::activated, &m_context, [this, readable = std::move(readable)] {
        m_watching = true;
        readable();
        m_watching = false;
        pump();
    });
    m_watches.emplace(fd, notifier);
}

void QtLoop::unwatch(int fd) {
    const auto found = m_watches.find(fd);
    if (found == m_watches.end()) {
        return;
    }
    // The notifier may be the one whose signal is running now: it is deleted once Qt is done with it.
    found->second->setEnabled(false);
    found->second->deleteLater();
    m_watches.erase(found);
}

void QtLoop::setCatchUp(std::function<void()> catchUp) {
    m_catchUp = std::move(catchUp);
}

void QtLoop::sleep(std::uint32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const bool wasHandling = std::exchange(m_handling, true);
    m_sleepInterrupted = false;
    for (auto now = std::chrono::steady_clock::now(); now < end && !m_sleepInterrupted;
         now = std::chrono::steady_clock::now()) {
        m_waitEnd.start(std::chrono::ceil<std::chrono::milliseconds>(end - now));
        collectArrived(QEventLoop::WaitForMoreEvents);
    }
    m_waitEnd.stop();
    m_sleepInterrupted = false;
    m_handling = wasHandling;
    // Outside a handler nobody else delivers what was collected.
    if (!m_handling && (m_dispatcher.hasQueued() || m_dispatcher.nextDue() || hasThreadPosts())) {
        wake();
    }
}

void QtLoop::interruptSleep() {
    // Outside a sleep the flag is cleared by the next one before it looks.
    m_sleepInterrupted = true;
}

std::uint64_t QtLoop::now() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
}

int QtLoop::run() {
    m_quitCode.reset();
    pump();
    // A handler may have ended the loop before Qt's loop was entered; exit() would not reach it then.
    return m_quitCode ? *m_quitCode : m_eventLoop.exec();
}

void QtLoop::quit(int code) {
    m_quitCode = code;
    m_eventLoop.exit(code);
}

void QtLoop::wake() {
    // Only the loop's own thread reads m_watching.
    if (std::this_thread::get_id() == m_thread && m_watching) {
        return;
    }
    if (!m_wakePending.exchange(true)) {
        QMetaObject::invokeMethod(
            &m_context, [this] { pump(); }, Qt::QueuedConnection);
    }
}

void QtLoop::pump() {
    m_wakePending = false;
    // Qt's loop turns inside a handler's wait or between two handlers: the pump that runs delivers.
    if (m_handling) {
        return;
    }
    m_handling = true;
    // Driver events wait for one turn of Qt's loop, which reads what other programs sent before them.
    if (hasThreadPosts()) {
        collectArrived(QEventLoop::AllEvents);
    }
    int done = 0;
    while (!m_quitCode && done < PUMP_BATCH && m_dispatcher.dispatchOne(now())) {
        ++done;
        // What arrived during that handler joins the queue before the next one is chosen.
        collectArrived(QEventLoop::AllEvents);
    }
    m_handling = false;
    limitReading();
    // Work posted during the last turn waits for a turn of its own.
    if (done == PUMP_BATCH || hasThreadPosts()) {
        wake();
        return;
    }
    scheduleTimer();
}

void QtLoop::collectArrived(QEventLoop::ProcessEventsFlags flags) {
    limitReading();
    // Taken before the turn, so the turn's reading comes after each of them was posted.
    std::vector<std::function<void()>> posts = takeThreadPosts();
    if (!posts.empty() && m_catchUp) {
        m_catchUp();
    }
    QCoreApplication::processEvents(flags);
    for (std::function<void()>& task : posts) {
        m_dispatcher.post(std::move(task));
    }
}

bool QtLoop::hasThreadPosts() {
    const std::lock_guard lock(m_threadPostsMutex);
    return !m_threadPosts.empty();
}

std::vector<std::function<void()>> QtLoop::takeThreadPosts() {
    const std::lock_guard lock(m_threadPostsMutex);
    return std::exchange(m_threadPosts, {});
}

void QtLoop::limitReading() {
    const bool reading = m_dispatcher.queuedCount() < QUEUE_READ_LIMIT;
    for (const auto& [fd, notifier] : m_watches) {
        notifier->setEnabled(reading);
    }
}

void QtLoop::scheduleTimer() {
    const std::optional<std::uint64_t> due = m_dispatcher.nextDue();
    if (!due) {
        m_timer.stop();
        return;
    }
    const std::uint64_t current = now();
    m_timer.start(static_cast<int>(*due > current ? *due - current : 0));
}

} // namespace vexa::platform
