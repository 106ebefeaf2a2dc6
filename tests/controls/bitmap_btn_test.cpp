/*
 * Drives picture buttons of two classes with synthetic pointer events and checks the face and text
 * colour they report and the messages their parent records. The fixtures give a button its four
 * faces, park the pointer and then show the window, so that a test starts without hover. Tests
 * that need a fresh or never shown window build their own recorder and buttons. Faces are compared
 * by their enum value and not by pixels, so the plain pictures only have to exist and be large
 * enough.
 */
#include "tests/controls/test_pictures.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/skin_text.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vexa {
namespace {

// Large enough for every rectangle passed to SetFaces here: the farthest one reaches x = 109 and y
// = 29.
QImage uniform(QColor colour) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

class BitmapBtn2Test : public ::testing::Test {
protected:
    void SetUp() override {
        // QRect built from two corner points includes both of them: x from 10 to 59 is 50 wide and
        // y from 10 to 29 is 20 high. The neighbour starts at x = 60, so the two buttons touch
        // without a gap.
        m_button.SetFaces(uniform(Qt::darkGray), uniform(Qt::gray), uniform(Qt::white), uniform(Qt::black),
                          QRect(QPoint(10, 10), QPoint(59, 29)));
        // Three different colours, so that a text colour taken from the wrong state shows up in a
        // comparison.
        m_button.m_normalTextColor = 0xFFFFFF;
        m_button.m_hoverTextColor = 0x00AFFF;
        m_button.m_pressedTextColor = 0x000000;
        m_neighbour.SetFaces(uniform(Qt::darkGray), uniform(Qt::gray), uniform(Qt::white), uniform(Qt::black),
                             QRect(QPoint(60, 10), QPoint(109, 29)));
        test::parkPointer();
        m_parent.show();
        m_parent.activateWindow();
        // The hover text colour is used only in an active window, so the hover test depends on
        // this wait. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_parent));
    }

    // Declared before the buttons so that it is destroyed after them. A QWidget deletes the
    // children it still has, and these children are members, not heap objects.
    test::MessageRecorder m_parent;
    CBitmapBtn2 m_button{&m_parent};
    CBitmapBtn2 m_neighbour{&m_parent};
};

TEST_F(BitmapBtn2Test, FacesAreCutAtTheButtonsRectangle) {
    // Nothing here calls setGeometry: the button takes its place and size from the rectangle given
    // to SetFaces.
    EXPECT_EQ(m_button.geometry(), QRect(10, 10, 50, 20));
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn2::FACE_NORMAL);
}

TEST_F(BitmapBtn2Test, ClickNotifiesAndReleaseOutsideDoesNot) {
    QTest::mouseClick(&m_button, Qt::LeftButton);
    ASSERT_EQ(m_parent.of(WM_COMMAND).size(), 1u);
    // Takes the last message of any kind; the assertion above guarantees that there is one.
    EXPECT_EQ(m_parent.received.back().message.lParam, vexa::windowHandle(&m_button));
    QTest::mousePress(&m_button, Qt::LeftButton);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn2::FACE_DOWN);
    // The point (-3, -3) lies outside the button, so the press is abandoned. The recorder is not
    // cleared in between, so the count stays at the 1 of the first click; a second notification
    // would make it 2.
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(-3, -3));
    EXPECT_EQ(m_parent.of(WM_COMMAND).size(), 1u);
}

TEST_F(BitmapBtn2Test, HoverMovesWithThePointerToTheNeighbour) {
    QTest::mouseMove(&m_button);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn2::FACE_OVER);
    EXPECT_EQ(m_button.currentTextColor(), 0x00AFFFu);
    // No leave event is sent by hand: the first button has to drop its hover because the pointer
    // went to the other one.
    QTest::mouseMove(&m_neighbour);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn2::FACE_NORMAL);
    EXPECT_EQ(m_neighbour.currentFace(), CBitmapBtn2::FACE_OVER);
}

