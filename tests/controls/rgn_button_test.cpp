/*
 * Presses, hovers over and disables a button shaped by its picture, and checks its state, the
 * picture shown and the command messages its parent records. The pictures are uniform in colour
 * outside the cut-away part, so one pixel tells which face is up. A press and its release make one
 * step: the place of the release decides whether the parent is told, while toggle mode inverts on
 * each completed press regardless. Hover ends with a delay, so those tests wait for it.
 */
#include "tests/controls/test_pictures.h"
#include "workbench/controls/rgn_button.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vexa {
namespace {

// A 40 x 30 button whose left 10 columns are cut away; each picture has its own colour so the face shown
// can be told from one pixel.
class RgnButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QSize size(40, 30);
        const QString normal = test::writeBmp(m_dir, "b_n.bmp", test::keyedPicture(size, QColor(10, 10, 10), 10));
        const QString over = test::writeBmp(m_dir, "b_o.bmp", test::keyedPicture(size, QColor(20, 20, 20), 10));
        const QString down = test::writeBmp(m_dir, "b_d.bmp", test::keyedPicture(size, QColor(30, 30, 30), 10));
        // The last argument is the disabled picture; it is the normal one here, so a disabled
        // button has the normal face.
        m_button.SetPictures(normal, over, down, normal);
        // Follows SetPictures because the button takes its size and shape from the normal picture;
        // just the position is passed.
        m_button.Create(QPoint(100, 100));
        test::parkPointer();
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    // Column 20 is right of the cut-away columns, so the picture's own colour is read; alpha is
    // masked off to match the constants.
    QRgb face() const { return m_button.currentPicture().pixel(20, 15) & 0xFFFFFF; }
    void click(QPoint at = kInside) { QTest::mouseClick(&m_button, Qt::LeftButton, {}, at); }
    size_t clicks() const { return m_parent.of(WM_COMMAND).size(); }

    static constexpr QPoint kInside{25, 15};
    static constexpr QPoint kCutAway{3, 15};
    // The three faces are grey 10, 20 and 30, which are 0x0A, 0x14 and 0x1E in each channel.
    static constexpr QRgb kNormal = 0x0A0A0A;
    static constexpr QRgb kOver = 0x141414;
    static constexpr QRgb kDown = 0x1E1E1E;

    QTemporaryDir m_dir;
    test::MessageRecorder m_parent;
    // Declared after its parent so that it is destroyed before it and not deleted as a child.
    CRgnButton m_button{&m_parent};
};

TEST_F(RgnButtonTest, TakesItsShapeAndSizeFromTheNormalPicture) {
    EXPECT_EQ(m_button.geometry(), QRect(100, 100, 40, 30));
    // Columns 0 to 9 are cut away, so 10 is the first column inside and 9 the last one outside.
    EXPECT_TRUE(m_button.hitRegion().contains(QPoint(10, 0)));
    EXPECT_FALSE(m_button.hitRegion().contains(QPoint(9, 29)));
    EXPECT_EQ(m_button.mask(), m_button.hitRegion());
}

TEST_F(RgnButtonTest, ClickInsideNotifiesTheParentWithItsHandle) {
    click();
    ASSERT_EQ(clicks(), 1u);
    const test::Received& received = m_parent.received.back();
    EXPECT_EQ(received.message.wParam, 0u);
    EXPECT_EQ(received.message.lParam, vexa::windowHandle(&m_button));
    EXPECT_EQ(m_button.state(), CRgnButton::STATE_NORMAL);
}

