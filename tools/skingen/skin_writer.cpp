#include "tools/skingen/skin_writer.h"

#include <QFileInfo>
#include <QPainter>

#include <cstdio>

namespace vexa::skingen {

SkinWriter::SkinWriter(const QString& folder) : m_folder(folder) {
    // mkpath(".") creates the folder itself with its parents, and also succeeds when it already
    // exists.
    m_ok = m_folder.mkpath(QStringLiteral("."));
}

void SkinWriter::save(const QString& name, const QImage& picture, const char* format, int quality) {
    const QString path = m_folder.filePath(name);
    // A keyboard variant's pictures lie in a folder of their own.
    if (!QFileInfo(path).dir().mkpath(QStringLiteral(".")) || !picture.save(path, format, quality)) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        m_ok = false;
        return;
    }
    ++m_count;
}

void SkinWriter::png(const QString& name, const QImage& picture) {
    save(name, picture, "PNG", -1);
}

void SkinWriter::jpg(const QString& name, const QImage& picture) {
    // JPEG holds no alpha, so the channel is dropped here first.
    save(name, picture.convertToFormat(QImage::Format_RGB32), "JPEG", 95);
}

void SkinWriter::bmp(const QString& name, const QImage& picture) {
    save(name, picture.convertToFormat(QImage::Format_RGB32), "BMP", -1);
}

void SkinWriter::mask(const QString& name, QSize size, const QPainterPath& outline) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(outline, Qt::black);
    // Painting must end before the image is converted and saved.
    painter.end();
    bmp(name, picture);
}

QImage canvas(QSize size, bool transparent) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // jpg and bmp drop alpha, so their canvas starts out opaque.
    picture.fill(transparent ? Qt::transparent : Qt::black);
    return picture;
}

} // namespace vexa::skingen