TEST_F(BitmapBtn2Test, LatchedShowsDownWhateverTheMouseAndStateDo) {
    struct Case {
        const char* name;
        bool enabled;
        bool latched;
        CBitmapBtn2::Face face;
        quint32 text;
    };
    // Face and text colour are decided separately: a button both latched and disabled shows the
    // down face with the disabled text colour.
    const Case cases[] = {
        {"latched", true, true, CBitmapBtn2::FACE_DOWN, 0x000000},
        {"disabled", false, false, CBitmapBtn2::FACE_DISABLED, DISABLED_TEXT_COLOR},
        {"latched and disabled", false, true, CBitmapBtn2::FACE_DOWN, DISABLED_TEXT_COLOR},
        {"plain", true, false, CBitmapBtn2::FACE_NORMAL, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        // Both flags are set in each round, so a row does not depend on the one before. The last
        // row leaves the button enabled, which the click after the loop needs.
        m_button.setEnabled(c.enabled);
        m_button.SetLatched(c.latched);
        EXPECT_EQ(m_button.currentFace(), c.face) << c.name;
        EXPECT_EQ(m_button.currentTextColor(), c.text) << c.name;
    }
    m_button.SetLatched(true);
    QTest::mouseClick(&m_button, Qt::LeftButton);
    EXPECT_TRUE(m_button.latched()) << "the owner decides, not the click";
}

void enter(QWidget* button) {
    // Delivered directly and before the call returns, so the real pointer stays where it is and no
    // waiting is needed.
    QEnterEvent event(QPointF(1, 1), button->mapToGlobal(QPointF(1, 1)), button->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(button, &event);
}

// A button shows its hover face only while it could be clicked and the pointer is on it: not while it
// (or its window) is disabled, and not after its window was hidden under the pointer, which sends no leave.
TEST(BitmapButtons, HoverEndsWhenTheButtonCannotBeClickedOrIsHidden) {
    struct Case {
        const char* name;
        std::function<void(QWidget& window, QWidget& button)> act;
    };
    const Case cases[] = {
        {"pointer came while the window was disabled",
         [](QWidget& window, QWidget& button) {
             // Child widgets are disabled along with their window. This row leaves it disabled,
             // which the last two expectations of the loop take into account.
             window.setEnabled(false);
             enter(&button);
         }},
        {"window disabled under the pointer, then enabled",
         [](QWidget& window, QWidget& button) {
             enter(&button);
             window.setEnabled(false);
             window.setEnabled(true);
         }},
        {"window hidden under the pointer and shown again",
         [](QWidget& window, QWidget& button) {
             enter(&button);
             window.hide();
             window.show();
         }},
    };
    for (const Case& c : cases) {
        // Built anew for each row, because the actions change the window's enabled and visible
        // state.
        test::MessageRecorder window;
        CBitmapBtn2 dialogButton(&window);
        dialogButton.SetFaces(uniform(Qt::darkGray), uniform(Qt::gray), uniform(Qt::white), uniform(Qt::black),
                              QRect(0, 0, 50, 20));
        CBitmapBtn commandButton(&window);
        commandButton.SetFaces(QRect(60, 0, 50, 20), uniform(Qt::darkGray), uniform(Qt::gray), uniform(Qt::white),
                               uniform(Qt::black));
        window.show();
        c.act(window, dialogButton);
        c.act(window, commandButton);
        EXPECT_NE(dialogButton.currentFace(), CBitmapBtn2::FACE_OVER) << c.name;
        EXPECT_NE(commandButton.currentFace(), CBitmapBtn::FACE_OVER) << c.name;
        // A new enter event must bring the hover back, which shows that it had ended and was not
        // blocked for good. In the first row the window is still disabled, so the disabled face is
        // expected instead.
        enter(&dialogButton);
        enter(&commandButton);
        EXPECT_EQ(dialogButton.currentFace(), window.isEnabled() ? CBitmapBtn2::FACE_OVER : CBitmapBtn2::FACE_DISABLED)
            << c.name << ": the pointer coming back";
        EXPECT_EQ(commandButton.currentFace(), window.isEnabled() ? CBitmapBtn::FACE_OVER : CBitmapBtn::FACE_DISABLED)
            << c.name << ": the pointer coming back";
    }
}

TEST(BitmapBtn2, InactiveWindowHoverUsesTheNormalTextColour) {
    // A window that was never shown is not the active window.
    test::MessageRecorder parent;
    CBitmapBtn2 button(&parent);
    button.m_normalTextColor = 0xFFFFFF;
    button.m_hoverTextColor = 0x00AFFF;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.currentFace(), CBitmapBtn2::FACE_OVER);
    // Only the text depends on the window being active; the face is the hover face all the same.
    EXPECT_EQ(button.currentTextColor(), 0xFFFFFFu);
}

class BitmapBtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_button.SetFaces(QRect(0, 0, 80, 20), uniform(Qt::darkGray), uniform(Qt::gray), uniform(Qt::white),
                          uniform(Qt::black));
        test::parkPointer();
        m_parent.show();
        // Being exposed is enough here, since no test of this fixture checks the hover text
        // colour.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    test::MessageRecorder m_parent;
    CBitmapBtn m_button{&m_parent};
};

