#include "platform/log/debug_log.h"
#include "platform/tray/status_notifier_watch.h"
#include "platform/tray/tray.h"
#include "platform/tray/xembed_tray_watch.h"

#include <QAction>
#include <QCursor>
#include <QDBusConnection>
#include <QIcon>
#include <QMenu>
#include <QMetaObject>
#include <QString>
#include <QSystemTrayIcon>

#include <filesystem>
#include <utility>

namespace vexa::platform {

namespace {

constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

QIcon programIcon(const std::string& iconFolder) {
    QIcon icon;
    for (int size : ICON_SIZES) {
        const std::filesystem::path file =
            std::filesystem::path(iconFolder) / "Icons" / ("Lookout-" + std::to_string(size) + ".png");
        // Sizes without a file are left out; if none exists, the icon stays null.
        if (std::filesystem::exists(file)) {
            icon.addFile(QString::fromStdString(file.string()), QSize(size, size));
        }
    }
    return icon;
}

// A StatusNotifier host reports its left click as the item's activation (Trigger) and has no double click.
std::uint32_t mouseMessageOf(QSystemTrayIcon::ActivationReason reason, bool statusNotifier) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return statusNotifier ? TRAY_MOUSE_LEFT_DOUBLE_CLICK : TRAY_MOUSE_LEFT_DOWN;
    case QSystemTrayIcon::DoubleClick:
        return TRAY_MOUSE_LEFT_DOUBLE_CLICK;
    case QSystemTrayIcon::Context:
        return TRAY_MOUSE_RIGHT_DOWN;
    case QSystemTrayIcon::MiddleClick:
        return TRAY_MOUSE_MIDDLE_DOWN;
    default:
        return TRAY_MOUSE_LEFT_DOWN;
    }
}

void fillMenu(QMenu& menu, const std::vector<TrayMenuEntry>& entries) {
    for (const TrayMenuEntry& entry : entries) {
        if (entry.isSeparator()) {
            menu.addSeparator();
        } else {
            menu.addAction(QString::fromStdU16String(entry.text))->setData(entry.command);
        }
    }
}

// The menu is shown without a loop of its own: QMenu::exec() would run one inside the handler that asked
// for the menu, and a program told to end meanwhile would leave that loop running for ever.
//
// Qt decides once per process, when the first tray icon is made, whether its icons are StatusNotifier
// items (a host is registered then) or XEmbed windows. The icon is therefore made only once a tray is
// there, so that the decision fits the tray the desktop has, and this tray notes what was decided: a
// StatusNotifier item exports the menu, an XEmbed icon leaves the right click to the program.
class QtTray final : public Tray {
public:
    explicit QtTray(const std::string& iconFolder)
        : m_programIcon(programIcon(iconFolder)),
          m_statusNotifiers(QDBusConnection::sessionBus(), [this] { follow(); }), m_xembedTrays([this] { follow(); }) {}
    ~QtTray() override { discardMenu(); }
    QtTray(const QtTray&) = delete;
    QtTray& operator=(const QtTray&) = delete;

    bool isAvailable() const override { return m_statusNotifiers.hostRegistered() || m_xembedTrays.trayPresent(); }

    void addIcon(const std::u16string& tip, TrayClickHandler clicked, const std::vector<TrayMenuEntry>& menu,
                 TrayMenuHandler chosen) override {
        m_wanted = true;
        m_tip = QString::fromStdU16String(tip);
        m_clicked = std::move(clicked);
        m_hostMenuEntries = menu;
        m_hostMenuChosen = std::move(chosen);
        if (m_icon) {
            m_icon->setToolTip(m_tip);
            exportMenu();
            m_icon->show();
        } else {
            follow();
        }
    }

    void deleteIcon() override {
        m_wanted = false;
        m_clicked = {};
        m_hostMenuChosen = {};
        closeMenu(0);
        if (m_icon) {
            m_icon->hide();
        }
    }

