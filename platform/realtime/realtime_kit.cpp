#include "platform/realtime/realtime_kit.h"

#include "platform/log/debug_log.h"
#include "platform/realtime/realtime_limit.h"

#include <dbus/dbus.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>

namespace vexa::platform {

namespace {

constexpr char SERVICE[] = "org.freedesktop.RealtimeKit1";
constexpr char OBJECT[] = "/org/freedesktop/RealtimeKit1";
constexpr char PROPERTIES[] = "org.freedesktop.DBus.Properties";
// RealtimeKit answers at once or not at all; a thread's start must not hang on it.
constexpr int CALL_TIMEOUT_MS = 1000;

std::atomic<bool> g_refusalTold{false};

struct ConnectionCloser {
    void operator()(DBusConnection* connection) const {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

class Error {
public:
    Error() { dbus_error_init(&m_error); }
    ~Error() { dbus_error_free(&m_error); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    DBusError* get() { return &m_error; }
    bool set() const { return dbus_error_is_set(&m_error) != 0; }
    std::string text() const { return set() ? std::string(m_error.message) : "no answer"; }

private:
    DBusError m_error;
};

// The reply to `call`, or nothing with the reason in `error`.
Message callService(DBusConnection* connection, DBusMessage* call, Error& error) {
    return Message(dbus_connection_send_with_reply_and_block(connection, call, CALL_TIMEOUT_MS, error.get()));
}

// A property of RealtimeKit held in a variant of type `type` (64-bit or 32-bit signed).
std::optional<std::int64_t> readProperty(DBusConnection* connection, const char* name, int type, Error& error) {
    Message call(dbus_message_new_method_call(SERVICE, OBJECT, PROPERTIES, "Get"));
    const char* interface = SERVICE;
    if (!call || !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                                           DBUS_TYPE_INVALID)) {
        return std::nullopt;
    }
    const Message reply = callService(connection, call.get(), error);
    DBusMessageIter iterator;
    DBusMessageIter variant;
    if (!reply || !dbus_message_iter_init(reply.get(), &iterator) ||
        dbus_message_iter_get_arg_type(&iterator) != DBUS_TYPE_VARIANT) {
        return std::nullopt;
    }
    dbus_message_iter_recurse(&iterator, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != type) {
        return std::nullopt;
    }
    if (type == DBUS_TYPE_INT64) {
        dbus_int64_t value = 0;
        dbus_message_iter_get_basic(&variant, &value);
        return value;
    }
    dbus_int32_t value = 0;
    dbus_message_iter_get_basic(&variant, &value);
    return value;
}

bool askForThread(DBusConnection* connection, pid_t thread, std::uint32_t priority, Error& error) {
    Message call(dbus_message_new_method_call(SERVICE, OBJECT, SERVICE, "MakeThreadRealtimeWithPID"));
    const dbus_uint64_t process = static_cast<dbus_uint64_t>(getpid());
    const dbus_uint64_t threadId = static_cast<dbus_uint64_t>(thread);
    const dbus_uint32_t level = priority;
    return call &&
           dbus_message_append_args(call.get(), DBUS_TYPE_UINT64, &process, DBUS_TYPE_UINT64, &threadId,
                                    DBUS_TYPE_UINT32, &level, DBUS_TYPE_INVALID) &&
           callService(connection, call.get(), error) != nullptr;
}

// Asks for `thread`; the reason when it is not granted.
std::optional<std::string> makeRealtime(pid_t thread) {
    Error error;
    // A connection of its own: the shared one would end the program when the bus goes away.
    Connection connection(dbus_bus_get_private(DBUS_BUS_SYSTEM, error.get()));
    if (!connection) {
        return "no system bus: " + error.text();
    }
    dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
    const std::optional<std::int64_t> rttime = readProperty(connection.get(), "RTTimeUSecMax", DBUS_TYPE_INT64, error);
    if (!rttime) {
        return "RealtimeKit does not answer: " + error.text();
    }
    const std::optional<std::int64_t> highest =
        readProperty(connection.get(), "MaxRealtimePriority", DBUS_TYPE_INT32, error);
    if (!highest || *highest < static_cast<std::int64_t>(REALTIME_PRIORITY)) {
        return "RealtimeKit allows no real-time priority";
    }
    if (!limitRealtime(*rttime)) {
        return "the real-time limit cannot be set";
    }
    if (!addRealtimeThread(thread)) {
        return "too many real-time threads";
    }
    if (!askForThread(connection.get(), thread, REALTIME_PRIORITY, error)) {
        removeRealtimeThread(thread);
        return "refused: " + error.text();
    }
    return std::nullopt;
}

} // namespace

RealtimeThread::RealtimeThread(const char* who) : m_thread(gettid()), m_granted(false) {
    const std::optional<std::string> refusal = makeRealtime(m_thread);
    m_granted = !refusal;
    if (refusal && !g_refusalTold.exchange(true)) {
        debugLog(std::string("no real-time scheduling for the ") + who + " (" + *refusal +
                 "): it runs at normal priority");
    }
}

RealtimeThread::~RealtimeThread() {
    if (m_granted) {
        removeRealtimeThread(m_thread);
        dropToNormal(m_thread);
    }
}

bool runsRealtime() {
    const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_RR || policy == SCHED_FIFO;
}

} // namespace vexa::platform
