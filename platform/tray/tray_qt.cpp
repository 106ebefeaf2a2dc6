#include "platform/tray/tray.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>

#include <filesystem>

namespace vexa::platform {

namespace {

constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

QIcon programIcon(const std::string& iconFolder) {
    QIcon icon;
    for (int size : ICON_SIZES) {
        const std::filesystem::path file =
            std::filesystem::path(iconFolder) / "Icons" / ("Lookout-" + std::to_string(size) + ".png");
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
    default:
        return TRAY_MOUSE_LEFT_DOWN;
    }
}

class QtTray final : public Tray {
public:
    explicit QtTray(const std::string& iconFolder) { m_icon.setIcon(programIcon(iconFolder)); }

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void addIcon(const std::u16string& tip, TrayClickHandler handler) override {
        m_icon.setToolTip(QString::fromStdU16String(tip));
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(&m_icon, &QSystemTrayIcon::activated,
                                        [handler = std::move(handler)](QSystemTrayIcon::ActivationReason reason) {
                                            handler(mouseMessageOf(reason));
                                        });
        m_icon.show();
    }

    void deleteIcon() override {
        QObject::disconnect(m_connection);
        m_icon.hide();
    }

    std::uint32_t popUpMenu(const std::vector<TrayMenuEntry>& entries) override {
        QMenu menu;
        for (const TrayMenuEntry& entry : entries) {
            if (entry.isSeparator()) {
                menu.addSeparator();
            } else {
                menu.addAction(QString::fromStdU16String(entry.text))->setData(entry.command);
            }
        }
        const QAction* chosen = menu.exec(QCursor::pos());
        return chosen != nullptr ? chosen->data().toUInt() : 0;
    }

private:
    QSystemTrayIcon m_icon;
    QMetaObject::Connection m_connection;
};

} // namespace

std::unique_ptr<Tray> createQtTray(const std::string& iconFolder) {
    return std::make_unique<QtTray>(iconFolder);
}

} // namespace vexa::platform
