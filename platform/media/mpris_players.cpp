/*
 * Answers commands from a list of players that signals and asynchronous replies keep current.
 * Players enter through the name listing or an ownership signal, both ending in addPlayer();
 * property replies and change signals meet in takeProperties(). Commands choose with pick() and
 * leave through call() and send(). The list may change before a reply comes, so callbacks carry a
 * bus name and look the player up again instead of holding a pointer.
 */
#include "platform/media/mpris_players.h"

#include "platform/log/debug_log.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRegularExpression>

namespace vexa::platform {

namespace {

const QString PREFIX = QStringLiteral("org.mpris.MediaPlayer2.");
const QString OBJECT_PATH = QStringLiteral("/org/mpris/MediaPlayer2");
const QString ROOT_INTERFACE = QStringLiteral("org.mpris.MediaPlayer2");
const QString PLAYER_INTERFACE = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PROPERTIES_INTERFACE = QStringLiteral("org.freedesktop.DBus.Properties");
const QString BUS_SERVICE = QStringLiteral("org.freedesktop.DBus");
const QString BUS_PATH = QStringLiteral("/org/freedesktop/DBus");

const char* methodOf(MediaAction action) {
    switch (action) {
    case MediaAction::PlayPause:
        return "PlayPause";
    case MediaAction::Stop:
        return "Stop";
    case MediaAction::Previous:
        return "Previous";
    case MediaAction::Next:
        return "Next";
    }
    return "PlayPause";
}

// The bare prefix with nothing after its final dot names no player, hence the size check.
bool isPlayerBusName(const QString& busName) {
    return busName.startsWith(PREFIX) && busName.size() > PREFIX.size();
}

// An empty name matches every player. Otherwise "vlc" matches "vlc" and "vlc.instance42", but not
// "vlc2" or "vlc.instance", whose remainders "2" and ".instance" fail the pattern.
bool isNameOf(const QString& busName, std::string_view name) {
    if (name.empty()) {
        return true;
    }
    const QString wanted = PREFIX + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (busName == wanted) {
        return true;
    }
    static const QRegularExpression instance(QStringLiteral("^\\.instance[0-9]+$"));
    return busName.startsWith(wanted) && instance.match(busName.mid(wanted.size())).hasMatch();
}

} // namespace

// Cuts the prefix by length without checking for it, so the argument must already start with
// PREFIX.
std::string playerNameOf(const QString& busName) {
    static const QRegularExpression instance(QStringLiteral("\\.instance[0-9]+$"));
    QString name = busName.mid(PREFIX.size());
    name.remove(instance);
    return name.toStdString();
}

MprisPlayers::MprisPlayers(const QDBusConnection& bus, int callTimeoutMs) : m_bus(bus), m_timeoutMs(callTimeoutMs) {
    if (!m_bus.isConnected()) {
        return;
    }
    // Subscribed before the names are listed, or a player starting between the two steps would be
    // missed. One both announced and listed is sorted out by addPlayer().
    m_bus.connect(BUS_SERVICE, BUS_PATH, BUS_SERVICE, QStringLiteral("NameOwnerChanged"), this,
                  SLOT(onNameOwnerChanged(QString, QString, QString)));
    // Every player's signals: the sender tells which player spoke.
    m_bus.connect(QString(), OBJECT_PATH, PROPERTIES_INTERFACE, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    listPlayers();
}

void MprisPlayers::listPlayers() {
    const QDBusMessage list =
        QDBusMessage::createMethodCall(BUS_SERVICE, BUS_PATH, BUS_SERVICE, QStringLiteral("ListNames"));
    send(list, [this](const QDBusMessage& reply) {
        for (const QString& busName : reply.arguments().value(0).toStringList()) {
            if (isPlayerBusName(busName)) {
                addPlayer(busName, QString());
            }
        }
    });
}

void MprisPlayers::addPlayer(const QString& busName, const QString& owner) {
    // A name may come from both the listing and a signal: the entry keeps its place and state, and
    // an empty owner does not overwrite a known one.
    if (Player* known = find(busName)) {
        if (!owner.isEmpty()) {
            known->owner = owner;
        }
        return;
    }
    m_players.push_back({busName, owner, ++m_sequence, 0, false, QString()});
    // Signals carry the sender's unique name, not the player's bus name, so until this answer
    // arrives onPropertiesChanged() cannot match the player and passes over it.
    if (owner.isEmpty()) {
        QDBusMessage ask =
            QDBusMessage::createMethodCall(BUS_SERVICE, BUS_PATH, BUS_SERVICE, QStringLiteral("GetNameOwner"));
        ask << busName;
        send(ask, [this, busName](const QDBusMessage& reply) {
            if (Player* player = find(busName)) {
                player->owner = reply.arguments().value(0).toString();
            }
        });
    }
    askProperties(busName, ROOT_INTERFACE);
    askProperties(busName, PLAYER_INTERFACE);
}

void MprisPlayers::askProperties(const QString& busName, const QString& interface) {
    QDBusMessage ask =
        QDBusMessage::createMethodCall(busName, OBJECT_PATH, PROPERTIES_INTERFACE, QStringLiteral("GetAll"));
    ask << interface;
    // Without this, a question to a player that has just quit could make the bus start it again.
    ask.setAutoStartService(false);
    send(ask, [this, busName](const QDBusMessage& reply) {
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        // An answer only tells the present state, so it leaves `changed` alone; otherwise the
        // order in which answers come in would decide which player counts as most recent.
        takeProperties(busName, properties, false);
    });
}

// `announced`: the player said the state changed, rather than answering what it is.
void MprisPlayers::takeProperties(const QString& busName, const QVariantMap& properties, bool announced) {
    Player* player = find(busName);
    if (player == nullptr) {
        return;
    }
    if (properties.contains(QStringLiteral("Identity"))) {
        player->identity = properties.value(QStringLiteral("Identity")).toString();
    }
    if (properties.contains(QStringLiteral("DesktopEntry"))) {
        const QString entry = properties.value(QStringLiteral("DesktopEntry")).toString();
        if (!entry.isEmpty()) {
            // Instances share one entry: what "vlc.instance42" gives is stored under "vlc", and
            // the latest one given stands.
            const std::string name = playerNameOf(busName);
            const std::string given = entry.toStdString();
            m_desktopEntries[name] = given;
            if (m_entryMemory.keep) {
                m_entryMemory.keep(name, given);
            }
        }
    }
    if (properties.contains(QStringLiteral("PlaybackStatus"))) {
        const QString status = properties.value(QStringLiteral("PlaybackStatus")).toString();
        debugLogf("media player %s: %s", qPrintable(busName), qPrintable(status));
        player->playing = status == QLatin1String("Playing");
        if (announced) {
            player->changed = ++m_sequence;
        }
    }
}

// The old entry goes whether the player started, ended or changed owner; an empty new owner means
// the name has left the bus. A restarted player moves to the end of the list with `changed` back
// at 0, but its desktop entry is kept.
void MprisPlayers::onNameOwnerChanged(const QString& busName, const QString& /*oldOwner*/, const QString& newOwner) {
    if (!isPlayerBusName(busName)) {
        return;
    }
    // A new owner of a known name is a new run of that player.
    std::erase_if(m_players, [&busName](const Player& player) { return player.busName == busName; });
    if (!newOwner.isEmpty()) {
        addPlayer(busName, newOwner);
    }
}

void MprisPlayers::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList& /*invalidated*/, const QDBusMessage& message) {
    if (interface != PLAYER_INTERFACE && interface != ROOT_INTERFACE) {
        return;
    }
    for (const Player& player : m_players) {
        if (!player.owner.isEmpty() && player.owner == message.service()) {
            takeProperties(player.busName, changed, true);
            return;
        }
    }
}

MprisPlayers::Player* MprisPlayers::find(const QString& busName) {
    for (Player& player : m_players) {
        if (player.busName == busName) {
            return &player;
        }
    }
    return nullptr;
}

// Finds three candidates in one pass. With A paused and changed at 5, B playing at 0 and C playing
// at 3, C is picked: playing outranks A's later change, and 3 beats 0. With none playing, the
// highest `changed` wins; if all are 0, the first match does.
const MprisPlayers::Player* MprisPlayers::pick(std::string_view name) const {
    const Player* playing = nullptr;
    const Player* latest = nullptr;
    const Player* first = nullptr;
    for (const Player& player : m_players) {
        if (!isNameOf(player.busName, name)) {
            continue;
        }
        if (first == nullptr) {
            first = &player;
        }
        if (player.changed != 0 && (latest == nullptr || player.changed > latest->changed)) {
            latest = &player;
        }
        // A player found already playing has `changed` 0 and still qualifies; the strict
        // comparison leaves a tie with the one that appeared earlier.
        if (player.playing && (playing == nullptr || player.changed > playing->changed)) {
            playing = &player;
        }
    }
    if (playing != nullptr) {
        return playing;
    }
    return latest != nullptr ? latest : first;
}

QString MprisPlayers::playerFor(std::string_view name) const {
    const Player* player = pick(name);
    return player != nullptr ? player->busName : QString();
}

// True means a player was found and the call handed to send(), not that the player obeyed; a
// refusal shows up only in the debug log.
bool MprisPlayers::call(std::string_view name, const QString& interface, const QString& method) {
    const Player* player = pick(name);
    if (player == nullptr) {
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(player->busName, OBJECT_PATH, interface, method);
    message.setAutoStartService(false);
    send(message, nullptr);
    return true;
}

bool MprisPlayers::command(MediaAction action, std::string_view name) {
    return call(name, PLAYER_INTERFACE, QString::fromLatin1(methodOf(action)));
}

bool MprisPlayers::raise(std::string_view name) {
    return call(name, ROOT_INTERFACE, QStringLiteral("Raise"));
}

// An entry given during this run goes before the remembered one. Keys are names without an
// instance suffix.
std::optional<std::string> MprisPlayers::desktopEntry(std::string_view name) const {
    const std::string key(name);
    if (const auto found = m_desktopEntries.find(key); found != m_desktopEntries.end()) {
        return found->second;
    }
    return m_entryMemory.recall ? m_entryMemory.recall(key) : std::nullopt;
}

// Two instances of one program give two items of the same name.
std::vector<DesktopPlayer> MprisPlayers::running() const {
    std::vector<DesktopPlayer> players;
    for (const Player& player : m_players) {
        players.push_back({playerNameOf(player.busName), player.identity.toStdString()});
    }
    return players;
}

// An unanswered call is given up at the time-out and said in the debug log; it is not sent again.
void MprisPlayers::send(const QDBusMessage& message, std::function<void(const QDBusMessage&)> answered) {
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_timeoutMs), this);
    // With `this` as the connection's context and the watcher's parent, no callback runs once the
    // object is destroyed.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, answered = std::move(answered), member = message.member(), to = message.service()] {
                const QDBusMessage reply = watcher->reply();
                // A time-out also arrives as an error reply, so `answered` is skipped and the
                // fields it would have filled stay as they were.
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    debugLogf("MPRIS %s to %s: %s", qPrintable(member), qPrintable(to), qPrintable(reply.errorName()));
                } else if (answered) {
                    answered(reply);
                }
                // Deleted later, since the watcher is still emitting the signal that runs this
                // lambda.
                watcher->deleteLater();
            });
}

} // namespace vexa::platform
