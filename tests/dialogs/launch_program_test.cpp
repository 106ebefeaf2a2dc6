/*
 * Drives the program-launch dialog as a user would, with real files in a temporary folder and
 * scripted answers to the file dialogs. An answer is queued with setNextModalAnswer before the
 * click or runModal that opens the modal dialog, because that call returns after the dialog has
 * been answered. The path of a chosen program is there at once, while its description comes later
 * from a background lookup, so the tests wait with descriptionShown before they read it. Results
 * are checked in the dialog's public fields and in the ButtonRecord that StoreInto fills.
 */
#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/eventually.h"
#include "tests/support/pe_builder.h"
#include "workbench/controls/modal_run.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/dialogs/function_records.h"
#include "workbench/dialogs/launch_program.h"
#include "workbench/dialogs/program_file_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>

namespace vexa {
namespace {

using test::chooseFile;
using test::click;

// Returns the full path of the new file. The default permissions leave out the execute bit, so a
// file counts as a program on its permissions only if the caller asks for that.
QString writeFile(const QTemporaryDir& dir, const QString& name, const std::vector<std::uint8_t>& bytes,
                  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
    file.setPermissions(permissions);
    return path;
}

// A Windows program describing itself as `description` in the string table 040904b0.
std::vector<std::uint8_t> describedProgram(const std::u16string& description) {
    // The translation value and the table's name hold the same two halves in opposite order:
    // 0x04B0 and 0x0409 here, 0409 and 04b0 in the name. If they disagreed, a reader that goes by
    // the translation would look for a table that is not there.
    return test::windowsExecutable(
        test::versionResource({{u"040904b0", {{u"FileDescription", description}}}}, {0x04B00409}));
}

// Counts the paint events of a window.
class PaintCounter : public QObject {
public:
    // The window must outlive the counter, because the destructor still calls into it to take the
    // filter off.
    explicit PaintCounter(QWidget& window) : m_window(window) { m_window.installEventFilter(this); }
    ~PaintCounter() override { m_window.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false passes the event on, so the window still paints as usual while it is
        // being counted.
        return false;
    }
    int count = 0;

private:
    QWidget& m_window;
};

// Lets the dialog's loop deliver the description of the program chosen last.
bool descriptionShown(CLaunchProgram& dialog) {
    // The condition also holds when no lookup was started, so a true result says something only
    // after a program has been chosen.
    return test::eventually([&] {
        QCoreApplication::processEvents();
        return !dialog.DescriptionPending();
    });
}

ModalAnswer cancelFileDialog() {
    return [](QDialog& dialog) { dialog.reject(); };
}

class LaunchProgramTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so files of the same name in two tests do not
    // meet, and the folder is removed with the fixture.
    QTemporaryDir m_dir;
};

// The description and the path can only be shown (BROWSE changes them), so they are text on the dialog's
// dark body, light on dark, not boxes that look like fields to type in.
TEST_F(LaunchProgramTest, TheProgramsNameAndPathAreShownAsText) {
    CLaunchProgram dialog(nullptr, test::keyName);
    dialog.m_strDescription = QStringLiteral("Gadget Studio");
    dialog.m_strPath = QStringLiteral("/opt/gadget/gadget.exe");
    dialog.show();
    // The layout boxes are used directly as pixel positions in this image, which fits as long as
    // the device pixel ratio is 1.
    const QImage shown = dialog.grab().toImage();
    for (const QRect& box : {layout::program_launch::DESCRIPTION_BOX, layout::program_launch::PATH_BOX}) {
        int light = 0;
        int dark = 0;
        // QRect's bottom() and right() are the last row and column inside the box, hence <=. A box
        // with top 10 and height 5 has bottom 14, so the loops visit exactly width times height
        // pixels, the number halved in the check below.
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                // Greys from 70 to 160 count for neither side, so the blended edges of letters do
                // not tip either check.
                const int grey = qGray(shown.pixel(x, y));
                light += grey > 160 ? 1 : 0;
                dark += grey < 70 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, box.width() * box.height() / 2) << box.y() << ": no light box";
        EXPECT_GT(light, 20) << box.y() << ": the text shows";
    }
}

