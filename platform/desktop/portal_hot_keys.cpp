#include "platform/desktop/portal_hot_keys.h"

#include "platform/desktop/portal_shortcut.h"
#include "platform/desktop/portal_trigger.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace vexa::platform {

namespace {

const QString SHORTCUTS_INTERFACE = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

QString shortcutId(int id) {
    return QStringLiteral("hot-key-%1").arg(id);
}

QDBusMessage portalCall(const QString& method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(PORTAL_SERVICE), QString::fromLatin1(PORTAL_PATH),
                                          SHORTCUTS_INTERFACE, method);
}

// The portal names the session as a string; some implementations send an object path.
QString sessionOf(const QVariantMap& results) {
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    return handle.canConvert<QDBusObjectPath>() && !handle.value<QDBusObjectPath>().path().isEmpty()
               ? handle.value<QDBusObjectPath>().path()
               : handle.toString();
}

std::optional<PortalShortcut> shortcutIn(const QVariantMap& results, const QString& id) {
    const PortalShortcuts shortcuts =
        qdbus_cast<PortalShortcuts>(results.value(QStringLiteral("shortcuts")).value<QDBusArgument>());
    const auto found = std::find_if(shortcuts.begin(), shortcuts.end(),
                                    [&](const PortalShortcut& shortcut) { return shortcut.id == id; });
    return found != shortcuts.end() ? std::optional(*found) : std::nullopt;
}

std::string refusalOf(const PortalAnswer& answer, const char* failing) {
    switch (answer.outcome) {
    case PortalAnswer::Outcome::Cancelled:
        return "the user declined it";
    case PortalAnswer::Outcome::Ended:
        return std::string("the desktop portal ended the request ") + failing;
    case PortalAnswer::Outcome::Failed:
        return std::string("the desktop portal refused ") + failing + ": " + answer.error.toStdString();
    case PortalAnswer::Outcome::Done:
        break;
    }
    return {};
}

} // namespace

PortalHotKeys::PortalHotKeys(const QDBusConnection& connection, QString portalOwner)
    : m_connection(connection), m_portalOwner(std::move(portalOwner)) {
    registerPortalShortcutTypes();
    m_connection.connect(QString::fromLatin1(PORTAL_SERVICE), QString::fromLatin1(PORTAL_PATH), SHORTCUTS_INTERFACE,
                         QStringLiteral("Activated"), this, SLOT(activated(QDBusMessage)));
}

PortalHotKeys::~PortalHotKeys() {
    for (const Binding& binding : m_bindings) {
        closeSession(binding.session);
    }
}

bool PortalHotKeys::RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) {
    const HotKeyEvent registration{receiver, id, modifiers, virtualKey};
    if (Binding* kept = find(receiver, id); kept != nullptr && !kept->claimed) {
        if (kept->registration == registration) {
            kept->claimed = true;
            m_table.add(registration);
            if (kept->answer) {
                m_answers.post(*kept->answer);
            } else {
                ++kept->waiting;
            }
            return true;
        }
        refuse(kept->serial, "withdrawn before the desktop answered");
    }
    const std::optional<std::string> trigger = portalTrigger(modifiers, virtualKey);
    if (!trigger) {
        return refuseAtOnce(registration, "the desktop portal has no name for this key");
    }
    if (!m_table.add(registration)) {
        return refuseAtOnce(registration, "it is registered already");
    }
    const QString token = portalToken();
    Binding& binding = m_bindings.emplace_back();
    binding.serial = ++m_lastSerial;
    binding.registration = registration;
    binding.trigger = QString::fromStdString(*trigger);
    binding.session = portalObjectPath(m_connection, QStringLiteral("session"), token);
    binding.waiting = 1;
    createSession(binding, token);
    return true;
}

bool PortalHotKeys::UnregisterHotKey(HotKeyReceiver receiver, int id) {
    Binding* binding = find(receiver, id);
    if (binding == nullptr || !binding->claimed || !m_table.remove(receiver, id)) {
        return false;
    }
    binding->claimed = false;
    QTimer::singleShot(0, this, &PortalHotKeys::closeUnclaimed);
    return true;
}

void PortalHotKeys::activated(const QDBusMessage& message) {
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QString session = message.arguments().value(0).value<QDBusObjectPath>().path();
    const QString shortcut = message.arguments().value(1).toString();
    if (message.service() != m_portalOwner || message.signature() != QLatin1String("osta{sv}")) {
        return;
    }
    const auto binding = std::find_if(m_bindings.begin(), m_bindings.end(), [&](const Binding& held) {
        return held.claimed && held.answer && held.answer->registered && held.session == session &&
               shortcutId(held.registration.id) == shortcut;
    });
    if (binding != m_bindings.end() && m_handler) {
        const HotKeyEvent event = binding->registration;
        m_handler(event);
    }
}

