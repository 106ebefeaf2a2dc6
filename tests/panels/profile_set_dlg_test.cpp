/*
 * Drives the profile panel with real clicks and checks what reaches the shared settings. The panel
 * edits a working copy: OK writes it to the shared block, Cancel drops it, and both notify the
 * owner through a callback. File choosers are modal, so a test queues its answer before the click
 * that opens one. A reset takes two steps: after a delay the panel asks its owner, which replies
 * through ConfirmProfileReset.
 */
#include "common/settings/profile_file.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/scoped_variable.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/modal_run.h"
#include "workbench/dialogs/program_file_dialog.h"
#include "workbench/panels/file_message.h"
#include "workbench/panels/profile_file_dialog.h"
#include "workbench/panels/profile_set_dlg.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vexa {
namespace {

using test::button;
using test::chooseFile;
using test::click;

// Copies raw memory, so a comparison covers every byte of a record and not just the fields a test
// knows about.
std::vector<std::uint8_t> bytesOf(const void* data, std::size_t size) {
    const auto* begin = static_cast<const std::uint8_t*>(data);
    return {begin, begin + size};
}

std::vector<std::uint8_t> bytesOf(const ProfileRecord& profile) {
    return bytesOf(&profile, sizeof(ProfileRecord));
}

std::vector<std::uint8_t> bytesOf(const SettingsBlock& block) {
    return bytesOf(&block, sizeof(SettingsBlock));
}

std::vector<std::uint8_t> toBytes(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return bytesOf(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// The centre of a row's band, where a click highlights the row.
QPoint bandPoint(int row) {
    return profile_rows::band(row).center();
}

// The centre of a row's program cell, where a double click opens the program chooser.
QPoint programPoint(int row) {
    return profile_rows::programCell(row).center();
}

class ProfileSetDlgTest : public ::testing::Test {
protected:
    ProfileSetDlgTest() {
        // Some content in every profile, so that a reset or import shows.
        for (int row = 0; row < PROFILE_COUNT; ++row) {
            ProfileRecord& profile = m_shared->Profiles[row];
            // Never 0, so a cleared profile differs from a filled one in each row; row 4 gets
            // 0x24.
            profile.Buttons[1][row].FunctionCode = static_cast<std::uint8_t>(0x20 + row);
            profile.Keymap = static_cast<std::uint32_t>(row % LAYER_COUNT);
        }
        // Row 2 is the one with a name, a program and automatic switching, and it is also the
        // current profile. A fresh panel therefore starts with it highlighted.
        setFieldText(m_shared->Profiles[2].Name, u"Games");
        setFieldText(m_shared->Profiles[2].Exe, u"game.exe");
        m_shared->Profiles[2].AutoSwitch = 1;
        m_shared->ProfileCurrent = 2;
    }

    // Drops an answer that was queued but not used, so that it cannot reply to a dialog of the
    // next test.
    void TearDown() override { clearModalAnswers(); }

    // The panel, shown, taking its notifications here.
    std::unique_ptr<CProfileSetDlg> openPanel() {
        auto panel = std::make_unique<CProfileSetDlg>(nullptr, *m_shared, test::keyName,
                                                      [this](quintptr code) { m_notified.push_back(code); });
        panel->show();
        return panel;
    }

    // Returns the path even when the file could not be opened, since a failed EXPECT lets the
    // function go on. The file is closed on return, so its content is complete before the path is
    // used.
    QString writeFile(const QString& name, const std::vector<std::uint8_t>& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    // The panel writes to this block on OK, so it has to outlive the panel. Being a fixture
    // member, it outlives the panels that are local to a test.
    std::unique_ptr<SettingsBlock> m_shared = std::make_unique<SettingsBlock>();
    std::vector<quintptr> m_notified;
    QTemporaryDir m_dir;
};

TEST_F(ProfileSetDlgTest, RowsShowTheirNamesOrTheDefaultNameWithATwoDigitNumber) {
    const auto panel = openPanel();
    // Rows count from 0 and the shown numbers from 1, so row 8 is 09 and row 9 is 10. Row 2 has a
    // name of its own, which replaces the default.
    const struct {
        int row;
        const char* name;
    } cases[] = {
        {0, "PROFILESET/PROFILE 01"}, {2, "Games"}, {8, "PROFILESET/PROFILE 09"}, {9, "PROFILESET/PROFILE 10"}};
    for (const auto& c : cases) {
        EXPECT_EQ(panel->rowName(c.row), QString::fromUtf8(c.name)) << c.row;
    }
    EXPECT_EQ(panel->workingCopy().highlighted(), 2);
    for (int row = 0; row < PROFILE_COUNT; ++row) {
        EXPECT_EQ(button(*panel, QStringLiteral("auto%1").arg(row).toLatin1())->latched(), row == 2) << row;
    }
    EXPECT_EQ(panel->size(), QSize(536, 416));
}

// An AUTO box that is off lights up under the pointer, and that face is not the one it shows when on.
TEST_F(ProfileSetDlgTest, AutoBoxesShowOffHoveredAndOnApart) {
    const auto panel = openPanel();
    CBitmapBtn2* box = button(*panel, "auto0");
    // Brings each picture to the same pixel format, so that a difference comes from what is drawn.
    const auto shown = [box] { return box->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage off = shown();
    // Sent straight to the box, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(3, 3), box->mapToGlobal(QPointF(3, 3)), box->mapToGlobal(QPointF(3, 3)));
    QCoreApplication::sendEvent(box, &enter);
    const QImage hovered = shown();
    test::click(*panel, "auto0");
    ASSERT_TRUE(box->latched());
    const QImage on = shown();
    EXPECT_NE(hovered, off);
    EXPECT_NE(on, hovered);
    EXPECT_NE(on, off);
}

TEST_F(ProfileSetDlgTest, HighlightingRowFourAndOkMakesProfileFourCurrent) {
    const auto panel = openPanel();
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, bandPoint(4));
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(5, 5)); // outside every band: nothing
    EXPECT_EQ(panel->workingCopy().highlighted(), 4);
    EXPECT_EQ(m_shared->ProfileCurrent, 2u) << "nothing before OK";
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    QTest::keyClick(panel.get(), Qt::Key_Return);
    EXPECT_TRUE(m_notified.empty()) << "Enter and Escape do nothing";

    // Taken after the clicks and keys but before OK, so the comparison shows what OK itself
    // writes.
    const std::vector<std::uint8_t> before = bytesOf(*m_shared);
    click(*panel, "ok");
    EXPECT_EQ(m_shared->ProfileCurrent, 4u);
    std::vector<std::uint8_t> expected = before;
    // The number went from 2 to 4, which changes its lowest byte alone, and on a little-endian
    // machine that byte comes first.
    expected[offsetof(SettingsBlock, ProfileCurrent)] = 4;
    EXPECT_EQ(bytesOf(*m_shared), expected) << "nothing else changed";
    EXPECT_EQ(m_notified, std::vector<quintptr>{panel_notify::CLOSE});
}

TEST_F(ProfileSetDlgTest, AProgramChosenInAnyFolderIsStoredByItsFileNameAlone) {
    const auto panel = openPanel();
    QDir(m_dir.path()).mkpath(QStringLiteral("deep/folder"));
    const struct {
        int row;
        QString path;
        const char16_t* stored;
    } cases[] = {
        {0, writeFile(QStringLiteral("foo.exe"), {}), u"foo.exe"},
        {5, writeFile(QStringLiteral("deep/folder/foo.exe"), {}), u"foo.exe"},
        {9, writeFile(QStringLiteral("deep/tool"), {}), u"tool"},
    };
    for (const auto& c : cases) {
        QString startFolder;
        // Queued first, because the double click does not return until the chooser has been
        // answered. The callback notes the folder the chooser opened in.
        setNextModalAnswer(chooseFile(c.path, [&](QFileDialog& files) { startFolder = files.directory().path(); }));
        QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, programPoint(c.row));
        EXPECT_EQ(startFolder, QLatin1String(PROGRAMS_FOLDER));
        EXPECT_EQ(fieldText(panel->workingCopy().profile(c.row).Exe), std::u16string_view(c.stored)) << c.row;
    }
    // A name typed into the chooser is bound whether or not such a file exists here.
    setNextModalAnswer([](QDialog& dialog) {
        // The cast to a reference throws if another kind of dialog has opened.
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        if (files.fileMode() != QFileDialog::AnyFile) {
            ADD_FAILURE() << "the chooser takes only existing files";
            // Closes the chooser, so that the double click can return and the test can report the
            // failure.
            files.reject();
            return;
        }
        // This is the object name of the name field in Qt's own file dialog, so the test needs
        // that dialog and not the desktop's.
        auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("notepad.exe"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, programPoint(3));
    EXPECT_EQ(fieldText(panel->workingCopy().profile(3).Exe), u"notepad.exe");

    setNextModalAnswer([](QDialog& dialog) { dialog.reject(); });
    QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, programPoint(0));
    EXPECT_EQ(fieldText(panel->workingCopy().profile(0).Exe), u"foo.exe") << "a cancelled chooser changes nothing";
    // The bindings are in the working copy so far; without OK the shared block keeps its empty
    // field.
    EXPECT_EQ(fieldText(m_shared->Profiles[0].Exe), u"");
}

TEST_F(ProfileSetDlgTest, CancelAfterEveryKindOfEditLeavesTheSharedImageAlone) {
    auto file = std::make_unique<ProfileRecord>();
    setFieldText(file->Name, u"Imported");
    const QString profileFile = writeFile(QStringLiteral("in.prof"), bytesOf(*file));
    const std::vector<std::uint8_t> before = bytesOf(*m_shared);

    const auto panel = openPanel();
    // Each kind of edit gets its own row, so that they can be checked apart: switching in 7, a
    // program in 3, an import in 6 and a reset in 1.
    click(*panel, "auto7");
    setNextModalAnswer(chooseFile(writeFile(QStringLiteral("bound"), {})));
    QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, programPoint(3));
    // Import fills the highlighted row, so row 6 has to be picked before it.
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, bandPoint(6));
    setNextModalAnswer(chooseFile(profileFile));
    click(*panel, "import");
    click(*panel, "reset1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_notified.empty(); }, 3000));
    EXPECT_EQ(m_notified, std::vector<quintptr>{panel_notify::CONFIRM});
    // The panel has only asked so far; the row is cleared by this answer.
    panel->ConfirmProfileReset(true);
    EXPECT_EQ(panel->workingCopy().profile(7).AutoSwitch, 1u);
    EXPECT_EQ(fieldText(panel->workingCopy().profile(3).Exe), u"bound");
    EXPECT_EQ(panel->rowName(6), QStringLiteral("Imported"));
    // The fixture put 0x21 here, so 0 shows that the reset took place.
    EXPECT_EQ(panel->workingCopy().profile(1).Buttons[1][1].FunctionCode, 0);

    click(*panel, "cancel");
    EXPECT_EQ(m_notified.back(), panel_notify::CLOSE);
    EXPECT_EQ(bytesOf(*m_shared), before);
    // Showing the panel again loads the working copy anew from the shared block, which discards
    // the cancelled edits.
    panel->hide();
    panel->show();
    EXPECT_EQ(bytesOf(panel->workingCopy().block()), before) << "showing again shows the shared state";
    EXPECT_FALSE(button(*panel, "auto7")->latched());
}

TEST_F(ProfileSetDlgTest, ResetAsksAfterItsDelayAndEmptiesTheRowOnlyWhenConfirmed) {
    for (const bool confirmed : {false, true}) {
        // A code left from the first pass would end the wait below at once.
        m_notified.clear();
        const auto panel = openPanel();
        click(*panel, "reset2");
        // The button stays down while the question is open, and comes up after either answer.
        EXPECT_TRUE(button(*panel, "reset2")->latched());
        EXPECT_EQ(panel->pendingReset(), 2);
        EXPECT_TRUE(m_notified.empty()) << "the question comes after the delay";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_notified.empty(); }, 3000));
        EXPECT_EQ(m_notified, std::vector<quintptr>{panel_notify::CONFIRM});

