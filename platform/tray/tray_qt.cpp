/*
 * Shows the tray icon and its menu through Qt and passes the user's clicks and choices to the
 * handlers given. Icon activations are translated to mouse-message numbers and go straight to the
 * click handler. A menu is shown without waiting; when it hides, a queued call takes it down and
 * then tells its handler the command, or 0. Opening another menu or deleting the icon takes the
 * same way out with 0.
 */
#include "platform/tray/tray.h"

#include <QAction>
#include <QCursor>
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

std::uint32_t mouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return TRAY_MOUSE_LEFT_DOUBLE_CLICK;
    case QSystemTrayIcon::Context:
        return TRAY_MOUSE_RIGHT_DOWN;
    case QSystemTrayIcon::MiddleClick:
        return TRAY_MOUSE_MIDDLE_DOWN;
    // Trigger, the plain single click, ends here.
    default:
        return TRAY_MOUSE_LEFT_DOWN;
    }
}

// The menu is shown without a loop of its own: QMenu::exec() would run one inside the handler that asked
// for the menu, and a program told to end meanwhile would leave that loop running for ever.
class QtTray final : public Tray {
public:
    explicit QtTray(const std::string& iconFolder) { m_icon.setIcon(programIcon(iconFolder)); }
    // An open menu is dropped without a report to its handler.
    ~QtTray() override { discardMenu(); }
    QtTray(const QtTray&) = delete;
    QtTray& operator=(const QtTray&) = delete;

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void addIcon(const std::u16string& tip, TrayClickHandler handler) override {
        m_icon.setToolTip(QString::fromStdU16String(tip));
        // Without this, a second addIcon would leave the old handler connected and one click would
        // run both.
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(&m_icon, &QSystemTrayIcon::activated,
                                        [handler = std::move(handler)](QSystemTrayIcon::ActivationReason reason) {
                                            handler(mouseMessageOf(reason));
                                        });
        m_icon.show();
    }

    void deleteIcon() override {
        QObject::disconnect(m_connection);
        closeMenu(0);
        m_icon.hide();
    }

    void popUpMenu(const std::vector<TrayMenuEntry>& entries, TrayMenuHandler closed) override {
        // Must come before m_closed is replaced, so that the earlier menu's own handler hears the
        // 0.
        closeMenu(0);
        m_menu = std::make_unique<QMenu>();
        for (const TrayMenuEntry& entry : entries) {
            if (entry.isSeparator()) {
                m_menu->addSeparator();
            } else {
                m_menu->addAction(QString::fromStdU16String(entry.text))->setData(entry.command);
            }
        }
        // Otherwise a menu closed without a choice would report the previous menu's command.
        m_chosen = 0;
        m_closed = std::move(closed);
        QMenu* menu = m_menu.get();
        QObject::connect(menu, &QMenu::triggered, [this](QAction* action) { m_chosen = action->data().toUInt(); });
        // A chosen entry is reported after the menu hid: what it ends with is known once the menu's
        // own handling is over.
        QObject::connect(menu, &QMenu::aboutToHide, &m_icon, [this, menu] {
            QMetaObject::invokeMethod(
                &m_icon,
                [this, menu] {
                    // By the time the queued call runs, this menu may have been closed or
                    // replaced, and its handler has then been told already.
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

    QSystemTrayIcon m_icon;
    QMetaObject::Connection m_connection;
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
