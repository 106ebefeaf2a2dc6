#pragma once

// Hot keys through the desktop portal's GlobalShortcuts interface, the way Wayland desktops let a program
// have a key combination for the whole session. Each claim gets a portal session of its own, bound with one
// shortcut whose preferred trigger is the claimed combination; the desktop, often after asking the user,
// answers with the trigger it bound or a refusal, and presses arrive as the portal's Activated signal.

#include "platform/desktop/hot_key_answers.h"
#include "platform/desktop/hot_key_table.h"
#include "platform/desktop/hot_keys.h"
#include "platform/desktop/portal_offer.h"
#include "platform/desktop/portal_request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexa::platform {

class PortalHotKeys final : public QObject, public HotKeys {
    Q_OBJECT

public:
    // `portalOwner` is the unique name that owns the portal's service on `connection`; presses are taken
    // from that connection alone.
    PortalHotKeys(const QDBusConnection& connection, QString portalOwner);
    ~PortalHotKeys() override;
    PortalHotKeys(const PortalHotKeys&) = delete;
    PortalHotKeys& operator=(const PortalHotKeys&) = delete;

    bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) override;
    bool UnregisterHotKey(HotKeyReceiver receiver, int id) override;
    void setHotKeyHandler(HotKeyHandler handler) override { m_handler = std::move(handler); }
    void setHotKeyAnswerHandler(HotKeyAnswerHandler handler) override { m_answers.setHandler(std::move(handler)); }

private slots:
    void activated(const QDBusMessage& message);

private:
    struct Binding {
        std::uint64_t serial = 0;
        HotKeyEvent registration;
        QString trigger;
        // Known before the portal has made the session, so that it can be closed at any time.
        QString session;
        // Claims not answered yet; a claim renewed while the desktop still decides waits for the same answer.
        int waiting = 0;
        std::optional<HotKeyAnswer> answer;
        // False once unregistered: the session is closed at the next turn of the event loop unless the
        // same combination is claimed again before, as a settings reload does.
        bool claimed = true;
    };

    Binding* find(HotKeyReceiver receiver, int id);
    Binding* bySerial(std::uint64_t serial);
    bool refuseAtOnce(const HotKeyEvent& registration, const std::string& reason);
    void createSession(Binding& binding, const QString& token);
    void sessionCreated(std::uint64_t serial, const PortalAnswer& answer);
    void bind(const Binding& binding);
    void bound(std::uint64_t serial, const PortalAnswer& answer);
    void settle(Binding& binding, bool registered, std::string reason, std::string trigger);
    void refuse(std::uint64_t serial, const std::string& reason);
    void closeSession(const QString& session);
    void closeUnclaimed();

    QDBusConnection m_connection;
    QString m_portalOwner;
    HotKeyTable m_table;
    std::vector<Binding> m_bindings;
    std::uint64_t m_lastSerial = 0;
    HotKeyHandler m_handler;
    HotKeyAnswers m_answers;
};

// The portal's GlobalShortcuts on `connection` (portal_offer.h).
PortalHotKeysOffer offerPortalHotKeys(const QDBusConnection& connection);

} // namespace vexa::platform
