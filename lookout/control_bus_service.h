#pragma once

// Lookout's control interface on the session bus (example.vexa_keyboard.Lookout1 on object "/"): its
// properties read Lookout's state, its methods are the commands of LookoutControl. A method call is
// checked (the caller's user, the arguments' ranges) when it arrives, then queued on Lookout's loop and
// answered once it has been carried out there, in its turn, so a call never overtakes an event that
// came before it, such as a key whose macro is still playing. Only Quit also cuts a playing macro short
// at once, as the tray's exit does.

#include "lookout/control.h"
#include "lookout/stop_request.h"
#include "platform/loop/loop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace vexa {

// One entry of ListProfiles, (issb) on the bus.
struct BusProfile {
    int index = 0;
    QString name;
    QString program;
    bool autoSwitch = false;
};
using BusProfileList = QList<BusProfile>;

QDBusArgument& operator<<(QDBusArgument& argument, const BusProfile& profile);
const QDBusArgument& operator>>(const QDBusArgument& argument, BusProfile& profile);

class ControlBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(int ActiveProfile READ ActiveProfile)
    Q_PROPERTY(int ActiveLayer READ ActiveLayer)
    Q_PROPERTY(QString ProfileName READ ProfileName)
    Q_PROPERTY(bool FunctionsEnabled READ FunctionsEnabled)
    Q_PROPERTY(bool DriverConnected READ DriverConnected)
    Q_PROPERTY(QString Keyboard READ Keyboard)
    Q_PROPERTY(QString InjectionMethod READ InjectionMethod)
    Q_PROPERTY(QString ForegroundProgram READ ForegroundProgram)

public:
    // `control` names Lookout's main window while it exists; calls that come when it does not are refused.
    // `stop` is told of a Quit as it arrives, as of the tray's exit, so that no macro keeps it waiting.
    ControlBusService(platform::Loop& loop, std::function<LookoutControl*()> control, StopRequest& stop);
    ~ControlBusService() override;
    ControlBusService(const ControlBusService&) = delete;
    ControlBusService& operator=(const ControlBusService&) = delete;

    // Exports the object and takes the well-known name on `bus`; the reason when either fails.
    std::optional<std::string> start(QDBusConnection bus);

    // Announces the properties that changed since the last announcement.
    void publishChanges();

    int ActiveProfile() const;
    int ActiveLayer() const;
    QString ProfileName() const;
    bool FunctionsEnabled() const;
    bool DriverConnected() const;
    QString Keyboard() const;
    QString InjectionMethod() const;
    QString ForegroundProgram() const;

public slots:
    void SwitchProfile(int profile, int layer, bool showNotice);
    void SetFunctionsEnabled(bool enabled);
    void Reload();
    void OpenWorkbench();
    void Quit();
    vexa::BusProfileList ListProfiles();

private:
    LookoutState state() const;
    // False (and the caller answered with an error) when the caller is another user.
    bool callerIsOurUser();
    // Refuses the call with OutOfRange unless `value` is within `low`..`high`.
    bool inRange(const char* what, int value, int low, int high);
    // Queues `work` on Lookout's loop and answers the call with its result once it has run.
    void inTurn(std::function<QVariantList(LookoutControl&)> work);

    platform::Loop& m_loop;
    std::function<LookoutControl*()> m_control;
    StopRequest& m_stop;
    std::optional<QDBusConnection> m_bus;
    LookoutState m_published;
};

} // namespace vexa

Q_DECLARE_METATYPE(vexa::BusProfile)
