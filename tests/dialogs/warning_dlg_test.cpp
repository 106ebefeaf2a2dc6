/*
 * Checks the warning dialog's texts, outline and results, and that its two buttons are the way to
 * close it; further tests cover the pictures that skinned dialogs load. Most dialogs here take
 * their texts from keyName, so the expected texts are the keys looked up for a kind. The kind or
 * message is set before show() or exec(), because the texts are chosen as the dialog appears.
 * Modal runs go through runModally, which acts on the dialog from inside its own event loop.
 */
#include "tests/dialogs/dialog_test_support.h"
#include "workbench/dialogs/warning_dlg.h"

#include <QTimer>

namespace vexa {
namespace {

using test::keyName;

struct KindCase {
    int kind;
    const char* title;
    const char* line1;
    const char* line2;
};

TEST(CWarningDlg, ShowsTheTextsOfItsKind) {
    // Kinds 2 and 3 share a title and differ in their lines. The last two, 6 and -1, lie just
    // outside the known range at either end.
    const KindCase cases[] = {
        {0, "WARNING/SINGLE", "WARNING/SINGLE1", "WARNING/SINGLE2"},
        {1, "WARNING/RESETALL", "WARNING/ALL", "WARNING/WANT2"},
        {2, "WARNING/RESET", "WARNING/PROFILE", "WARNING/WANT1"},
        {3, "WARNING/RESET", "WARNING/LAYER", "WARNING/WANT3"},
        {4, "WARNING/WARNING", "WARNING/SELECT", ""},
        {5, "WARNING/WARNING", "WARNING/MAX", ""},
        {6, "", "", ""},
        {-1, "", "", ""},
    };
    for (const KindCase& c : cases) {
        CWarningDlg dialog(nullptr, keyName);
        dialog.m_nKind = c.kind;
        dialog.show();
        EXPECT_EQ(dialog.title(), QString::fromLatin1(c.title)) << "kind " << c.kind;
        EXPECT_EQ(dialog.line1(), QString::fromLatin1(c.line1)) << "kind " << c.kind;
        EXPECT_EQ(dialog.line2(), QString::fromLatin1(c.line2)) << "kind " << c.kind;
        // Showing the dialog sets the kind back to 0, so a caller who wants the same warning again
        // has to set it again.
        EXPECT_EQ(dialog.m_nKind, 0) << "the kind is read once";
        EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OTHER/OK"));
        EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("OTHER/CANCEL"));
        dialog.hide();
    }
}

TEST(CWarningDlg, AMessageOfItsOwnTakesThePlaceOfTheKindsTexts) {
    CWarningDlg dialog(nullptr, keyName);
    // A kind is set as well, to prove that the message wins over the kind's texts.
    dialog.m_nKind = CWarningDlg::KIND_RESET_ALL;
    dialog.SetMessage(QStringLiteral("Note"), QStringLiteral("Not saved."), QStringLiteral("disk full"));
    dialog.show();
    EXPECT_EQ(dialog.title(), QStringLiteral("Note"));
    EXPECT_EQ(dialog.line1(), QStringLiteral("Not saved."));
    EXPECT_EQ(dialog.line2(), QStringLiteral("disk full"));
}

TEST(CWarningDlg, TakesTheSkinsSizePlaceAndOutline) {
    CWarningDlg dialog(nullptr, keyName);
    dialog.show();
    // Position and outline are checked once the window system has really shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.size(), QSize(476, 160));
    EXPECT_EQ(dialog.pos(), QPoint(0, 0));
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0))) << "rounded corner cut away";
    // The middle of the 476 by 160 window, to show that the mask cuts the corners and not the
    // body.
    EXPECT_TRUE(dialog.mask().contains(QPoint(238, 80)));
    EXPECT_EQ(dialog.okButton()->geometry(), QRect(235, 121, 109, 26));
}

