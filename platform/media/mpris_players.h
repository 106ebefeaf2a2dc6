#pragma once

// The players of the desktop's session bus that speak MPRIS (bus names "org.mpris.MediaPlayer2.<name>").
// Which players there are and whether each plays is kept from the bus's own announcements (the bus's
// NameOwnerChanged, the players' PropertiesChanged of PlaybackStatus), so a key press sends one call and
// asks nothing. Calls are sent without waiting for their answer; one that is not answered within the
// time-out is given up and never sent again, since the player may have acted on it all the same.
//
// The current player, the one a call without a name goes to: the one playing, else the one whose
// playback state changed most recently, else the first that appeared.

#include "platform/media/media.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexa::platform {

inline constexpr int MPRIS_CALL_TIMEOUT_MS = 500;

class MprisPlayers : public QObject, public DesktopPlayers {
    Q_OBJECT

public:
    // Watches `bus` from now on; a bus that is not connected has no players.
    explicit MprisPlayers(const QDBusConnection& bus, int callTimeoutMs = MPRIS_CALL_TIMEOUT_MS);

    bool command(MediaAction action, std::string_view name) override;
    bool raise(std::string_view name) override;
    std::optional<std::string> desktopEntry(std::string_view name) const override;
    std::vector<DesktopPlayer> running() const override;

    // The bus name a call for `name` goes to (empty `name`: the current player); empty when none.
    QString playerFor(std::string_view name) const;

    // Keeps the desktop entries of players beyond this program's run: `keep` is told the entry each time a
    // running player gives one, and `recall` is asked for that of a player that gave none in this run.
    struct DesktopEntryMemory {
        std::function<void(const std::string& name, const std::string& entry)> keep;
        std::function<std::optional<std::string>(const std::string& name)> recall;
    };
    void setDesktopEntryMemory(DesktopEntryMemory memory) { m_entryMemory = std::move(memory); }

private slots:
    void onNameOwnerChanged(const QString& busName, const QString& oldOwner, const QString& newOwner);
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                             const QDBusMessage& message);

private:
    struct Player {
        QString busName;
        QString owner; // the unique name that sends its signals; empty until known
        std::uint64_t appeared = 0;
        std::uint64_t changed = 0; // 0: its playback state has not changed while watched
        bool playing = false;
        QString identity;
    };

    void listPlayers();
    void addPlayer(const QString& busName, const QString& owner);
    void askProperties(const QString& busName, const QString& interface);
    void takeProperties(const QString& busName, const QVariantMap& properties, bool announced);
    Player* find(const QString& busName);
    const Player* pick(std::string_view name) const;
    bool call(std::string_view name, const QString& interface, const QString& method);
    void send(const QDBusMessage& message, std::function<void(const QDBusMessage&)> answered);

    QDBusConnection m_bus;
    int m_timeoutMs;
    std::vector<Player> m_players;                       // in the order they appeared
    std::map<std::string, std::string> m_desktopEntries; // by player name, kept after the player ends
    std::uint64_t m_sequence = 0;
    DesktopEntryMemory m_entryMemory;
};

// A player's name without its instance suffix: "vlc" for "org.mpris.MediaPlayer2.vlc.instance42".
std::string playerNameOf(const QString& busName);

} // namespace vexa::platform
