/*
 * Builds the pictures, masks and files that control tests work with, and records the messages that
 * controls send to their parent. Pictures are filled in memory with exact colours, and those
 * needed as files are saved in a temporary folder and passed on by path. The recorder appends
 * messages in the order they arrive, and a test reads the whole list or picks out one number.
 */
#include "tests/controls/test_pictures.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace vexa::test {

QImage maskFromRows(const std::vector<const char*>& rows) {
    // The first row sets the width, so no later row may be shorter. No rows at all give a null
    // image.
    const int width = rows.empty() ? 0 : static_cast<int>(std::strlen(rows[0]));
    QImage mask(width, static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < width; ++x) {
            const char cell = rows[static_cast<size_t>(y)][x];
            mask.setPixel(x, y,
                          cell == '#' ? qRgb(0, 0, 0) : (cell == 'n' ? qRgb(254, 255, 255) : qRgb(255, 255, 255)));
        }
    }
    return mask;
}

QString writeBmp(const QTemporaryDir& dir, const QString& name, const QImage& image) {
    const QString path = dir.filePath(name);
    image.convertToFormat(QImage::Format_RGB32).save(path, "BMP");
    return path;
}

QImage keyedPicture(QSize size, QColor fill, int keyColumns) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(fill);
    QPainter painter(&picture);
    painter.fillRect(0, 0, keyColumns, size.height(), QColor(255, 0, 200));
    return picture;
}

MenuPicturePaths writeMenuPictures(const QTemporaryDir& dir, const QString& base, QSize size) {
    const QColor colours[] = {QColor(30, 30, 30), QColor(60, 60, 60), QColor(90, 90, 90)};
    const char* states[] = {"normal", "over", "down"};
    MenuPicturePaths paths;
    for (int i = 0; i < 3; ++i) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colours[i]);
        paths[static_cast<size_t>(i)] = dir.filePath(base + QLatin1Char('_') + QLatin1String(states[i]) + ".png");
        picture.save(paths[static_cast<size_t>(i)], "PNG");
    }
    // The fourth entry shares the file of the normal state, so three state pictures are written
    // for four entries. The fifth is the mask, black all over and therefore inside everywhere.
    paths[3] = paths[0];
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    paths[4] = writeBmp(dir, base + "_mask.bmp", mask);
    return paths;
}

void parkPointer() {
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
}

MessageRecorder::MessageRecorder() {
    resize(400, 300);
}

void MessageRecorder::windowMessage(QWidget* sender, const WindowMessage& message) {
    received.push_back({sender, message});
}

std::vector<Received> MessageRecorder::of(quint32 number) const {
    std::vector<Received> matching;
    // Copies keep the order of arrival, and messages received later do not change a list already
    // returned.
    std::copy_if(received.begin(), received.end(), std::back_inserter(matching),
                 [number](const Received& r) { return r.message.message == number; });
    return matching;
}

} // namespace vexa::test
