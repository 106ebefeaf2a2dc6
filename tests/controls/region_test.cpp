/*
 * Checks how window shapes are made from pictures, by two routes: a mask, where every pixel that
 * is not white is inside, and a bitmap file, where one key colour is outside. Results are compared
 * as areas, against hand-written rectangles or a slow pixel-by-pixel reference. The builder that
 * joins horizontal runs is tested at the point where its batch becomes full. For bitmap files,
 * single header fields of a valid file are altered and each altered file has to be refused.
 */
#include "tests/controls/test_pictures.h"
#include "workbench/controls/colour_key_region.h"
#include "workbench/controls/mask_region.h"
#include "workbench/controls/region_builder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace vexa {
namespace {

using test::maskFromRows;

// One rectangle per inside pixel: slow, obviously right.
QRegion referenceRegion(const QImage& mask) {
    QRegion region;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            // The alpha byte is masked off, so white is judged by the three colour channels alone.
            if ((mask.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                region += QRect(x, y, 1, 1);
            }
        }
    }
    return region;
}

bool sameArea(const QRegion& a, const QRegion& b) {
    // The exclusive-or keeps the pixels found in just one region, so an empty result means equal
    // areas, however they are split into rectangles.
    return (a ^ b).isEmpty();
}

struct MaskCase {
    const char* name;
    std::vector<const char*> rows;
    std::vector<QRect> expected;
};

TEST(CreateRegionFromMask, CoversExactlyTheNonWhitePixels) {
    const std::vector<MaskCase> cases = {
        {"near-white is inside", {"..n..", "....."}, {QRect(2, 0, 1, 1)}},
        {"run reaching the right edge ends at the width", {"..###"}, {QRect(2, 0, 3, 1)}},
        {"run from the first column", {"##..."}, {QRect(0, 0, 2, 1)}},
        {"one-pixel runs", {"#.#.#"}, {QRect(0, 0, 1, 1), QRect(2, 0, 1, 1), QRect(4, 0, 1, 1)}},
        {"rows are in top-down order", {".....", "#....", "....#"}, {QRect(0, 1, 1, 1), QRect(4, 2, 1, 1)}},
        {"all white gives an empty region", {"...", "..."}, {}},
    };
    for (const MaskCase& c : cases) {
        const std::optional<QRegion> region = CreateRegionFromMask(maskFromRows(c.rows));
        // An all-white mask still yields a region, though an empty one; no value at all is kept
        // for a missing picture.
        ASSERT_TRUE(region.has_value()) << c.name;
        QRegion expected;
        for (const QRect& r : c.expected) {
            expected += r;
        }
        EXPECT_TRUE(sameArea(*region, expected)) << c.name;
        EXPECT_EQ(region->isEmpty(), c.expected.empty()) << c.name;
    }
}

TEST(CreateRegionFromMask, NoPictureGivesNoRegion) {
    // A picture of zero width or height cannot exist apart from "no picture": both give no region, so the
    // window keeps its (empty) rectangle.
    EXPECT_FALSE(CreateRegionFromMask(QImage()).has_value());
    // Qt makes a null image when either dimension is zero, so this is the same case as the line
    // above.
    EXPECT_FALSE(CreateRegionFromMask(QImage(0, 7, QImage::Format_RGB32)).has_value());
}

TEST(CreateRegionFromMask, MatchesReferenceOnRandomMasks) {
    // A fixed seed gives the same masks on every run, so a failing round can be repeated.
    std::mt19937 random(20261215);
    for (int round = 0; round < 25; ++round) {
        const int width = 1 + static_cast<int>(random() % 70);
        const int height = 1 + static_cast<int>(random() % 50);
        // The share goes from 0 to 99 percent, so both dense and sparse masks occur.
        const unsigned whiteShare = random() % 100;
        QImage mask(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool white = random() % 100 < whiteShare;
                // Pixels inside differ from white in blue alone (0 to 254), so a test that looked
                // only at red or green would fail.
                mask.setPixel(x, y, white ? qRgb(255, 255, 255) : qRgb(255, 255, static_cast<int>(random() % 255)));
            }
        }
        const std::optional<QRegion> region = CreateRegionFromMask(mask);
        ASSERT_TRUE(region.has_value());
        EXPECT_TRUE(sameArea(*region, referenceRegion(mask))) << "round " << round << " " << width << "x" << height;
    }
}

TEST(RegionBuilder, ExactlyOneFullBatchFlushesOnceAndLeavesAnEmptyFinalBatch) {
    RegionBuilder builder;
    QRegion expected;
    // Two runs per row, at columns 0 to 1 and 3 to 4, leave a gap at column 2. The end passed to
    // addRun is exclusive, so (0, 2) covers two pixels.
    for (int i = 0; i < RegionBuilder::RUN_BATCH_SIZE; ++i) {
        const int y = i / 2;
        const int x = (i % 2) * 3;
        builder.addRun(x, x + 2, y);
        expected += QRect(x, y, 2, 1);
    }
    // The flush happens when the batch becomes full, not when the next run arrives; finish() then
    // meets an empty batch and must add nothing.
    EXPECT_EQ(builder.flushCount(), 1);
    EXPECT_EQ(builder.batchSize(), 0);
    // An empty batch has its left and top at the largest int, so the first run added will be
    // smaller and replace them.
    EXPECT_EQ(builder.batchBounds().left(), std::numeric_limits<int>::max());
    EXPECT_EQ(builder.batchBounds().top(), std::numeric_limits<int>::max());
    const QRegion region = builder.finish();
    EXPECT_TRUE(sameArea(region, expected));
    // With 2000 runs the last one has i = 1999, so it is in row 999 and starts at column 3; column
    // 4 is its last pixel.
    EXPECT_TRUE(region.contains(QPoint(4, 999)));
    EXPECT_FALSE(region.contains(QPoint(2, 999)));
}