PortalHotKeys::Binding* PortalHotKeys::find(HotKeyReceiver receiver, int id) {
    const auto found = std::find_if(m_bindings.begin(), m_bindings.end(), [&](const Binding& binding) {
        return binding.registration.receiver == receiver && binding.registration.id == id;
    });
    return found != m_bindings.end() ? &*found : nullptr;
}

PortalHotKeys::Binding* PortalHotKeys::bySerial(std::uint64_t serial) {
    const auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                                    [&](const Binding& binding) { return binding.serial == serial; });
    return found != m_bindings.end() ? &*found : nullptr;
}

bool PortalHotKeys::refuseAtOnce(const HotKeyEvent& registration, const std::string& reason) {
    m_answers.post({registration.receiver, registration.id, false, reason});
    return false;
}

void PortalHotKeys::createSession(Binding& binding, const QString& token) {
    const std::uint64_t serial = binding.serial;
    PortalRequest::send(
        m_connection, portalCall(QStringLiteral("CreateSession")), {{QStringLiteral("session_handle_token"), token}},
        [this, serial](const PortalAnswer& answer) { sessionCreated(serial, answer); }, this);
}

void PortalHotKeys::sessionCreated(std::uint64_t serial, const PortalAnswer& answer) {
    const QString session = sessionOf(answer.results);
    Binding* binding = bySerial(serial);
    if (binding == nullptr) {
        // Withdrawn while the portal made it: the Close sent then may have come before the session was there.
        if (!session.isEmpty()) {
            closeSession(session);
        }
        return;
    }
    if (answer.outcome != PortalAnswer::Outcome::Done) {
        refuse(serial, refusalOf(answer, "the session"));
        return;
    }
    if (!session.isEmpty()) {
        binding->session = session;
    }
    bind(*binding);
}

void PortalHotKeys::bind(const Binding& binding) {
    QDBusMessage call = portalCall(QStringLiteral("BindShortcuts"));
    const QVariantMap properties{
        {QStringLiteral("description"), QCoreApplication::applicationName() + QStringLiteral(" hot key")},
        {QStringLiteral("preferred_trigger"), binding.trigger}};
    const PortalShortcuts shortcuts{{shortcutId(binding.registration.id), properties}};
    call << QVariant::fromValue(QDBusObjectPath(binding.session)) << QVariant::fromValue(shortcuts) << QString();
    const std::uint64_t serial = binding.serial;
    PortalRequest::send(
        m_connection, call, {}, [this, serial](const PortalAnswer& answer) { bound(serial, answer); }, this);
}

void PortalHotKeys::bound(std::uint64_t serial, const PortalAnswer& answer) {
    Binding* binding = bySerial(serial);
    if (binding == nullptr) {
        return;
    }
    if (answer.outcome != PortalAnswer::Outcome::Done) {
        refuse(serial, refusalOf(answer, "the shortcut"));
        return;
    }
    const std::optional<PortalShortcut> shortcut = shortcutIn(answer.results, shortcutId(binding->registration.id));
    if (!shortcut) {
        refuse(serial, "the desktop bound no keys to it");
        return;
    }
    const QString trigger = shortcut->properties.value(QStringLiteral("trigger_description")).toString();
    settle(*binding, true, {}, trigger.toStdString());
}

void PortalHotKeys::settle(Binding& binding, bool registered, std::string reason, std::string trigger) {
    binding.answer = HotKeyAnswer{binding.registration.receiver, binding.registration.id, registered, std::move(reason),
                                  std::move(trigger)};
    for (; binding.waiting > 0; --binding.waiting) {
        m_answers.post(*binding.answer);
    }
}

void PortalHotKeys::refuse(std::uint64_t serial, const std::string& reason) {
    Binding* binding = bySerial(serial);
    settle(*binding, false, reason, {});
    if (binding->claimed) {
        m_table.remove(binding->registration.receiver, binding->registration.id);
    }
    closeSession(binding->session);
    m_bindings.erase(m_bindings.begin() + (binding - m_bindings.data()));
}

void PortalHotKeys::closeSession(const QString& session) {
    m_connection.send(QDBusMessage::createMethodCall(QString::fromLatin1(PORTAL_SERVICE), session,
                                                     QStringLiteral("org.freedesktop.portal.Session"),
                                                     QStringLiteral("Close")));
}

void PortalHotKeys::closeUnclaimed() {
    std::vector<std::uint64_t> unclaimed;
    for (const Binding& binding : m_bindings) {
        if (!binding.claimed) {
            unclaimed.push_back(binding.serial);
        }
    }
    for (const std::uint64_t serial : unclaimed) {
        refuse(serial, "withdrawn before the desktop answered");
    }
}

} // namespace vexa::platform
