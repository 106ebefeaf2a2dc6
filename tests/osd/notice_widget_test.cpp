#include "osd/notice_widget.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vexa::osd {
namespace {

Notice switchNotice(int showMs) {
    return Notice{QStringLiteral("Profile 03  Layer2"), showMs, QColor(0x00, 0xA0, 0xFF), 30, QStringLiteral("Arial")};
}

TEST(NoticeWidget, StaysOnTopWithoutFrameFocusOrClicks) {
    NoticeWidget widget;
    const Qt::WindowFlags flags = widget.windowFlags();
    for (const Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                      Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus}) {
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    }
    EXPECT_TRUE(widget.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(widget.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(widget.isVisible());
}

TEST(NoticeWidget, ShowsForItsTimeThenHides) {
    NoticeWidget widget;
    widget.showNotice(switchNotice(400));
    EXPECT_TRUE(widget.isVisible());
    QTest::qWait(150);
    EXPECT_TRUE(widget.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!widget.isVisible(), 3000);
}

TEST(NoticeWidget, ANewNoticeReplacesTheShownOneAndStartsItsTimeAgain) {
    NoticeWidget widget;
    widget.showNotice(switchNotice(600));
    QTest::qWait(450);
    widget.showNotice({QStringLiteral("Profile 07  Layer1"), 600, QColor(Qt::red), 30, QStringLiteral("Arial")});
    QTest::qWait(400);
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(widget.notice().text, QStringLiteral("Profile 07  Layer1"));
}

// The picture is the behaviour here: the text must stand out in its colour on the dark panel.
TEST(NoticeWidget, PaintsTheTextInItsColourOnADarkPanel) {
    NoticeWidget widget;
    widget.showNotice(switchNotice(3000));
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_GT(image.width(), image.height());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners are transparent";
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 6)), 150) << "the panel is nearly opaque";
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            textPixels += colour.blue() > 200 && colour.green() > 120 && colour.red() < 140 ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 200);
    if (const char* folder = std::getenv("VEXA_SCREENSHOT_DIR")) {
        image.save(QString::fromUtf8(folder) + "/osd-notice.png");
    }
}

} // namespace
} // namespace vexa::osd
