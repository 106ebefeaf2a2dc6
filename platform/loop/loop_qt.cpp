#include "platform/loop/loop_qt.h"

#include <QMetaObject>

#include <thread>

namespace vexa::platform {

namespace {

// Work done in one go before Qt's own events get a turn.
constexpr int PUMP_BATCH = 64;

} // namespace

QtLoop::QtLoop() : m_dispatcher([this] { wake(); }) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { pump(); });
}

QtLoop::~QtLoop() {
    m_context.disconnect();
}

void QtLoop::post(std::function<void()> task) {
    m_dispatcher.post(std::move(task));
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

void QtLoop::sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint64_t QtLoop::now() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
}

int QtLoop::run() {
    pump();
    return m_eventLoop.exec();
}

void QtLoop::quit(int code) {
    m_eventLoop.exit(code);
}

void QtLoop::wake() {
    if (!m_wakePending.exchange(true)) {
        QMetaObject::invokeMethod(&m_context, [this] { pump(); }, Qt::QueuedConnection);
    }
}

void QtLoop::pump() {
    m_wakePending = false;
    for (int done = 0; m_dispatcher.dispatchOne(now()); ++done) {
        if (done == PUMP_BATCH) {
            wake();
            return;
        }
    }
    scheduleTimer();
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
