/*
 * Keeps a copy of Lookout's state and prints it again whenever the bus reports a change.
 * watchState subscribes to two signals and then runs the message loop: a property change is merged
 * into the copy that StateWatch holds, while a change of the name's owner either reads the state
 * afresh or drops it. The subscriptions come before the first read, so a change made between the
 * two is not missed.
 */
#include "tools/vexa/state_watch.h"

#include "common/messages/control_bus.h"
#include "tools/vexa/state_text.h"

#include <cstring>
#include <optional>
#include <string>

namespace vexa::tools {

namespace {

constexpr int EXIT_BUS_GONE = 2;

class StateWatch {
public:
    StateWatch(LookoutClient& client, bool json, std::FILE* out) : m_client(client), m_json(json), m_out(out) {}

    void lookoutStarted() {
        LookoutState state;
        // A state that cannot be read counts as no Lookout: the old copy is dropped too, and
        // property changes are ignored until a later start succeeds.
        if (m_client.state(state).outcome != Outcome::Done) {
            lookoutEnded();
            return;
        }
        m_state = state;
        printState();
    }

    void lookoutEnded() {
        m_state.reset();
        print(notRunningLine(m_json));
    }

    // PropertiesChanged: (interface, changed a{sv}, invalidated as).
    void propertiesChanged(DBusMessage* message) {
        DBusMessageIter iter;
        if (!m_state || !dbus_message_iter_init(message, &iter) ||
            dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
            return;
        }
        const char* interface = nullptr;
        dbus_message_iter_get_basic(&iter, &interface);
        // Other interfaces can announce their properties with this same signal, so the name has to
        // match before the entries are read.
        if (std::strcmp(interface, CONTROL_BUS_INTERFACE) != 0 || !dbus_message_iter_next(&iter)) {
            return;
        }
        DBusMessageIter entries;
        dbus_message_iter_recurse(&iter, &entries);
        for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
            DBusMessageIter entry;
            dbus_message_iter_recurse(&entries, &entry);
            const char* name = "";
            dbus_message_iter_get_basic(&entry, &name);
            dbus_message_iter_next(&entry);
            applyProperty(*m_state, name, &entry);
        }
        // Printing waits for the end of the loop, so a signal with three changed properties gives
        // one line, not three half-updated ones.
        printState();
    }

private:
    void printState() { print(m_json ? stateJson(*m_state) : stateLine(*m_state)); }

    void print(const std::string& line) {
        std::fputs(line.c_str(), m_out);
        std::fputc('\n', m_out);
        // Into a pipe, stdio would hold lines back until its buffer filled, and the reader would
        // see changes late.
        std::fflush(m_out);
    }

    LookoutClient& m_client;
    bool m_json;
    std::FILE* m_out;
    std::optional<LookoutState> m_state;
};

// NameOwnerChanged of Lookout's name: (name, old owner, new owner); true when it now has an owner.
bool ownerAppeared(DBusMessage* message) {
    const char* name = "";
    const char* oldOwner = "";
    const char* newOwner = "";
    dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING,
                          &newOwner, DBUS_TYPE_INVALID);
    // When the name passes straight from one owner to another, the new owner is not empty, so this
    // counts as a start and the state is read again.
    return *newOwner != '\0';
}

} // namespace

int watchState(LookoutClient& client, bool json, std::FILE* out) {
    DBusConnection* connection = client.connection();
    const std::string announcements = std::string("type='signal',sender='") + CONTROL_BUS_NAME +
                                      "',path='/',interface='org.freedesktop.DBus.Properties',"
                                      "member='PropertiesChanged'";
    const std::string owner = std::string("type='signal',sender='org.freedesktop.DBus',"
                                          "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                              CONTROL_BUS_NAME + "'";
    dbus_bus_add_match(connection, announcements.c_str(), nullptr);
    dbus_bus_add_match(connection, owner.c_str(), nullptr);
    dbus_connection_flush(connection);

    StateWatch watch(client, json, out);
    watch.lookoutStarted();
    // The -1 waits without a timeout, and the call returns false once the connection is closed.
    // One read can bring several messages, so the inner loop empties the queue before waiting
    // again.
    while (dbus_connection_read_write(connection, -1)) {
        while (DBusMessage* raw = dbus_connection_pop_message(connection)) {
            const Message message(raw);
            if (dbus_message_is_signal(raw, "org.freedesktop.DBus.Properties", "PropertiesChanged")) {
                watch.propertiesChanged(raw);
            } else if (dbus_message_is_signal(raw, "org.freedesktop.DBus", "NameOwnerChanged")) {
                if (ownerAppeared(raw)) {
                    watch.lookoutStarted();
                } else {
                    watch.lookoutEnded();
                }
            }
        }
    }
    return EXIT_BUS_GONE;
}

} // namespace vexa::tools
