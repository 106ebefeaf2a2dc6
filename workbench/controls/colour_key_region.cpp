/*
 * Turns a colour-keyed BMP into a region by reading its bytes directly. The header is checked
 * first and yields the size and row stride, then the pixel block is read whole, and each row is
 * split into runs of non-key pixels for a RegionBuilder. Every refusal happens before the builder
 * exists, so a caller gets a region of the whole picture or none.
 */
#include "workbench/controls/colour_key_region.h"

#include "workbench/controls/region_builder.h"
#include "workbench/controls/skin_image.h"

#include <QFile>

namespace vexa {
namespace {

constexpr qint64 FILE_HEADER_SIZE = 14;
constexpr qint64 INFO_HEADER_SIZE = 40;
constexpr quint32 PIXEL_DATA_OFFSET = FILE_HEADER_SIZE + INFO_HEADER_SIZE;

quint32 readU32(const char* bytes) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        // BMP numbers are little-endian, so the highest byte goes in first. The cast to quint8
        // keeps a byte of 0x80 or more from being sign-extended over the other bits.
        value = (value << 8) | static_cast<quint8>(bytes[i]);
    }
    return value;
}

quint16 readU16(const char* bytes) {
    return static_cast<quint16>(static_cast<quint8>(bytes[0]) | (static_cast<quint8>(bytes[1]) << 8));
}

struct BmpLayout {
    int width = 0;
    int height = 0;
    qint64 stride = 0;
};

std::optional<BmpLayout> readLayout(const QByteArray& header) {
    const char* file = header.constData();
    const char* info = file + FILE_HEADER_SIZE;
    const auto width = static_cast<qint32>(readU32(info + 4));
    const auto height = static_cast<qint32>(readU32(info + 8));
    const bool supported = file[0] == 'B' && file[1] == 'M' && readU32(file + 10) == PIXEL_DATA_OFFSET &&
                           readU32(info) == INFO_HEADER_SIZE && readU16(info + 12) == 1 && readU16(info + 14) == 24 &&
                           readU32(info + 16) == 0;
    // A negative height would be a top-down file.
    if (!supported || width <= 0 || height <= 0 || width > SKIN_IMAGE_MAX_SIDE || height > SKIN_IMAGE_MAX_SIDE) {
        return std::nullopt;
    }
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets a stride
    // of (15 + 3) / 4 * 4 = 16.
    return BmpLayout{width, height, (static_cast<qint64>(width) * 3 + 3) / 4 * 4};
}

bool isKey(const char* pixel) {
    // The bytes of a pixel are stored blue, green, red, so the first one is compared with the blue
    // value.
    return static_cast<quint8>(pixel[0]) == 200 && static_cast<quint8>(pixel[1]) == 0 &&
           static_cast<quint8>(pixel[2]) == 255;
}

} // namespace

std::optional<ColourKeyRegion> ReadColourKeyRegion(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray header = file.read(PIXEL_DATA_OFFSET);
    if (header.size() != PIXEL_DATA_OFFSET) {
        return std::nullopt;
    }
    const std::optional<BmpLayout> layout = readLayout(header);
    if (!layout) {
        return std::nullopt;
    }
    const qint64 pixelBytes = layout->stride * layout->height;
    const QByteArray pixels = file.read(pixelBytes);
    // A short read has to stop here, because the row pointers below count on the full stride *
    // height bytes.
    if (pixels.size() != pixelBytes) {
        return std::nullopt;
    }
    RegionBuilder builder;
    for (int y = 0; y < layout->height; ++y) {
        // Rows are stored bottom-up.
        const char* row = pixels.constData() + (layout->height - 1 - y) * layout->stride;
        // Start of the open run, or -1 between runs. Run ends are exclusive: in a row of 5 with
        // the key at x = 3, the runs are 0 to 3 and 4 to 5.
        int runStart = -1;
        for (int x = 0; x < layout->width; ++x) {
            const bool key = isKey(row + 3 * x);
            if (!key && runStart < 0) {
                runStart = x;
            } else if (key && runStart >= 0) {
                builder.addRun(runStart, x, y);
                runStart = -1;
            }
        }
        // A run that reaches the right edge meets no key pixel to close it.
        if (runStart >= 0) {
            builder.addRun(runStart, layout->width, y);
        }
    }
    return ColourKeyRegion{builder.finish(), QSize(layout->width, layout->height)};
}

} // namespace vexa
