/*
 * Checks loading a picture from a file, cutting a rectangle out of a picture, and the path of a
 * skin file. The fixture encodes a small picture with Qt and writes its bytes, whole or damaged,
 * into a temporary folder, from where the loader reads them back.
 */
#include "platform/runtime/install_layout.h"
#include "tests/controls/test_pictures.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_path.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vexa {
namespace {

class SkinImageTest : public ::testing::Test {
protected:
    // Opening with WriteOnly truncates, so a name can be used again in a loop. The file is closed
    // on return, so its content is complete when the caller reads it.
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QByteArray encoded(const char* format) {
        // Width and height differ, so a loader that swapped them would be noticed.
        QImage picture(7, 5, QImage::Format_RGB32);
        picture.fill(QColor(200, 100, 50));
        const QString path = m_dir.filePath(QStringLiteral("sample.") + QLatin1String(format));
        EXPECT_TRUE(picture.save(path, format));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(SkinImageTest, DecodesJpegBmpAndPngByContent) {
    for (const char* format : {"jpg", "bmp", "png"}) {
        // The name lies about the format: the content decides.
        const QString path = writeBytes(QStringLiteral("picture.dat"), encoded(format));
        QImage image;
        QSize size;
        EXPECT_TRUE(LoadPictureFile(path, image, size)) << format;
        EXPECT_EQ(size, QSize(7, 5)) << format;
        EXPECT_EQ(LoadPictureHandle(path).size(), QSize(7, 5)) << format;
    }
}

TEST_F(SkinImageTest, BadFilesGiveAnEmptyPicture) {
    QByteArray hugeBmp = encoded("bmp");
    // Width and height stand at offsets 18 and 22 of a BMP, low byte first: 30000 is 0x7530,
    // written as 0x30, 0x75. The pixel data stays that of 7 x 5.
    for (int offset : {18, 22}) {
        hugeBmp[offset] = static_cast<char>(30000 & 0xFF);
        hugeBmp[offset + 1] = static_cast<char>(30000 >> 8);
    }
    QByteArray gif = encoded("png");
    // Only the first six bytes change; the rest is still PNG, so the content fits neither format.
    gif.replace(0, 6, "GIF89a");
    struct BadFile {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<BadFile> cases = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a picture at all")},
        {"truncated png", encoded("png").left(40)},
        {"truncated jpeg", encoded("jpg").left(100)},
        {"30000 x 30000 header", hugeBmp},
        {"damaged signature", gif},
    };
    for (const BadFile& c : cases) {
        // Both outputs start out filled, so the checks prove that a failed load clears them.
        QImage image(3, 3, QImage::Format_RGB32);
        QSize size(9, 9);
        EXPECT_FALSE(LoadPictureFile(writeBytes(QStringLiteral("bad"), c.bytes), image, size)) << c.name;
        EXPECT_TRUE(image.isNull()) << c.name;
        EXPECT_EQ(size, QSize(0, 0)) << c.name;
    }
    QImage image;
    QSize size;
    EXPECT_FALSE(LoadPictureFile(m_dir.filePath(QStringLiteral("missing.jpg")), image, size));
    EXPECT_EQ(size, QSize(0, 0));
}

TEST(CopyBitmapArea, CutsTheRectangleOneToOne) {
    QImage source(10, 10, QImage::Format_RGB32);
    source.fill(Qt::black);
    source.setPixel(4, 3, qRgb(1, 2, 3));
    QImage face;
    // Both corners count: x from 4 to 7 and y from 3 to 4 give 4 x 2. The marked pixel at (4, 3)
    // lands at (0, 0).
    CopyBitmapArea(face, source, QRect(QPoint(4, 3), QPoint(7, 4)));
    EXPECT_EQ(face.size(), QSize(4, 2));
    EXPECT_EQ(face.pixel(0, 0), qRgb(1, 2, 3));

    QImage kept(2, 2, QImage::Format_RGB32);
    CopyBitmapArea(kept, QImage(), QRect(0, 0, 5, 5));
    EXPECT_EQ(kept.size(), QSize(2, 2)) << "no source leaves the destination alone";

    // The face still holds the 4 x 2 cut when the first of these areas is tried, so it has to be
    // emptied, not left alone.
    for (const QRect& none : {QRect(), QRect(4, 3, 0, 0), QRect(4, 3, 0, 5)}) {
        CopyBitmapArea(face, source, none);
        EXPECT_TRUE(face.isNull()) << "an area of no size gives an empty face, not the whole picture";
    }
}

TEST(GetSkinPath, LiesInTheSkinsFolderOfTheInstallation) {
    const QString path = GetSkinPath(QStringLiteral("macro_mask.bmp"));
    EXPECT_EQ(path, QString::fromStdString((platform::installLayout().data / "Skins" / "macro_mask.bmp").string()));
    // Needs the skin file itself in the installation, not only a well-formed path.
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

} // namespace
} // namespace vexa