TEST_F(BitmapBtnTest, FaceByStateAndFlags) {
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn::FACE_NORMAL);
    // The fixture sets no colours, so this is the button's default.
    EXPECT_EQ(m_button.currentTextColor(), 0x0000D2u);
    m_button.SetHeldHover(true);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn::FACE_OVER);
    // Held hover is let go first, so that it cannot affect the face seen during the press.
    m_button.SetHeldHover(false);
    m_button.m_current = true;
    QTest::mousePress(&m_button, Qt::LeftButton);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn::FACE_NORMAL) << "a current button never shows its down face";
    QTest::mouseRelease(&m_button, Qt::LeftButton);
    EXPECT_FALSE(m_button.m_current) << "a click clears current";
    ASSERT_EQ(m_parent.of(WM_COMMAND).size(), 1u);
    m_button.setEnabled(false);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn::FACE_DISABLED);
    EXPECT_EQ(m_button.currentTextColor(), DISABLED_TEXT_COLOR);
}

// The main window's layer buttons are a radio group: the chosen one keeps its down face and pressed colour.
TEST_F(BitmapBtnTest, SelectedShowsItsDownFaceWhateverThePointerDoes) {
    m_button.m_pressedTextColor = 0x0040FF;
    m_button.SetSelected(true);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn::FACE_DOWN);
    m_button.SetHeldHover(true);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn::FACE_DOWN);
    EXPECT_EQ(m_button.currentTextColor(), 0x0040FFu);
    QTest::mouseClick(&m_button, Qt::LeftButton);
    EXPECT_TRUE(m_button.selected()) << "the owner decides";
    // The held hover set above is still on, so clearing the selection uncovers the hover face and
    // not the normal one.
    m_button.SetSelected(false);
    EXPECT_EQ(m_button.currentFace(), CBitmapBtn::FACE_OVER);
}

TEST_F(BitmapBtnTest, ForwardsMouseMovesInScreenCoordinates) {
    QTest::mouseMove(&m_button, QPoint(7, 5));
    // The forwarded move may arrive later, so the recorder is asked until it has one; the
    // assertion also guards the call of back() below.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_parent.of(WM_MOUSEMOVE).empty(); }));
    const WindowMessage move = m_parent.of(WM_MOUSEMOVE).back().message;
    // Computed from the button because the window's place on the screen is not fixed. The message
    // carries x in the low word of lParam and y in the high word.
    const QPoint screen = m_button.mapToGlobal(QPoint(7, 5));
    EXPECT_EQ(lowWord(static_cast<quint32>(move.lParam)), static_cast<quint32>(screen.x()));
    EXPECT_EQ(highWord(static_cast<quint32>(move.lParam)), static_cast<quint32>(screen.y()));
    EXPECT_EQ(move.wParam, 0u);
}

TEST(BitmapBtn, MissingPicturesGiveNoFaces) {
    test::MessageRecorder parent;
    CBitmapBtn button(&parent);
    button.SetFaces(QRect(0, 0, 10, 10), QImage(), QImage(), QImage(), QImage());
    button.SetText(QStringLiteral("text"));
    // grab() runs the paint code into a pixmap, so the window need not be shown.
    EXPECT_FALSE(button.grab().isNull()) << "painting without faces does not fail";
}

} // namespace
} // namespace vexa