        const std::vector<std::uint8_t> before = bytesOf(panel->workingCopy().profile(2));
        panel->ConfirmProfileReset(confirmed);
        const std::vector<std::uint8_t> after = bytesOf(panel->workingCopy().profile(2));
        if (confirmed) {
            // A reset clears the whole record, name and switching included. The row therefore goes
            // back to its default name, 03 for row 2, and its AUTO box goes off.
            EXPECT_TRUE(std::ranges::all_of(after, [](std::uint8_t byte) { return byte == 0; }));
            EXPECT_EQ(panel->rowName(2), QStringLiteral("PROFILESET/PROFILE 03"));
            EXPECT_FALSE(button(*panel, "auto2")->latched());
        } else {
            EXPECT_EQ(after, before) << "declined";
            // The fixture turned switching on for this row, and a declined reset leaves it on.
            EXPECT_TRUE(button(*panel, "auto2")->latched());
        }
        EXPECT_FALSE(button(*panel, "reset2")->latched()) << confirmed;
        // No reset is pending.
        EXPECT_EQ(panel->pendingReset(), -1);
    }
}

TEST_F(ProfileSetDlgTest, AResetPendingWhenThePanelClosesIsDropped) {
    for (const char* closer : {"ok", "cancel"}) {
        m_notified.clear();
        const auto panel = openPanel();
        click(*panel, "reset4");
        click(*panel, closer);
        // Closing comes before the delay has run out, so CLOSE is the one code sent and the
        // question is never asked.
        EXPECT_EQ(m_notified, std::vector<quintptr>{panel_notify::CLOSE}) << closer;
        EXPECT_EQ(panel->pendingReset(), -1);
        EXPECT_FALSE(button(*panel, "reset4")->latched());
        // An answer that comes after closing finds no pending row. Row 4 must keep the 0x24 it got
        // from the fixture.
        panel->ConfirmProfileReset(true);
        EXPECT_NE(panel->workingCopy().profile(4).Buttons[1][4].FunctionCode, 0) << "a late answer resets nothing";
    }
}