TEST_F(LaunchProgramTest, BrowseStartsAtTheKeysProgramAndShowsTheChosenOnesDescription) {
    const QString old = writeFile(m_dir, QStringLiteral("old.exe"), describedProgram(u"Old Tool"));
    const QString gadget = writeFile(m_dir, QStringLiteral("gadget.exe"), describedProgram(u"Gadget Editor"));
    auto record = std::make_unique<ButtonRecord>();
    storeProgramLaunch(*record, {old.toStdU16String(), u"Old Tool"});

    CLaunchProgram dialog(nullptr, test::keyName);
    dialog.SetFrom(*record);
    // Both fields are read without waiting, so SetFrom has to supply the title itself rather than
    // leave it to a lookup.
    EXPECT_EQ(dialog.m_strPath, old);
    EXPECT_EQ(dialog.m_strDescription, QStringLiteral("Old Tool"));
    dialog.show();
    QString startFolder;
    QStringList preselected;
    // chooseFile runs this before it selects `gadget`, so the preselection seen is the dialog's
    // own. The captured locals are still alive, because the answer runs during the click below.
    setNextModalAnswer(chooseFile(gadget, [&](QFileDialog& files) {
        startFolder = files.directory().absolutePath();
        preselected = files.selectedFiles();
    }));
    click(dialog, "browse");
    EXPECT_EQ(startFolder, m_dir.path());
    EXPECT_EQ(preselected, QStringList{old});
    EXPECT_EQ(dialog.m_strPath, gadget);
    ASSERT_TRUE(descriptionShown(dialog));
    EXPECT_EQ(dialog.m_strDescription, QStringLiteral("Gadget Editor"));

    dialog.StoreInto(*record);
    EXPECT_EQ(record->FunctionCode, static_cast<std::uint8_t>(FunctionCode::APP));
    EXPECT_EQ(programLaunchOf(*record).path, gadget.toStdU16String());
    EXPECT_EQ(programLaunchOf(*record).title, u"Gadget Editor");
}

TEST_F(LaunchProgramTest, AFileWithoutADescriptionGivesAnEmptyOne) {
    // Every resource directory names the root as its sub-directory: a walk that never ends unless bounded.
    std::vector<std::uint8_t> looped = describedProgram(u"Hidden");
    for (std::size_t directory = 0; directory < 3; ++directory) {
        // A resource directory is a 16-byte header followed by 8-byte entries. With one entry
        // each, the three directories lie 24 bytes apart, and the entry's offset field starts at
        // 16 + 4 = 20, so the fields patched are at 20, 44 and 68 from the start of the resources.
        const std::size_t entry = test::RESOURCE_FILE_OFFSET + directory * 24 + 20;
        // The field is little-endian, so these four bytes make 0x80000000: the high bit marks a
        // sub-directory and the other bits give its offset, 0, which is the root.
        looped[entry] = looped[entry + 1] = looped[entry + 2] = 0;
        looped[entry + 3] = 0x80;
    }
    // The looped file does contain a description, "Hidden", which the bounded walk must not come
    // up with. The garbage file has the right first two bytes but ends after eight, so a reader
    // that goes by the signature alone would run past its end.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } files[] = {
        {"plain.exe", test::windowsExecutable({})},
        {"looped.exe", looped},
        {"garbage.exe", {'M', 'Z', 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x7F}},
        {"empty.exe", {}},
    };
    for (const auto& file : files) {
        const QString path = writeFile(m_dir, QString::fromLatin1(file.name), file.bytes);
        CLaunchProgram dialog(nullptr, test::keyName);
        // Starts with some text, so that an empty description at the end proves the old one was
        // cleared.
        dialog.m_strDescription = QStringLiteral("previous");
        dialog.show();
        setNextModalAnswer(chooseFile(path));
        click(dialog, "browse");
        EXPECT_EQ(dialog.m_strPath, path) << file.name;
        ASSERT_TRUE(descriptionShown(dialog)) << file.name;
        EXPECT_TRUE(dialog.m_strDescription.isEmpty()) << file.name;
    }
}

