#include "lookout/control_bus_service.h"

#include "common/messages/control_bus.h"
#include "common/settings/settings_block.h"
#include "lookout1adaptor.h"
#include "platform/runtime/this_user.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantMap>

namespace vexa {

namespace {

const QString PROPERTIES_INTERFACE = QStringLiteral("org.freedesktop.DBus.Properties");

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// The properties of `now` that differ from `before`, by their names on the bus.
QVariantMap changedProperties(const LookoutState& before, const LookoutState& now) {
    QVariantMap changed;
    const auto note = [&changed](const char* name, bool differs, const QVariant& value) {
        if (differs) {
            changed.insert(QString::fromLatin1(name), value);
        }
    };
    note("ActiveProfile", before.activeProfile != now.activeProfile, now.activeProfile);
    note("ActiveLayer", before.activeLayer != now.activeLayer, now.activeLayer);
    note("ProfileName", before.profileName != now.profileName, text(now.profileName));
    note("FunctionsEnabled", before.functionsEnabled != now.functionsEnabled, now.functionsEnabled);
    note("DriverConnected", before.driverConnected != now.driverConnected, now.driverConnected);
    note("Keyboard", before.keyboard != now.keyboard, text(now.keyboard));
    note("InjectionMethod", before.injectionMethod != now.injectionMethod, text(now.injectionMethod));
    note("ForegroundProgram", before.foregroundProgram != now.foregroundProgram, text(now.foregroundProgram));
    return changed;
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const BusProfile& profile) {
    argument.beginStructure();
    argument << profile.index << profile.name << profile.program << profile.autoSwitch;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusProfile& profile) {
    argument.beginStructure();
    argument >> profile.index >> profile.name >> profile.program >> profile.autoSwitch;
    argument.endStructure();
    return argument;
}

ControlBusService::ControlBusService(platform::Loop& loop, std::function<LookoutControl*()> control, StopRequest& stop)
    : m_loop(loop), m_control(std::move(control)), m_stop(stop) {
    qDBusRegisterMetaType<BusProfile>();
    qDBusRegisterMetaType<BusProfileList>();
    new Lookout1Adaptor(this);
}

ControlBusService::~ControlBusService() {
    if (m_bus) {
        m_bus->unregisterObject(QString::fromLatin1(CONTROL_BUS_PATH));
        m_bus->unregisterService(QString::fromLatin1(CONTROL_BUS_NAME));
    }
}

std::optional<std::string> ControlBusService::start(QDBusConnection bus) {
    if (!bus.isConnected()) {
        return "no session bus: " + bus.lastError().message().toStdString();
    }
    m_published = state();
    if (!bus.registerObject(QString::fromLatin1(CONTROL_BUS_PATH), this)) {
        return std::string("the object / is taken on the session bus");
    }
    if (!bus.registerService(QString::fromLatin1(CONTROL_BUS_NAME))) {
        bus.unregisterObject(QString::fromLatin1(CONTROL_BUS_PATH));
        return std::string(CONTROL_BUS_NAME) + " is owned by another program";
    }
    m_bus = bus;
    return std::nullopt;
}

void ControlBusService::publishChanges() {
    const LookoutState now = state();
    const QVariantMap changed = changedProperties(m_published, now);
    m_published = now;
    if (changed.isEmpty() || !m_bus) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(CONTROL_BUS_PATH), PROPERTIES_INTERFACE,
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(CONTROL_BUS_INTERFACE) << changed << QStringList{};
    m_bus->send(signal);
}

LookoutState ControlBusService::state() const {
    const LookoutControl* control = m_control();
    return control != nullptr ? control->State() : LookoutState{};
}

int ControlBusService::ActiveProfile() const {
    return state().activeProfile;
}
int ControlBusService::ActiveLayer() const {
    return state().activeLayer;
}
QString ControlBusService::ProfileName() const {
    return text(state().profileName);
}
bool ControlBusService::FunctionsEnabled() const {
    return state().functionsEnabled;
}
bool ControlBusService::DriverConnected() const {
    return state().driverConnected;
}
QString ControlBusService::Keyboard() const {
    return text(state().keyboard);
}
QString ControlBusService::InjectionMethod() const {
    return text(state().injectionMethod);
}
QString ControlBusService::ForegroundProgram() const {
    return text(state().foregroundProgram);
}

void ControlBusService::SwitchProfile(int profile, int layer, bool showNotice) {
    if (!callerIsOurUser() || !inRange("profile", profile, 0, PROFILE_COUNT - 1) ||
        !inRange("layer", layer, -1, LAYER_COUNT - 1)) {
        return;
    }
    inTurn([profile, layer, showNotice](LookoutControl& control) {
        control.SwitchProfile(profile, layer, showNotice);
        return QVariantList{};
    });
}

void ControlBusService::SetFunctionsEnabled(bool enabled) {
    if (callerIsOurUser()) {
        inTurn([enabled](LookoutControl& control) {
            control.SetFunctionsEnabled(enabled);
            return QVariantList{};
        });
    }
}

void ControlBusService::Reload() {
    if (callerIsOurUser()) {
        inTurn([](LookoutControl& control) {
            control.Reload();
            return QVariantList{};
        });
    }
}

void ControlBusService::OpenWorkbench() {
    if (callerIsOurUser()) {
        inTurn([](LookoutControl& control) {
            control.OpenWorkbench();
            return QVariantList{};
        });
    }
}

void ControlBusService::Quit() {
    if (!callerIsOurUser()) {
        return;
    }
    m_stop.Request();
    // Answered before Lookout goes, since the answer would otherwise go down with it.
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    m_loop.post([this, call, bus]() mutable {
        bus.send(call.createReply());
        if (LookoutControl* control = m_control()) {
            control->Quit();
        }
    });
}

BusProfileList ControlBusService::ListProfiles() {
    if (callerIsOurUser()) {
        inTurn([](LookoutControl& control) {
            BusProfileList profiles;
            for (const ProfileListing& listing : control.Profiles()) {
                profiles.append({listing.index, text(listing.name), text(listing.program), listing.autoSwitch});
            }
            return QVariantList{QVariant::fromValue(profiles)};
        });
    }
    return {};
}

bool ControlBusService::callerIsOurUser() {
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && platform::isThisUser(uid.value())) {
        return true;
    }
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Lookout serves only the user it runs for"));
    return false;
}

bool ControlBusService::inRange(const char* what, int value, int low, int high) {
    if (value >= low && value <= high) {
        return true;
    }
    sendErrorReply(
        QString::fromLatin1(CONTROL_BUS_OUT_OF_RANGE),
        QStringLiteral("%1 must be %2..%3, not %4").arg(QString::fromLatin1(what)).arg(low).arg(high).arg(value));
    return false;
}

void ControlBusService::inTurn(std::function<QVariantList(LookoutControl&)> work) {
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    m_loop.post([this, call, bus, work = std::move(work)]() mutable {
        LookoutControl* control = m_control();
        if (control == nullptr) {
            bus.send(call.createErrorReply(QDBusError::Failed, QStringLiteral("Lookout is shutting down")));
            return;
        }
        const QVariantList results = work(*control);
        publishChanges();
        bus.send(call.createReply(results));
    });
}

} // namespace vexa
