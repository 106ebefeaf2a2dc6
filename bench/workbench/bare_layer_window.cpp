// The yardstick of Workbench's start: a bare Qt window that decodes the same twelve layer pictures from
// the skin set beside it before it shows, shows one, and says "painted" on its first paint.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <array>
#include <cstdio>

namespace {

class LayerWindow : public QWidget {
public:
    explicit LayerWindow(QImage picture) : m_picture(std::move(picture)) { resize(m_picture.size()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawImage(0, 0, m_picture);
        if (!m_painted) {
            m_painted = true;
            std::puts("painted");
            std::fflush(stdout);
        }
    }

private:
    QImage m_picture;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString skins = QCoreApplication::applicationDirPath() + QStringLiteral("/Skins/");
    std::array<QImage, 12> pictures;
    const char* states[] = {"normal", "over", "selected", "down"};
    for (int slot = 0; slot < 12; ++slot) {
        pictures[static_cast<size_t>(slot)] = QImage(
            skins + QStringLiteral("main_layer%1_%2.png").arg(slot / 4 + 1).arg(QLatin1String(states[slot % 4])));
    }
    LayerWindow window(pictures[0]);
    window.show();
    return QApplication::exec();
}
