// The yardstick of Lookout's memory: a bare Qt program that holds Lookout's tray icon, in the same sizes
// from the icon folder beside it, shows it in the tray, and says "ready".

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString icons = QCoreApplication::applicationDirPath() + QStringLiteral("/Icons/");
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(icons + QStringLiteral("Lookout-%1.png").arg(size), QSize(size, size));
    }
    QSystemTrayIcon tray(icon);
    tray.show();
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}
