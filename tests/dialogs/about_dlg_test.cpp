/*
 * Checks where the about dialog's links come from and how the dialog behaves once it has them.
 * aboutLinks is tested alone against an in-memory registry. The dialog tests share a fixture that
 * hands the links in directly, so they do not depend on the registry, and a fake shell records the
 * addresses that clicks would open. Answers to modal runs are set before runModal is called,
 * because that call returns only when the dialog has ended.
 */
#include "platform/registry/registry.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/fake_shell.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/hyperlink.h"
#include "workbench/controls/modal_run.h"
#include "workbench/dialogs/about_dlg.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace vexa {
namespace {

// Lays the text out as a registry string: low byte first, then a terminator of two zero bytes. For
// example, u"A" becomes 41 00 00 00, and an empty text becomes just 00 00.
std::vector<std::uint8_t> utf16Value(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

TEST(AboutLinks, ComeFromTheMachineStoreWithDefaultsOfTheirOwn) {
    const QString support = QString::fromLatin1(DEFAULT_SUPPORT_URL);
    const QString forum = QString::fromLatin1(DEFAULT_FORUM_URL);
    EXPECT_TRUE(support.startsWith(QLatin1String("https://")) &&
                support.contains(QLatin1String("vexa-keyboard.example")));
    EXPECT_TRUE(forum.startsWith(QLatin1String("https://")) && forum.contains(QLatin1String("vexa-keyboard.example")));

    auto machine = platform::Registry::openInMemory();
    EXPECT_EQ(aboutLinks(*machine).support, support) << "no key at all";
    auto key = machine->openKey("Software\\Ravezidurir\\Setting", platform::OpenMode::Create);
    ASSERT_TRUE(key);
    key->writeValue("SupportUrl", platform::REG_SZ, utf16Value(u"https://help.example.org/kb"));
    // A number stored where a text is expected. The type decides, so the forum link falls back to
    // its default while the support link beside it is still read.
    const std::uint8_t number[] = {1, 0, 0, 0};
    key->writeValue("ForumUrl", platform::REG_DWORD, number);
    AboutLinks links = aboutLinks(*machine);
    EXPECT_EQ(links.support, QStringLiteral("https://help.example.org/kb"));
    EXPECT_EQ(links.forum, forum) << "a value that is no text";

    // The names differ from the earlier ones only in case and must reach the same values. The
    // empty text replaces the support address, which brings its default back, and the forum text
    // replaces the number.
    key->writeValue("supporturl", platform::REG_SZ, utf16Value(u""));
    key->writeValue("FORUMURL", platform::REG_SZ, utf16Value(u"https://talk.example.org/"));
    links = aboutLinks(*machine);
    EXPECT_EQ(links.support, support) << "an empty value";
    EXPECT_EQ(links.forum, QStringLiteral("https://talk.example.org/"));
}

// Each test gets a new dialog with known links, and texts that show their own keys. The shell is
// declared before the dialog that is constructed with it, so it also outlives the dialog.
class AboutDlgTest : public ::testing::Test {
protected:
    // Gives null when no child has the name, so the layout test asserts both links before it uses
    // them.
    CHyperLink* link(const char* name) const { return m_dialog.findChild<CHyperLink*>(QString::fromLatin1(name)); }

    test::FakeShell m_shell;
    CAboutDlg m_dialog{nullptr, m_shell,
                       AboutLinks{QStringLiteral("https://www.vexa-keyboard.example/"),
                                  QStringLiteral("https://forum.vexa-keyboard.example/")},
                       test::keyName};
};

TEST_F(AboutDlgTest, StandsInTheMiddleOfTheScreenWithItsLinksBesideTheirLabels) {
    m_dialog.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(m_dialog.size(), QSize(350, 200));
    // Centred in the available area, which leaves out space such as task bars. With an area 1920
    // wide starting at 0, the left edge is (1920 - 350) / 2 = 785.
    EXPECT_EQ(m_dialog.pos(), QPoint(area.left() + (area.width() - 350) / 2, area.top() + (area.height() - 200) / 2));
    ASSERT_NE(link("supportLink"), nullptr);
    ASSERT_NE(link("forumLink"), nullptr);
    EXPECT_EQ(link("supportLink")->text(), QStringLiteral("https://www.vexa-keyboard.example/"));
    EXPECT_EQ(link("supportLink")->pos(), QPoint(85, 90));
    EXPECT_EQ(link("forumLink")->GetURL(), QStringLiteral("https://forum.vexa-keyboard.example/"));
    EXPECT_EQ(link("forumLink")->pos(), QPoint(100, 110));
    EXPECT_EQ(link("forumLink")->currentTextColor(), 0x949494u);
    EXPECT_EQ(m_dialog.findChild<CBitmapBtn*>(QStringLiteral("ok"))->text(), QStringLiteral("MAIN/OK"));
}

TEST_F(AboutDlgTest, ALinkOpensItsAddressAndStaysGrey) {
    m_dialog.show();
    QTest::mouseClick(link("forumLink"), Qt::LeftButton);
    EXPECT_EQ(m_shell.opened, std::vector<std::string>{"https://forum.vexa-keyboard.example/"});
    EXPECT_TRUE(link("forumLink")->visited());
    EXPECT_EQ(link("forumLink")->currentTextColor(), 0x949494u) << "visited links keep the grey";
    EXPECT_FALSE(link("forumLink")->underlined());
}

TEST_F(AboutDlgTest, OkEndsWithOneAndTheCloseButtonWithTwo) {
    setNextModalAnswer([](QDialog& dialog) { test::click(dialog, "ok"); });
    EXPECT_EQ(runModal(m_dialog), 1);
    // The first dialog has already ended with a result, so the close button is tried on a new one.
    // Its links play no part here and stay empty.
    CAboutDlg closed(nullptr, m_shell, {}, test::keyName);
    setNextModalAnswer([](QDialog& dialog) { test::click(dialog, "close"); });
    EXPECT_EQ(runModal(closed), 2);
}

TEST_F(AboutDlgTest, DraggingAFreeSpotMovesTheWindow) {
    m_dialog.show();
    const QPoint start = m_dialog.pos();
    const QPoint grab(200, 40);
    // Sends the event straight to the dialog. The global position is worked out from where the
    // window stands at that moment, so the first move, sent before the window has shifted, lies
    // exactly (30, -12) from the press.
    const auto send = [this](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, local, m_dialog.mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_dialog, &event);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(30, -12), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(m_dialog.pos(), start + QPoint(30, -12));
    send(QEvent::MouseButtonRelease, grab + QPoint(30, -12), Qt::LeftButton, Qt::NoButton);
    // No button is held any more, so this move must leave the window where the drag put it.
    send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_dialog.pos(), start + QPoint(30, -12)) << "released";
}

} // namespace
} // namespace vexa