TEST(RegionBuilder, MasksLargerThanOneBatchKeepEveryRun) {
    // 2001 runs: one full batch and one run in the final batch.
    std::vector<const char*> rows(2001, "#.");
    const std::optional<QRegion> region = CreateRegionFromMask(maskFromRows(rows));
    ASSERT_TRUE(region.has_value());
    // The runs lie directly below each other, so together they form one strip a pixel wide; a lost
    // last run would shorten it to 2000.
    EXPECT_TRUE(sameArea(*region, QRegion(0, 0, 1, 2001)));
}

// ---- colour-keyed files ----

class ColourKeyRegionTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QImage& picture) { return test::writeBmp(m_dir, name, picture); }

    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        // Opening for writing empties an existing file, so one name can serve for several cases in
        // turn.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Returns a readable 5 x 3 bitmap as raw bytes, from which the refusal cases are made by
    // changing one thing at a time.
    QByteArray validBytes() {
        QFile file(write("valid.bmp", test::keyedPicture(QSize(5, 3), Qt::black, 1)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    static void putU32(QByteArray& bytes, int offset, quint32 value) {
        // Bitmap headers store numbers with the lowest byte first: 60 becomes 3C 00 00 00.
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(ColourKeyRegionTest, KeyColourIsOutsideAndRunsEndAtTheWidth) {
    QImage picture = test::keyedPicture(QSize(6, 3), QColor(10, 20, 30), 1);
    // This is the key colour itself, put in the middle of a row to split its run in two.
    picture.setPixel(3, 1, qRgb(255, 0, 200));
    // A colour one step from the key is inside.
    picture.setPixel(5, 2, qRgb(255, 0, 199));
    const std::optional<ColourKeyRegion> shape = ReadColourKeyRegion(write("keyed.bmp", picture));
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->size, QSize(6, 3));
    // Column 0 holds the key, so columns 1 to 5 are inside; the one key pixel at (3, 1) is then
    // taken out.
    QRegion expected(1, 0, 5, 3);
    expected -= QRegion(3, 1, 1, 1);
    EXPECT_TRUE((shape->region ^ expected).isEmpty());
    EXPECT_FALSE(shape->region.contains(QPoint(0, 0))) << "key in the first column never opens a run";
    EXPECT_TRUE(shape->region.contains(QPoint(5, 2))) << "run reaching the right edge";
}

TEST_F(ColourKeyRegionTest, OnePixelRunsAreOnePixelWide) {
    // All five columns start as key colour, so the pixel set next is the only one inside.
    QImage picture = test::keyedPicture(QSize(5, 1), Qt::black, 5);
    picture.setPixel(2, 0, qRgb(0, 0, 0));
    const std::optional<ColourKeyRegion> shape = ReadColourKeyRegion(write("one.bmp", picture));
    ASSERT_TRUE(shape.has_value());
    EXPECT_TRUE((shape->region ^ QRegion(2, 0, 1, 1)).isEmpty());
}

TEST_F(ColourKeyRegionTest, RefusesEveryFileItCannotReadExactly) {
    const QByteArray valid = validBytes();
    // The unchanged bytes must be accepted; otherwise the refusals below could have some other
    // common cause.
    ASSERT_TRUE(ReadColourKeyRegion(writeBytes("ok.bmp", valid)).has_value());

    struct BadFile {
        const char* name;
        QByteArray bytes;
    };
    std::vector<BadFile> cases;
    QByteArray signature = valid;
    signature[0] = 'X';
    cases.push_back({"wrong signature", signature});
    cases.push_back({"empty file", QByteArray()});
    // The two headers of such a file take 54 bytes, so 30 end in the middle of the second.
    cases.push_back({"header only", valid.left(30)});
    cases.push_back({"truncated pixels", valid.left(valid.size() - 1)});
    QByteArray depth = valid;
    // Offset 28 holds the bits per pixel; offset 30, used next, holds the compression kind.
    depth[28] = 32;
    cases.push_back({"32 bits per pixel", depth});
    QByteArray compressed = valid;
    putU32(compressed, 30, 1);
    cases.push_back({"compressed", compressed});
    QByteArray topDown = valid;
    // Offset 22 is the height, and a negative height means that the rows are stored from the top
    // down.
    putU32(topDown, 22, static_cast<quint32>(-3));
    cases.push_back({"top-down rows", topDown});
    QByteArray offset = valid;
    // Offset 10 says where the pixels start; 60 no longer matches the end of the headers at 54.
    putU32(offset, 10, 60);
    cases.push_back({"pixels elsewhere", offset});
    QByteArray huge = valid;
    // At three bytes a pixel this claims 2,700,000,000 bytes, more than a signed 32-bit int can
    // hold, while the file has very few.
    putU32(huge, 18, 30000);
    putU32(huge, 22, 30000);
    cases.push_back({"30000 x 30000 header", huge});

    for (const BadFile& c : cases) {
        EXPECT_FALSE(ReadColourKeyRegion(writeBytes("bad.bmp", c.bytes)).has_value()) << c.name;
    }
    EXPECT_FALSE(ReadColourKeyRegion(m_dir.filePath("missing.bmp")).has_value());
}

} // namespace
} // namespace vexa