// The lookup of a description runs beside the dialog, which paints and answers meanwhile; a program
// chosen again before it ends is described by its own lookup, and OK waits for it.
TEST_F(LaunchProgramTest, TheDescriptionIsLookedUpWhileTheDialogGoesOn) {
    const QString first = writeFile(m_dir, QStringLiteral("first"), {});
    const QString second = writeFile(m_dir, QStringLiteral("second"), {});
    std::promise<void> release;
    // Both lookups wait for the same release, which a shared_future allows and a plain future does
    // not. It can also be copied, as a callable kept in a std::function must be.
    const std::shared_future<void> released = release.get_future().share();
    // Atomic because the lookup increments it on another thread while the test reads it.
    std::atomic<int> lookups{0};
    const CLaunchProgram::DescriptionLookup slow = [&, released](const std::string& path) {
        ++lookups;
        released.wait();
        // Takes the part after the last slash, so a path ending in "/second" gives "Described
        // second" and the answer tells which lookup it came from.
        return u"Described " + QString::fromStdString(path).section(QLatin1Char('/'), -1).toStdU16String();
    };
    CLaunchProgram dialog(nullptr, test::keyName, slow);
    dialog.show();
    setNextModalAnswer(chooseFile(first));
    click(dialog, "browse");
    // Waits until the lookup has really begun. From here on it is blocked, so the checks below see
    // the dialog in the middle of a lookup.
    ASSERT_TRUE(test::eventually([&] { return lookups == 1; }));
    EXPECT_TRUE(dialog.DescriptionPending());
    EXPECT_TRUE(dialog.m_strDescription.isEmpty());
    // Declared after the dialog, so it is destroyed first and removes its filter from a window
    // that still exists.
    PaintCounter paints(dialog);
    dialog.update();
    ASSERT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        return paints.count > 0;
    })) << "the window paints while the lookup runs";

    setNextModalAnswer(chooseFile(second));
    click(dialog, "browse");
    // Released after the second choice, so the first lookup was still unanswered when it was
    // replaced. The test handles no events between this and StoreInto, which therefore has to
    // obtain the title itself.
    release.set_value();
    auto record = std::make_unique<ButtonRecord>();
    dialog.StoreInto(*record);
    EXPECT_EQ(programLaunchOf(*record).path, second.toStdU16String());
    EXPECT_EQ(programLaunchOf(*record).title, u"Described second");
    ASSERT_TRUE(descriptionShown(dialog));
    EXPECT_EQ(dialog.m_strDescription, QStringLiteral("Described second")) << "the first lookup's answer is dropped";
}

TEST_F(LaunchProgramTest, CancelLeavesTheKeyAloneEvenAfterBrowse) {
    const QString gadget = writeFile(m_dir, QStringLiteral("gadget.exe"), describedProgram(u"Gadget Editor"));
    auto record = std::make_unique<ButtonRecord>();
    storeProgramLaunch(*record, {u"/usr/bin/old", u"Old"});
    const ButtonRecord before = *record;

    CLaunchProgram dialog(nullptr, test::keyName);
    dialog.SetFrom(*record);
    // Two answers are nested: the outer one is used up when the program dialog opens, and the one
    // queued inside it then serves the file dialog that the click on browse opens.
    setNextModalAnswer([&](QDialog& shown) {
        setNextModalAnswer(chooseFile(gadget));
        click(shown, "browse");
        click(shown, "cancel");
    });
    const int result = runModal(dialog);
    EXPECT_EQ(result, 2);
    // Stores on OK alone, as a caller of the dialog would. The comparison below thus also shows
    // that SetFrom, Browse and Cancel leave the record as it was.
    if (result == SkinnedDialog::RESULT_OK) {
        dialog.StoreInto(*record);
    }
    EXPECT_EQ(std::memcmp(record.get(), &before, sizeof before), 0);
}

TEST_F(LaunchProgramTest, ACancelledOpenDialogChangesNothing) {
    CLaunchProgram dialog(nullptr, test::keyName);
    dialog.m_strPath = QStringLiteral("/usr/bin/old");
    dialog.m_strDescription = QStringLiteral("Old");
    dialog.show();
    setNextModalAnswer(cancelFileDialog());
    click(dialog, "browse");
    EXPECT_EQ(dialog.m_strPath, QStringLiteral("/usr/bin/old"));
    EXPECT_EQ(dialog.m_strDescription, QStringLiteral("Old"));
}