TEST_F(ProfileSetDlgTest, ExportThenImportIntoAnotherRowGivesAByteIdenticalCopy) {
    // The desktop's documents folder, as its user-dirs file names it.
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    // The folder name has a space in it, so the quoted path has to be read as a whole.
    QDir(m_dir.path()).mkpath(QStringLiteral("My Documents"));
    const QString documents = m_dir.filePath(QStringLiteral("My Documents"));
    writeFile(QStringLiteral("config/user-dirs.dirs"), toBytes("XDG_DOCUMENTS_DIR=\"" + documents + "\"\n"));
    // The desktop looks for user-dirs.dirs in the folder this variable names, so it is set before
    // the panel opens a chooser.
    const test::ScopedVariable config("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toStdString());

    const auto panel = openPanel();
    click(*panel, "auto2"); // an edit not yet taken with OK is exported as it stands
    const QString path = m_dir.filePath(QStringLiteral("games"));
    QString startFolder;
    setNextModalAnswer(chooseFile(path, [&](QFileDialog& files) { startFolder = files.directory().path(); }));
    click(*panel, "export");
    EXPECT_EQ(startFolder, documents);
    // The name was chosen without an extension, and the export adds .prof.
    const QString written = path + QStringLiteral(".prof");
    ASSERT_EQ(QFile(written).size(), 526420);
    const std::vector<std::uint8_t> exported = bytesOf(panel->workingCopy().profile(2));
    // The click above turned switching off in the working copy while the shared block still has it
    // on, so the exported bytes can only be those of the working copy.
    EXPECT_EQ(panel->workingCopy().profile(2).AutoSwitch, 0u);

    // Moves the highlight from row 2 to row 8, which makes row 8 the target of the import.
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, bandPoint(8));
    setNextModalAnswer(chooseFile(written));
    click(*panel, "import");
    EXPECT_EQ(bytesOf(panel->workingCopy().profile(8)), exported);
    EXPECT_EQ(panel->rowName(8), QStringLiteral("Games"));
    EXPECT_TRUE(panel->fileMessage().isEmpty());
}

