#include "tools/vexa/lookout_client.h"

#include "common/messages/control_bus.h"

#include <cstring>

namespace vexa::tools {

namespace {

constexpr char PROPERTIES_INTERFACE[] = "org.freedesktop.DBus.Properties";
constexpr char NOT_RUNNING[] = "Lookout is not running";

bool lookoutAbsent(const char* error) {
    return std::strcmp(error, DBUS_ERROR_SERVICE_UNKNOWN) == 0 ||
           std::strcmp(error, DBUS_ERROR_NAME_HAS_NO_OWNER) == 0 || std::strcmp(error, DBUS_ERROR_DISCONNECTED) == 0 ||
           std::strcmp(error, DBUS_ERROR_NO_REPLY) == 0;
}

std::string stringAt(DBusMessageIter* iter) {
    const char* text = "";
    if (dbus_message_iter_get_arg_type(iter) == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(iter, &text);
    }
    return text;
}

int intAt(DBusMessageIter* iter) {
    dbus_int32_t value = 0;
    if (dbus_message_iter_get_arg_type(iter) == DBUS_TYPE_INT32) {
        dbus_message_iter_get_basic(iter, &value);
    }
    return value;
}

bool boolAt(DBusMessageIter* iter) {
    dbus_bool_t value = FALSE;
    if (dbus_message_iter_get_arg_type(iter) == DBUS_TYPE_BOOLEAN) {
        dbus_message_iter_get_basic(iter, &value);
    }
    return value != FALSE;
}

// Hands each element of type `type` in the array that is the reply's first argument to `element`, opened.
void forEachElement(DBusMessage* reply, int type, const std::function<void(DBusMessageIter*)>& element) {
    DBusMessageIter iter;
    DBusMessageIter entries;
    dbus_message_iter_init(reply, &iter);
    dbus_message_iter_recurse(&iter, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == type; dbus_message_iter_next(&entries)) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&entries, &inner);
        element(&inner);
    }
}

} // namespace

void applyProperty(LookoutState& state, const std::string& name, DBusMessageIter* value) {
    DBusMessageIter inner;
    dbus_message_iter_recurse(value, &inner);
    if (name == "ActiveProfile") {
        state.activeProfile = intAt(&inner);
    } else if (name == "ActiveLayer") {
        state.activeLayer = intAt(&inner);
    } else if (name == "ProfileName") {
        state.profileName = stringAt(&inner);
    } else if (name == "FunctionsEnabled") {
        state.functionsEnabled = boolAt(&inner);
    } else if (name == "DriverConnected") {
        state.driverConnected = boolAt(&inner);
    } else if (name == "Keyboard") {
        state.keyboard = stringAt(&inner);
    } else if (name == "InjectionMethod") {
        state.injectionMethod = stringAt(&inner);
    } else if (name == "ForegroundProgram") {
        state.foregroundProgram = stringAt(&inner);
    }
}

LookoutClient::LookoutClient() {
    DBusError error;
    dbus_error_init(&error);
    m_connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (m_connection != nullptr) {
        dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
    }
}

LookoutClient::~LookoutClient() {
    if (m_connection != nullptr) {
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
    }
}

CallResult LookoutClient::call(const char* method, const std::function<void(DBusMessage*)>& append, Message* reply) {
    return request(CONTROL_BUS_INTERFACE, method, append, reply);
}

CallResult LookoutClient::request(const char* interface, const char* method,
                                  const std::function<void(DBusMessage*)>& append, Message* reply) {
    if (!connected()) {
        return {Outcome::NotRunning, std::string(NOT_RUNNING) + " (no session bus)"};
    }
    Message call(dbus_message_new_method_call(CONTROL_BUS_NAME, CONTROL_BUS_PATH, interface, method));
    if (append) {
        append(call.get());
    }
    DBusError error;
    dbus_error_init(&error);
    // Lookout answers once the call has had its turn, which can be after a long macro.
    Message answer(dbus_connection_send_with_reply_and_block(m_connection, call.get(), DBUS_TIMEOUT_INFINITE, &error));
    CallResult result;
    if (!answer) {
        result = lookoutAbsent(error.name) ? CallResult{Outcome::NotRunning, NOT_RUNNING}
                                           : CallResult{Outcome::Refused, error.message};
    } else if (reply != nullptr) {
        *reply = std::move(answer);
    }
    dbus_error_free(&error);
    return result;
}

CallResult LookoutClient::state(LookoutState& state) {
    Message reply;
    const CallResult result = request(
        PROPERTIES_INTERFACE, "GetAll",
        [](DBusMessage* message) {
            const char* interface = CONTROL_BUS_INTERFACE;
            dbus_message_append_args(message, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
        },
        &reply);
    if (result.outcome != Outcome::Done) {
        return result;
    }
    forEachElement(reply.get(), DBUS_TYPE_DICT_ENTRY, [&state](DBusMessageIter* entry) {
        const std::string name = stringAt(entry);
        dbus_message_iter_next(entry);
        applyProperty(state, name, entry);
    });
    return result;
}

CallResult LookoutClient::profiles(std::vector<ProfileListing>& profiles) {
    Message reply;
    const CallResult result = call("ListProfiles", {}, &reply);
    if (result.outcome != Outcome::Done) {
        return result;
    }
    forEachElement(reply.get(), DBUS_TYPE_STRUCT, [&profiles](DBusMessageIter* field) {
        ProfileListing profile;
        profile.index = intAt(field);
        dbus_message_iter_next(field);
        profile.name = stringAt(field);
        dbus_message_iter_next(field);
        profile.program = stringAt(field);
        dbus_message_iter_next(field);
        profile.autoSwitch = boolAt(field);
        profiles.push_back(profile);
    });
    return result;
}

} // namespace vexa::tools
