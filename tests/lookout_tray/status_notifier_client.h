#pragma once

// What a panel does with a StatusNotifier item, over a bus the test names: reads its menu through
// com.canonical.dbusmenu, clicks an entry, activates the item.

#include <QString>
#include <QStringList>

#include <vector>

namespace vexa::test {

// An item as a host reaches it: the bus name of its connection and its object path.
struct StatusNotifierItemAddress {
    QString service;
    QString path;
};

// "<service>/<path>" or "<service>" alone (the path is then the usual one), as watchers list items.
StatusNotifierItemAddress parseItemAddress(const QString& item);

class StatusNotifierClient {
public:
    explicit StatusNotifierClient(const QString& busAddress);
    ~StatusNotifierClient();
    StatusNotifierClient(const StatusNotifierClient&) = delete;
    StatusNotifierClient& operator=(const StatusNotifierClient&) = delete;

    bool serviceRegistered(const QString& name) const;
    // The watcher's list of items; empty when there is no watcher.
    std::vector<StatusNotifierItemAddress> registeredItems() const;
    // The item's Menu property.
    QString menuPath(const StatusNotifierItemAddress& item) const;
    // The labels of the menu's top level, "-" for a separator; empty when the menu cannot be read.
    QStringList menuLabels(const StatusNotifierItemAddress& item) const;
    // Clicks the top-level entry with `label`; false when there is none or the click failed.
    bool clickMenuEntry(const StatusNotifierItemAddress& item, const QString& label) const;
    // The host's left click.
    bool activate(const StatusNotifierItemAddress& item) const;

private:
    struct MenuEntry {
        int id = 0;
        QString label;
    };
    std::vector<MenuEntry> menuEntries(const StatusNotifierItemAddress& item) const;

    QString m_connectionName;
};

} // namespace vexa::test