TEST_F(ProfileSetDlgTest, AFileThatCannotBeReadIsExplainedInThePanelAndChangesNothing) {
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.prof"));
    // Opening a FIFO in the usual way waits until its other end is opened, so a panel that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto panel = openPanel();
    const std::vector<std::uint8_t> before = bytesOf(panel->workingCopy().block());
    setNextModalAnswer(chooseFile(fifo));
    click(*panel, "import");
    EXPECT_EQ(panel->fileMessage(), QStringLiteral("Not a regular file: cannot open pipe.prof"));
    EXPECT_EQ(bytesOf(panel->workingCopy().block()), before);

    // A short file replaces only the bytes it holds.
    const QString shortFile = writeFile(QStringLiteral("short.prof"), {0x07, 0, 0, 0, u'X', 0});
    setNextModalAnswer(chooseFile(shortFile));
    click(*panel, "import");
    // An import that succeeds also clears the message left by the failed one.
    EXPECT_TRUE(panel->fileMessage().isEmpty());
    const ProfileRecord& imported = panel->workingCopy().profile(2);
    EXPECT_EQ(imported.DeviceMode, 7u);
    EXPECT_EQ(panel->rowName(2), QStringLiteral("Xames"));
    EXPECT_EQ(fieldText(imported.Exe), u"game.exe");
}