// Runs the dialog modally while `answer` acts on it from the event loop.
int runModally(CWarningDlg& dialog, const std::function<void()>& answer) {
    // exec() blocks, so the answer is scheduled first and runs once its loop is turning. The
    // answer has to end the dialog, or exec() would not return. With the dialog as context, the
    // timer is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, answer] {
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            // -1 is neither OK nor Cancel, so a window that does not appear fails the test instead
            // of hanging it.
            dialog.done(-1);
            return;
        }
        answer();
    });
    return dialog.exec();
}

TEST(CWarningDlg, ReturnsOneForOkAndTwoForCancel) {
    CWarningDlg ok(nullptr, keyName);
    ok.m_nKind = CWarningDlg::KIND_RESET_ALL;
    EXPECT_EQ(runModally(ok, [&ok] { QTest::mouseClick(ok.okButton(), Qt::LeftButton); }), 1);
    CWarningDlg cancel(nullptr, keyName);
    // An unknown kind must still leave a dialog that can be answered.
    cancel.m_nKind = 42;
    EXPECT_EQ(runModally(cancel, [&cancel] { QTest::mouseClick(cancel.cancelButton(), Qt::LeftButton); }), 2);
}

TEST(CWarningDlg, EnterEscapeAndClosingDoNothing) {
    CWarningDlg dialog(nullptr, keyName);
    bool stillOpen = false;
    const int result = runModally(dialog, [&dialog, &stillOpen] {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(&dialog, key);
        }
        dialog.close();
        // Lets events still queued by the keys and close() take effect before the visibility is
        // read.
        QCoreApplication::processEvents();
        stillOpen = dialog.isVisible();
        // Ends the modal loop. An ordinary QDialog would have ended with 0 on Escape, so the 2
        // checked below comes from this click.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 2);
}

// A skin folder without a dialog's pictures: the dialog keeps the size it was drawn for, on a plain
// background, and its buttons are framed, so it shows and can be answered.
TEST(SkinnedDialogPictures, AMissingBackgroundLeavesAUsableDialog) {
    const QSize designed(476, 160);
    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("no such dialog"), QStringLiteral("no such dialog_normal.jpg"), designed);
    EXPECT_TRUE(pictures.standIn);
    EXPECT_EQ(pictures.size, designed);
    EXPECT_EQ(pictures.normal.size(), designed);

    QDialog window;
    CBitmapBtn2* ok = addSkinButton(window, pictures, QRect(235, 121, 109, 26), QStringLiteral("OK"), "ok");
    takeSkinShape(window, pictures);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), designed);
    EXPECT_TRUE(window.mask().isEmpty()) << "no mask: the whole rectangle shows";
    EXPECT_EQ(ok->geometry(), QRect(235, 121, 109, 26));
    const QImage face = ok->grab().toImage();
    // Compares the corner, on the edge, with the point at x = 109 / 2 = 54 in row 1, just inside
    // it.
    EXPECT_NE(face.pixel(0, 0), face.pixel(ok->width() / 2, 1)) << "the button has an edge";
    EXPECT_NE(face.pixel(ok->width() / 2, 1), pictures.normal.pixel(0, 0)) << "and stands apart from the body";
}

TEST(SkinnedDialogPictures, ThePicturesOfAWholeSkinAreUsedAsTheyAre) {
    // The designed size is wrong on purpose: the result must be the picture's own 476 by 160, not
    // 10 by 10.
    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("warning"), QStringLiteral("warning_normal.jpg"), QSize(10, 10));
    EXPECT_FALSE(pictures.standIn);
    EXPECT_EQ(pictures.size, QSize(476, 160));
}

TEST(CWarningDlg, ReadsTheLanguageFileBesideTheProgram) {
    // Without a text function the dialog looks its texts up itself. The wording depends on the
    // language file, so the test checks just which lines are filled.
    CWarningDlg dialog(nullptr);
    dialog.m_nKind = CWarningDlg::KIND_MACRO_FULL;
    dialog.show();
    EXPECT_FALSE(dialog.title().isEmpty());
    EXPECT_FALSE(dialog.line1().isEmpty());
    EXPECT_TRUE(dialog.line2().isEmpty());
}

} // namespace
} // namespace vexa
