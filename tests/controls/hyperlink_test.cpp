/*
 * Clicks a hyperlink control whose shell is a fake that records each address and can be told to
 * fail, so no browser starts. The tests follow a click from the control to the shell and back:
 * success marks the link visited, failure shows a message box and clears the mark. The box is
 * modal, so its answer has to be registered before the click. The error texts are also checked
 * directly by code.
 */
#include "tests/support/fake_shell.h"
#include "workbench/controls/hyperlink.h"
#include "workbench/controls/hyperlink_open.h"
#include "workbench/controls/modal_run.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vexa {
namespace {

class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_link.move(20, 30);
        m_link.SetURL(QStringLiteral("https://www.vexa-keyboard.example/"));
        m_parent.resize(400, 100);
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    // Clicks the link and answers the message box a failed open shows; its text, or nothing.
    std::optional<QString> clickAndReadMessage() {
        // Stays empty when no box appears, which differs from a box with an empty text.
        std::optional<QString> message;
        setNextModalAnswer([&message](QDialog& dialog) {
            // A cast to a reference throws if some other dialog appears, so the wrong kind cannot
            // pass unnoticed.
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            message = box.text();
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            box.button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(&m_link, Qt::LeftButton);
        // When the open succeeds the registered answer was not used; it captures a local variable
        // and must not outlive this call.
        clearModalAnswers();
        return message;
    }

    test::FakeShell m_shell;
    QWidget m_parent;
    // Declared after the shell and the parent because it is built from both; it is also destroyed
    // first, so the parent never deletes a member as its child.
    CHyperLink m_link{&m_parent, m_shell};
};

TEST_F(HyperLinkTest, ShowsItsAddressWhenItHasNoTextAndFitsItsWindowToTheText) {
    EXPECT_EQ(m_link.text(), QStringLiteral("https://www.vexa-keyboard.example/"));
    EXPECT_EQ(m_link.toolTip(), m_link.text());
    QFont underlined = m_link.font();
    underlined.setUnderline(true);
    // The size is measured with the underlined font although the link is not underlined yet; the
    // position set in SetUp is kept.
    EXPECT_EQ(m_link.geometry(), QRect(QPoint(20, 30), QSize(QFontMetrics(underlined).horizontalAdvance(m_link.text()),
                                                             QFontMetrics(underlined).height())));
    // Right-aligned text keeps its right edge.
    CHyperLink right(&m_parent, m_shell);
    // Set before the text, because SetText resizes the window and needs to know which edge to
    // hold.
    right.setAlignment(Qt::AlignRight | Qt::AlignTop);
    right.setGeometry(100, 0, 300, 20);
    right.SetText(QStringLiteral("Forum"));
    // The last column of a window at 100 that is 300 wide: 100 + 300 - 1 = 399.
    EXPECT_EQ(right.geometry().right(), 399);
    EXPECT_EQ(right.GetURL(), QStringLiteral("Forum")) << "without an address the text is opened";
}

TEST_F(HyperLinkTest, ThePointerRecoloursAndUnderlinesIt) {
    EXPECT_EQ(m_link.currentTextColor(), 0xEE0000u);
    EXPECT_FALSE(m_link.underlined());
    QTest::mouseMove(&m_link, QPoint(5, 5));
    EXPECT_TRUE(m_link.over());
    EXPECT_EQ(m_link.currentTextColor(), 0x0000FFu);
    EXPECT_TRUE(m_link.underlined());
    QTest::mouseMove(&m_parent, QPoint(390, 90));
    // The end of the hover may be noticed a little after the move, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_link.over(); }, 1000));
    EXPECT_FALSE(m_link.underlined());

    m_link.SetUnderline(2);
    QTest::mouseMove(&m_link, QPoint(6, 5));
    EXPECT_TRUE(m_link.over());
    EXPECT_FALSE(m_link.underlined()) << "only the hover mode underlines while over";
}

TEST_F(HyperLinkTest, AnOpenedLinkIsVisited) {
    EXPECT_EQ(clickAndReadMessage(), std::nullopt);
    EXPECT_EQ(m_shell.opened, std::vector<std::string>{"https://www.vexa-keyboard.example/"});
    EXPECT_TRUE(m_link.visited());
    EXPECT_FALSE(m_link.over()) << "a click ends the hover";
    EXPECT_EQ(m_link.currentTextColor(), 0x8B1A55u);
}

TEST_F(HyperLinkTest, AFailedOpenSaysWhyAndIsNotVisited) {
    m_shell.succeeds = false;
    // Marked visited beforehand, so the check below proves that a failure clears the mark and does
    // not merely leave it unset.
    m_link.SetVisited(true);
    EXPECT_EQ(clickAndReadMessage(), QStringLiteral("Unable to open hyperlink:\n\nThere is no application associated\n"
                                                    "with the given filename extension."));
    EXPECT_FALSE(m_link.visited());
    EXPECT_EQ(m_link.currentTextColor(), 0xEE0000u);

    m_link.SetURL(QStringLiteral("/no/such/page.htm"));
    EXPECT_EQ(clickAndReadMessage(), QStringLiteral("Unable to open hyperlink:\n\nThe specified file was not found."));
    // The fake records failed attempts too: one for the web address and one for the path.
    EXPECT_EQ(m_shell.opened.size(), 2u);
}

TEST(HyperlinkErrorMessage, NamesEveryCodeAndCountsTheRest) {
    // Codes 7 and -1 have no text of their own and fall back to the numbered message. The space
    // after "occurred." for code 26 belongs to the expected text.
    const std::pair<int, const char*> cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {26, "A sharing violation occurred. "},
        {32, "The specified dynamic-link library was not found."},
        {7, "Unknown Error (7) occurred."},
        {-1, "Unknown Error (-1) occurred."},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(hyperlinkErrorMessage(code),
                  QStringLiteral("Unable to open hyperlink:\n\n") + QString::fromLatin1(text))
            << code;
    }
}

} // namespace
} // namespace vexa