// A failed export says why first and names the file, not its folders, wrapped within the box left of
// OK; a FIFO chosen as the target is refused at once.
TEST_F(ProfileSetDlgTest, AFailedExportSaysWhyFirstAndFitsItsBox) {
    QDir(m_dir.path()).mkpath(QStringLiteral("a/rather/long/folder/that/would/push/the/reason/out/of/the/box"));
    const QString folder =
        m_dir.filePath(QStringLiteral("a/rather/long/folder/that/would/push/the/reason/out/of/the/box"));
    const QString fifo = folder + QStringLiteral("/pipe.prof");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto panel = openPanel();
    // The user has confirmed the replacement of what exists under that name.
    setNextModalAnswer(
        chooseFile(fifo, [](QFileDialog& dialog) { dialog.setOption(QFileDialog::DontConfirmOverwrite); }));
    click(*panel, "export");
    EXPECT_EQ(panel->fileMessage(), QStringLiteral("Not a regular file: cannot write pipe.prof"));

    // One message the panel really gave, one of ordinary length that has to wrap, and one whose
    // file name is 200 letters with no place to break.
    const QString messages[] = {
        panel->fileMessage(),
        QStringLiteral("No space left on device: cannot write the profile of the long evening game.prof"),
        QStringLiteral("File too large: cannot write ") + QString(200, QLatin1Char('x')) + QStringLiteral(".prof"),
    };
    for (const QString& message : messages) {
        const FileMessageLayout layout = fileMessageLayout(message);
        // Measures the room the wrapped text takes, with the same font and flags the layout gives.
        const QRect needed = QFontMetrics(layout.font).boundingRect(FILE_MESSAGE_BOX, layout.flags, message);
        // The reason is the text before the first colon, such as File too large.
        const QString reason = message.section(QLatin1Char(':'), 0, 0);
        // The reason has to fit on one line, so that it can be read even when the file name is too
        // long for the box.
        EXPECT_LE(QFontMetrics(layout.font).horizontalAdvance(reason), FILE_MESSAGE_BOX.width())
            << message.toStdString();
        // The name of 200 letters cannot fit, so the whole text is measured against the box for
        // the two shorter messages alone.
        if (message.size() < 100) {
            EXPECT_TRUE(FILE_MESSAGE_BOX.contains(needed)) << message.toStdString();
        }
    }
}

} // namespace
} // namespace vexa