TEST_F(LaunchProgramTest, OkStoresALongPathCutTo259Units) {
    QString longPath = QStringLiteral("/opt");
    // "/opt" has 4 characters and "/folder" 7, so 42 rounds give 298 and the 43rd gives 305, which
    // is then cut to exactly 300. Storing drops the last 41 of them.
    while (longPath.size() < 300) {
        longPath += QStringLiteral("/folder");
    }
    longPath = longPath.left(300);
    auto record = std::make_unique<ButtonRecord>();
    CLaunchProgram dialog(nullptr, test::keyName);
    dialog.m_strPath = longPath;
    dialog.m_strDescription = QString(300, QLatin1Char('d'));
    setNextModalAnswer([](QDialog& shown) { click(shown, "ok"); });
    ASSERT_EQ(runModal(dialog), 1);
    dialog.StoreInto(*record);
    EXPECT_EQ(QString::fromStdU16String(textFieldContent(record->ProgramPath)), longPath.left(259));
    EXPECT_EQ(textFieldContent(record->ProgramTitle).size(), 259u);
}

TEST_F(LaunchProgramTest, TheOpenDialogStartsWithTheFilterThatShowsTheCurrentProgram) {
    const auto fresh = createProgramFileDialog(nullptr, QString());
    EXPECT_EQ(fresh->nameFilters(), (QStringList{QStringLiteral("Programs (*)"), QStringLiteral("exe files (*.exe)")}));
    EXPECT_EQ(fresh->selectedNameFilter(), QStringLiteral("Programs (*)"));
    EXPECT_EQ(fresh->directory().absolutePath(), QStringLiteral("/usr/bin"));
    EXPECT_EQ(fresh->fileMode(), QFileDialog::ExistingFile);

    // The upper-case suffix checks that the choice of filter ignores case.
    const QString game = writeFile(m_dir, QStringLiteral("Game.EXE"), {'M', 'Z'});
    const auto windows = createProgramFileDialog(nullptr, game);
    EXPECT_EQ(windows->selectedNameFilter(), QStringLiteral("exe files (*.exe)"));
    EXPECT_EQ(windows->defaultSuffix(), QStringLiteral("exe"));
    EXPECT_EQ(windows->directory().absolutePath(), m_dir.path());
}

// The names the dialog lists in its folder once they are `expected` (it reads folders in the background),
// or the names it lists after ten seconds.
QStringList listedNames(QFileDialog& dialog, const QStringList& expected) {
    // The name is that of a child in Qt's own file dialog. If it is not found, the empty list
    // returned here fails the caller's comparison.
    QListView* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (list == nullptr) {
        return {};
    }
    QStringList names;
    // The result is dropped because the caller compares the returned names itself, and a failure
    // then prints what was really listed.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            names.clear();
            // The model is a tree of folders, so the rows are counted below the view's root index,
            // the folder being shown.
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row) {
                names << list->model()->index(row, 0, root).data().toString();
            }
            // Sorting makes the result independent of the view's order, so `expected` must be
            // given sorted too.
            names.sort();
            return names == expected;
        },
        10000));
    return names;
}

TEST_F(LaunchProgramTest, TheFiltersShowProgramsOrWindowsPrograms) {
    const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    writeFile(m_dir, QStringLiteral("tool"), {'#', '!'}, executable);
    writeFile(m_dir, QStringLiteral("notes.txt"), {'n'});
    writeFile(m_dir, QStringLiteral("game.exe"), {'M', 'Z'});
    // The dialog starts elsewhere: a file it selects stays listed whatever the filter.
    const QTemporaryDir elsewhere;
    const auto dialog =
        createProgramFileDialog(nullptr, writeFile(elsewhere, QStringLiteral("old"), {'#', '!'}, executable));
    dialog->setDirectory(m_dir.path());
    dialog->show();
    // Neither notes.txt nor game.exe has the execute bit, which leaves "tool" under the first
    // filter.
    EXPECT_EQ(listedNames(*dialog, {QStringLiteral("tool")}), QStringList{QStringLiteral("tool")});

    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    // A key press counts as the user's choice, for which the combo box emits its activated signal;
    // setting the index in code would not.
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("exe files (*.exe)"));
    EXPECT_EQ(listedNames(*dialog, {QStringLiteral("game.exe")}), QStringList{QStringLiteral("game.exe")});
}

} // namespace
} // namespace vexa
