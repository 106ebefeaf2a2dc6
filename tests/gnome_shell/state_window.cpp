// A window of a native Wayland program for the desktop tests: shown under the title and app id it is
// given, it prints "shown" once it is on the screen and then each change of its state ("maximized",
// "normal", ...) on standard output.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class StateWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }
    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !m_shown) {
            m_shown = true;
            say("shown");
        }
    }

private:
    bool m_shown = false;

public:
    static void say(const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
};

const char* stateName(Qt::WindowState state) {
    switch (state) {
    case Qt::WindowMinimized:
        return "minimized";
    case Qt::WindowMaximized:
        return "maximized";
    case Qt::WindowFullScreen:
        return "fullscreen";
    default:
        return "normal";
    }
}

} // namespace

// state_window TITLE APP-ID
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: state_window TITLE APP-ID\n");
        return 2;
    }
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[2]));
    StateWindow window;
    window.setTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(320, 240);
    QObject::connect(&window, &QWindow::windowStateChanged,
                     [](Qt::WindowState state) { StateWindow::say(stateName(state)); });
    window.show();
    return QGuiApplication::exec();
}
