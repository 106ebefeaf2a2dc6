#include "workbench/controls/skin_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace vexa {
namespace {

QByteArray readBoundedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > SKIN_FILE_MAX_BYTES) {
        return {};
    }
    return file.read(SKIN_FILE_MAX_BYTES);
}

bool acceptableSize(const QSize& size) {
    return size.isValid() && size.width() <= SKIN_IMAGE_MAX_SIDE && size.height() <= SKIN_IMAGE_MAX_SIDE;
}

} // namespace

QImage LoadPictureHandle(const QString& path) {
    QByteArray bytes = readBoundedFile(path);
    if (bytes.isEmpty()) {
        return {};
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "bmp" && format != "png") {
        return {};
    }
    // The header's size is checked before any pixel memory is allocated, so a forged 30000 x 30000
    // header costs nothing.
    if (!acceptableSize(reader.size())) {
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() || !acceptableSize(image.size())) {
        return {};
    }
    return image;
}

bool LoadPictureFile(const QString& path, QImage& image, QSize& size) {
    image = LoadPictureHandle(path);
    size = image.size();
    return !image.isNull();
}

void CopyBitmapArea(QImage& destination, const QImage& source, const QRect& area) {
    if (source.isNull()) {
        return;
    }
    // QImage::copy copies the whole picture for a null rectangle, so an area of no size is answered
    // here with an empty face; a hidden key's faces would otherwise hold four window-sized pictures.
    if (area.isEmpty()) {
        destination = QImage();
        return;
    }
    // QImage::copy fills the part outside the source with zero bytes, which is black in the opaque
    // formats of the pictures.
    destination = source.copy(area);
}

} // namespace vexa
