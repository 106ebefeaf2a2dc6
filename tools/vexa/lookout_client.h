#pragma once

// The vexa command's side of Lookout's control interface on the session bus, on the bus's own C library
// (a command started for every click of a status bar pays no toolkit start), with the outcome sorted the
// way the command's exit codes are.

#include "lookout/control.h"

#include <dbus/dbus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa::tools {

enum class Outcome {
    Done = 0,
    Refused = 1,    // Lookout (or the command itself) turned the request down; `reason` says why
    NotRunning = 2, // no Lookout answers on the session bus
};

struct CallResult {
    Outcome outcome = Outcome::Done;
    std::string reason;
};

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Sets the field of `state` that the property `name` stands for from the variant at `value`; other
// names are passed over.
void applyProperty(LookoutState& state, const std::string& name, DBusMessageIter* value);

class LookoutClient {
public:
    // Connects to the session bus; see connected().
    LookoutClient();
    ~LookoutClient();
    LookoutClient(const LookoutClient&) = delete;
    LookoutClient& operator=(const LookoutClient&) = delete;

    bool connected() const { return m_connection != nullptr; }
    DBusConnection* connection() { return m_connection; }

    // Calls `method` of the interface with the arguments `append` adds; the reply in `reply` when asked.
    CallResult call(const char* method, const std::function<void(DBusMessage*)>& append = {}, Message* reply = nullptr);
    CallResult state(LookoutState& state);
    CallResult profiles(std::vector<ProfileListing>& profiles);

private:
    CallResult request(const char* interface, const char* method, const std::function<void(DBusMessage*)>& append,
                       Message* reply);

    DBusConnection* m_connection = nullptr;
};

} // namespace vexa::tools
