/*
 * Plays the panel's part through blocking D-Bus calls on a connection that is looked up by name
 * each time. Menu work is a chain: the item's Menu property gives the object to ask, its layout
 * gives the entries, and labels or clicks are taken from those. Nothing is cached between calls,
 * so each answer reflects the item at that moment. An error reply or a timeout comes back as an
 * empty result or false.
 */
#include "tests/lookout_tray/status_notifier_client.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

namespace vexa::test {

namespace {

const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
const QString DBUSMENU = QStringLiteral("com.canonical.dbusmenu");
const QString WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int CALL_TIMEOUT_MS = 5000;

} // namespace

// Splits at the first slash, which a bus name cannot contain: ":1.7/Item" gives service ":1.7" and
// path "/Item", the slash staying with the path.
StatusNotifierItemAddress parseItemAddress(const QString& item) {
    const qsizetype slash = item.indexOf('/');
    if (slash < 0) {
        return {item, QStringLiteral("/StatusNotifierItem")};
    }
    return {item.left(slash), item.mid(slash)};
}

StatusNotifierClient::StatusNotifierClient(const QString& busAddress)
    : m_connectionName(QStringLiteral("status notifier client")) {
    // The returned connection is not kept, because the name finds it again. A failed connection
    // therefore shows only in the later calls.
    QDBusConnection::connectToBus(busAddress, m_connectionName);
}

StatusNotifierClient::~StatusNotifierClient() {
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool StatusNotifierClient::serviceRegistered(const QString& name) const {
    const QDBusConnection bus(m_connectionName);
    // The connection test must come first, since interface() returns null on a bus that is not
    // connected.
    return bus.isConnected() && bus.interface()->isServiceRegistered(name).value();
}

std::vector<StatusNotifierItemAddress> StatusNotifierClient::registeredItems() const {
    QDBusMessage get = QDBusMessage::createMethodCall(WATCHER, QStringLiteral("/StatusNotifierWatcher"), PROPERTIES,
                                                      QStringLiteral("Get"));
    get.setArguments({WATCHER, QStringLiteral("RegisteredStatusNotifierItems")});
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(get, QDBus::Block, CALL_TIMEOUT_MS);
    std::vector<StatusNotifierItemAddress> items;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        // Properties.Get wraps its value in a D-Bus variant, which has to be unwrapped before the
        // string list can be read.
        for (const QString& item : reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList()) {
            items.push_back(parseItemAddress(item));
        }
    }
    return items;
}

QString StatusNotifierClient::menuPath(const StatusNotifierItemAddress& item) const {
    QDBusMessage get = QDBusMessage::createMethodCall(item.service, item.path, PROPERTIES, QStringLiteral("Get"));
    get.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(get, QDBus::Block, CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
}

// Reads one level of the menu. An unreadable menu and a menu without entries both give an empty
// list.
std::vector<StatusNotifierClient::MenuEntry>
StatusNotifierClient::menuEntries(const StatusNotifierItemAddress& item) const {
    QDBusMessage getLayout =
        QDBusMessage::createMethodCall(item.service, menuPath(item), DBUSMENU, QStringLiteral("GetLayout"));
    // Parent id 0 is the root, depth 1 asks for its direct children only, and the empty name list
    // asks for all properties.
    getLayout.setArguments({0, 1, QStringList{}});
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(getLayout, QDBus::Block, CALL_TIMEOUT_MS);
    // A valid answer has two values, the layout's revision and the layout itself, which is read
    // from index 1.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        return {};
    }
    // (ia{sv}av): the root entry, whose children are variants holding entries of the same form.
    const QDBusArgument root = reply.arguments().at(1).value<QDBusArgument>();
    int rootId = 0;
    QVariantMap rootProperties;
    // The reads below must follow the signature's order, as each one advances the argument. The
    // argument is const because the non-const beginStructure() is the one for writing.
    root.beginStructure();
    root >> rootId >> rootProperties;
    std::vector<MenuEntry> entries;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant child;
        root >> child;
        const QDBusArgument entry = child.variant().value<QDBusArgument>();
        MenuEntry read;
        QVariantMap properties;
        entry.beginStructure();
        entry >> read.id >> properties;
        // The entry's own child array is left unread.
        entry.endStructure();
        // A separator is known by its type, not its label. An entry with neither property gets an
        // empty label.
        read.label = properties.value(QStringLiteral("type")).toString() == QStringLiteral("separator")
                         ? QStringLiteral("-")
                         : properties.value(QStringLiteral("label")).toString();
        entries.push_back(read);
    }
    root.endArray();
    root.endStructure();
    return entries;
}

QStringList StatusNotifierClient::menuLabels(const StatusNotifierItemAddress& item) const {
    QStringList labels;
    for (const MenuEntry& entry : menuEntries(item)) {
        labels.append(entry.label);
    }
    return labels;
}

// Finds the entry's id by its label in a freshly read layout; with equal labels the first one is
// clicked. A click takes four calls (menu path, layout, menu path again, event), so at 5000 ms
// each it can block for about 20 seconds.
bool StatusNotifierClient::clickMenuEntry(const StatusNotifierItemAddress& item, const QString& label) const {
    for (const MenuEntry& entry : menuEntries(item)) {
        if (entry.label == label) {
            QDBusMessage event =
                QDBusMessage::createMethodCall(item.service, menuPath(item), DBUSMENU, QStringLiteral("Event"));
            // The types must match the method's signature: the data goes as a variant, hence
            // QDBusVariant, and the timestamp is unsigned, hence 0u.
            event.setArguments({entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
            return QDBusConnection(m_connectionName).call(event, QDBus::Block, CALL_TIMEOUT_MS).type() ==
                   QDBusMessage::ReplyMessage;
        }
    }
    return false;
}

// True means that the item replied, not that what it set off has finished, so a test has to wait
// for the effect separately.
bool StatusNotifierClient::activate(const StatusNotifierItemAddress& item) const {
    QDBusMessage activate = QDBusMessage::createMethodCall(
        item.service, item.path, QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    activate.setArguments({0, 0});
    return QDBusConnection(m_connectionName).call(activate, QDBus::Block, CALL_TIMEOUT_MS).type() ==
           QDBusMessage::ReplyMessage;
}

} // namespace vexa::test