TEST_F(RgnButtonTest, ReleaseOutsideSendsNothing) {
    // The first point is within the button's rectangle but in its cut-away part, so the shape
    // decides and not the rectangle; the other two lie beyond the rectangle.
    for (QPoint outside : {kCutAway, QPoint(-20, -20), QPoint(60, 15)}) {
        QTest::mousePress(&m_button, Qt::LeftButton, {}, kInside);
        EXPECT_EQ(m_button.state(), CRgnButton::STATE_PRESSED);
        QTest::mouseRelease(&m_button, Qt::LeftButton, {}, outside);
        EXPECT_EQ(m_button.state(), CRgnButton::STATE_NORMAL);
    }
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(RgnButtonTest, ToggleModeInvertsOncePerCompletedPress) {
    m_button.m_toggleMode = true;
    click();
    EXPECT_TRUE(m_button.m_latched);
    EXPECT_EQ(face(), kDown) << "a latched button shows its pressed picture";
    // Released outside: no notification, but the press still counts.
    QTest::mousePress(&m_button, Qt::LeftButton, {}, kInside);
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(-5, -5));
    // The first click latched the button and this press released it again, although the parent was
    // told of the first one alone.
    EXPECT_FALSE(m_button.m_latched);
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(RgnButtonTest, DoubleClickCountsAsASecondPress) {
    m_button.m_toggleMode = true;
    click();
    // The double-click event takes the place of a press, so a release has to follow to complete
    // it.
    QTest::mouseDClick(&m_button, Qt::LeftButton, {}, kInside);
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, kInside);
    EXPECT_FALSE(m_button.m_latched) << "inverted twice";
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(RgnButtonTest, HoverEndsShortlyAfterTheMouseLeaves) {
    QTest::mouseMove(&m_button, kInside);
    EXPECT_EQ(m_button.state(), CRgnButton::STATE_HOVER);
    EXPECT_EQ(face(), kOver);
    QTest::mouseMove(&m_parent, QPoint(5, 5));
    // Leaving is not noticed at once, so the state is polled for up to a second.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_button.state() == CRgnButton::STATE_NORMAL; }, 1000));
    EXPECT_EQ(face(), kNormal);
}

TEST_F(RgnButtonTest, HoverEndsAfterLeavingEvenWhenThePointerRestedFirst) {
    QTest::mouseMove(&m_button, kInside);
    ASSERT_EQ(m_button.state(), CRgnButton::STATE_HOVER);
    // Resting: the timer of the last move runs out while the pointer is still on the button.
    const QTimer* hoverTimer = m_button.findChild<QTimer*>(QStringLiteral("hoverTimer"));
    ASSERT_NE(hoverTimer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([hoverTimer] { return !hoverTimer->isActive(); }, 1000));
    EXPECT_EQ(m_button.state(), CRgnButton::STATE_HOVER) << "the pointer is still on it";
    // The timer has already run out here, so the button must notice the leaving by some other
    // means than that last run.
    QTest::mouseMove(&m_parent, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_button.state() == CRgnButton::STATE_NORMAL; }, 1000));
    EXPECT_EQ(face(), kNormal);
}

TEST_F(RgnButtonTest, PressedFaceFollowsThePointerWhilePressed) {
    QTest::mousePress(&m_button, Qt::LeftButton, {}, kInside);
    // The first move after the press shows hover, later moves inside the pressed face.
    QTest::mouseMove(&m_button, kInside + QPoint(1, 0));
    EXPECT_EQ(m_button.state(), CRgnButton::STATE_HOVER);
    QTest::mouseMove(&m_button, kInside + QPoint(2, 0));
    // The second move is needed: the state goes from pressed to hover on the first move and back
    // to pressed on this one.
    EXPECT_EQ(m_button.state(), CRgnButton::STATE_PRESSED);
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, kInside);
}

TEST_F(RgnButtonTest, DisabledShowsTheDisabledPictureUntilEnabledAgain) {
    m_button.setEnabled(false);
    // The pointer is over the button, yet the state must stay disabled and not turn to hover.
    QTest::mouseMove(&m_button, kInside);
    EXPECT_EQ(m_button.state(), CRgnButton::STATE_DISABLED);
    EXPECT_EQ(face(), kNormal) << "owners pass the normal picture as the disabled one";
    click();
    EXPECT_EQ(clicks(), 0u);
    m_button.setEnabled(true);
    EXPECT_EQ(m_button.state(), CRgnButton::STATE_NORMAL);
}

TEST(RgnButton, MissingPicturesLeaveNoShapeAndNoSize) {
    test::MessageRecorder parent;
    CRgnButton button(&parent);
    button.SetPictures("/nonexistent/n.bmp", "/nonexistent/o.bmp", "/nonexistent/d.bmp", "/nonexistent/n.bmp");
    button.Create(QPoint(5, 5));
    // Without a normal picture there is nothing to take a size from; Create still has to return
    // and leave an empty button.
    EXPECT_EQ(button.size(), QSize(0, 0));
    EXPECT_TRUE(button.hitRegion().isEmpty());
    EXPECT_TRUE(button.currentPicture().isNull());
}

} // namespace
} // namespace vexa
