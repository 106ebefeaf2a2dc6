// A program's window for the tests on a Wayland compositor: shows itself under the title given on the
// command line and says on standard output once it is shown and whenever the compositor maximises it.

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class PlainWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }
};

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    PlainWindow window;
    window.setTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("test window"));
    window.resize(320, 240);
    QObject::connect(&window, &QWindow::windowStateChanged, [](Qt::WindowState state) {
        if (state == Qt::WindowMaximized) {
            say("maximized");
        }
    });
    window.show();
    say("shown");
    return application.exec();
}
