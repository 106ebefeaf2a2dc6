/*
 * Drives the on-screen notice through its life on a virtual clock: shown, fading, hidden or
 * replaced by the next one. showNotice starts the time and m_loop.runFor moves it on, so the tests
 * read opacity and visibility at chosen moments without real waiting. The last test renders the
 * widget to an image and judges its pixels.
 */
#include "osd/notice_widget.h"
#include "platform/loop/loop_virtual.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vexa::osd {
namespace {

Notice switchNotice(int showMs) {
    return Notice{QStringLiteral("Profile 03  Layer2"), showMs, QColor(0x00, 0xA0, 0xFF), 30, QStringLiteral("Arial")};
}

// The notice's time passes on a virtual clock.
class NoticeWidgetTest : public ::testing::Test {
protected:
    // Declared before the widget that is given it, so the loop is built first and destroyed last.
    platform::VirtualLoop m_loop;
    NoticeWidget m_widget{m_loop};
};

TEST_F(NoticeWidgetTest, StaysOnTopWithoutFrameFocusOrClicks) {
    const Qt::WindowFlags flags = m_widget.windowFlags();
    for (const Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                      Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus}) {
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    }
    EXPECT_TRUE(m_widget.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(m_widget.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(m_widget.isVisible());
}

TEST_F(NoticeWidgetTest, ShowsForItsTimeThenHides) {
    m_widget.showNotice(switchNotice(400));
    EXPECT_TRUE(m_widget.isVisible());
    // A 400 ms notice with a 350 ms fade starts to fade at 50 ms, so at 40 ms it is still fully
    // opaque.
    m_loop.runFor(40);
    EXPECT_DOUBLE_EQ(m_widget.windowOpacity(), 1.0) << "the fade takes the last 350 ms";
    m_loop.runFor(110);
    EXPECT_TRUE(m_widget.isVisible());
    // Now at 380 ms, with 20 of the fade's 350 ms left. An even fade would be near 0.06, well
    // under the limit checked below.
    m_loop.runFor(230);
    EXPECT_TRUE(m_widget.isVisible()) << "fading";
    EXPECT_LT(m_widget.windowOpacity(), 0.25);
    m_loop.runFor(2620);
    EXPECT_FALSE(m_widget.isVisible());
}

TEST_F(NoticeWidgetTest, ANoticeWithoutTimeHidesAtOnce) {
    m_widget.showNotice(switchNotice(0));
    m_loop.runFor(100);
    EXPECT_FALSE(m_widget.isVisible());
}

TEST_F(NoticeWidgetTest, ANewNoticeReplacesTheShownOneAndStartsItsTimeAgain) {
    m_widget.showNotice(switchNotice(600));
    // The first notice has been fading since 250 ms, so the second arrives in the middle of the
    // fade.
    m_loop.runFor(450);
    m_widget.showNotice({QStringLiteral("Profile 07  Layer1"), 600, QColor(Qt::red), 30, QStringLiteral("Arial")});
    EXPECT_DOUBLE_EQ(m_widget.windowOpacity(), 1.0) << "the fade of the first one ends";
    // 850 ms after the first notice, whose time would have ended at 600 ms, but just 400 ms into
    // the second. A timer left over from the first would have hidden the widget by now.
    m_loop.runFor(400);
    EXPECT_TRUE(m_widget.isVisible());
    EXPECT_EQ(m_widget.notice().text, QStringLiteral("Profile 07  Layer1"));
}

// The picture is the behaviour here: the text must stand out in its colour on the dark panel.
TEST_F(NoticeWidgetTest, PaintsTheTextInItsColourOnADarkPanel) {
    m_widget.showNotice(switchNotice(3000));
    // Converted to a fixed format with an alpha channel, because the checks below read
    // transparency as well as colour.
    const QImage image = m_widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_GT(image.width(), image.height());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners are transparent";
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 6)), 150) << "the panel is nearly opaque";
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            // The notice's colour is red 0, green 160, blue 255. The limits leave room for the
            // blended edges of the letters and still exclude a dark panel.
            textPixels += colour.blue() > 200 && colour.green() > 120 && colour.red() < 140 ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 200);
    // The picture is saved only when the variable names a folder; no check depends on it.
    if (const char* folder = std::getenv("VEXA_SCREENSHOT_DIR")) {
        image.save(QString::fromUtf8(folder) + "/osd-notice.png");
    }
}

} // namespace
} // namespace vexa::osd