    void popUpMenu(const std::vector<TrayMenuEntry>& entries, TrayMenuHandler closed) override {
        closeMenu(0);
        m_menu = std::make_unique<QMenu>();
        fillMenu(*m_menu, entries);
        m_chosen = 0;
        m_closed = std::move(closed);
        QMenu* menu = m_menu.get();
        QObject::connect(menu, &QMenu::triggered, [this](QAction* action) { m_chosen = action->data().toUInt(); });
        // A chosen entry is reported after the menu hid: what it ends with is known once the menu's
        // own handling is over.
        QObject::connect(menu, &QMenu::aboutToHide, menu, [this, menu] {
            QMetaObject::invokeMethod(
                &m_anchor,
                [this, menu] {
                    if (m_menu.get() == menu) {
                        closeMenu(m_chosen);
                    }
                },
                Qt::QueuedConnection);
        });
        m_menu->popup(QCursor::pos());
    }

private:
    void closeMenu(std::uint32_t command) {
        if (!m_menu) {
            return;
        }
        discardMenu();
        // The handler is moved out before it runs, so it is called once at most, and a menu it
        // opens itself keeps its own handler.
        if (const TrayMenuHandler closed = std::exchange(m_closed, {})) {
            closed(command);
        }
    }

    void discardMenu() {
        if (m_menu) {
            // Cut off first, because hide() emits aboutToHide and would queue another close.
            m_menu->disconnect();
            m_menu->hide();
            m_menu.reset();
        }
    }

    // Makes the wanted icon once a tray is there. From then on Qt follows the trays itself: its
    // StatusNotifier item registers again with a new watcher, its XEmbed icon docks into a tray that
    // replaces the one it was in.
    void follow() {
        if (m_wanted && !m_icon && isAvailable()) {
            makeIcon();
        }
    }

    void makeIcon() {
        // Asked again as Qt asks in the icon's constructor, so that both come to the same answer.
        m_statusNotifier = m_statusNotifiers.askHostRegistered();
        debugLog(m_statusNotifier ? "tray icon made for a StatusNotifier host" : "tray icon made for an XEmbed tray");
        m_icon = std::make_unique<QSystemTrayIcon>(m_programIcon);
        m_icon->setToolTip(m_tip);
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (m_clicked) {
                m_clicked(mouseMessageOf(reason, m_statusNotifier));
            }
        });
        exportMenu();
        m_icon->show();
    }

    // The new menu is in place before the old one goes: the exported menu must never be one that is gone.
    void exportMenu() {
        if (!m_statusNotifier || (m_hostMenu && m_exportedEntries == m_hostMenuEntries)) {
            return;
        }
        auto menu = std::make_unique<QMenu>();
        fillMenu(*menu, m_hostMenuEntries);
        for (QAction* action : menu->actions()) {
            QObject::connect(action, &QAction::triggered, [this, command = action->data().toUInt()] {
                if (m_hostMenuChosen) {
                    m_hostMenuChosen(command);
                }
            });
        }
        m_icon->setContextMenu(menu.get());
        m_hostMenu = std::move(menu);
        m_exportedEntries = m_hostMenuEntries;
    }

    QIcon m_programIcon;
    QObject m_anchor;
    StatusNotifierWatch m_statusNotifiers;
    XEmbedTrayWatch m_xembedTrays;
    bool m_wanted = false;
    bool m_statusNotifier = false;
    QString m_tip;
    TrayClickHandler m_clicked;
    std::vector<TrayMenuEntry> m_hostMenuEntries;
    std::vector<TrayMenuEntry> m_exportedEntries;
    TrayMenuHandler m_hostMenuChosen;
    std::unique_ptr<QMenu> m_hostMenu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    // Set from popUpMenu until discardMenu; null means that no menu is open.
    std::unique_ptr<QMenu> m_menu;
    std::uint32_t m_chosen = 0;
    TrayMenuHandler m_closed;
};

} // namespace

std::unique_ptr<Tray> createQtTray(const std::string& iconFolder) {
    return std::make_unique<QtTray>(iconFolder);
}

} // namespace vexa::platform
