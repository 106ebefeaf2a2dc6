// The settings file found damaged by a save under the open main window.

#include "common/messages/program_messages.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/damaged_store.h"
#include "workbench/dialogs/warning_dlg.h"

#include <filesystem>

namespace vexa::test {
namespace {

QString text(const char* key) {
    return languageFileTexts()(QStringLiteral("WARNING"), QString::fromLatin1(key));
}

std::vector<std::filesystem::path> keptFiles() {
    std::vector<std::filesystem::path> kept;
    const std::filesystem::path store = platform::userRegistryPath();
    for (const auto& entry : std::filesystem::directory_iterator(store.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(store.filename().string() + ".damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            kept.push_back(entry.path());
        }
    }
    return kept;
}

struct Damage {
    const char* what;
    std::uintmax_t from; // where the garbage begins
};

class DamagedStoreTest : public MainWindowTest, public ::testing::WithParamInterface<Damage> {};

// APPLY finds the file damaged: it is kept aside, the whole image goes to a fresh store, the user is told
// where the old file is, and Lookout's connection reads the fresh store at its next load.
TEST_P(DamagedStoreTest, ApplyKeepsTheFileAsideAndSavesTheImageIntoAFreshStore) {
    store([](SettingsBlock& settings) {
        settings.ProfileCurrent = 1;
        settings.Profiles[1].Buttons[0][1].FunctionCode = 32;
    });
    const auto lookoutConnection = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                                            platform::Access::ReadWrite);
    ProgramSettings lookout(*lookoutConnection);
    lookout.LoadSettings();
    m_settings->setLockWait(std::chrono::milliseconds(50));
    open();
    clickKey(3);
    choose(6, 3);
    ASSERT_EQ(shown(3).FunctionCode, 84);
    damageStore(platform::userRegistryPath(), GetParam().from);

    QString line1;
    QString line2;
    // Either button closes the note; CANCEL also gives up a question to try again, should the save fail.
    answerNext("cancel", [&](QDialog& dialog) {
        const auto& warning = dynamic_cast<CWarningDlg&>(dialog);
        line1 = warning.line1();
        line2 = warning.line2();
    });
    ::testing::internal::CaptureStderr();
    click(Command::Apply);
    const std::string said = ::testing::internal::GetCapturedStderr();

    const std::vector<std::filesystem::path> kept = keptFiles();
    ASSERT_EQ(kept.size(), 1u) << said;
    ASSERT_EQ(m_asked.size(), 1u) << said;
    EXPECT_EQ(line1, text("DAMAGED"));
    EXPECT_EQ(line2, text("KEPT").arg(QString::fromStdString(kept[0].filename().string())));
    const std::unique_ptr<SettingsBlock> fresh = stored();
    EXPECT_EQ(fresh->Profiles[1].Buttons[0][3].FunctionCode, 84u) << "the change is saved";
    EXPECT_EQ(fresh->Profiles[1].Buttons[0][1].FunctionCode, 32u) << "and the rest of the image with it";
    EXPECT_EQ(fresh->ProfileCurrent, 1u);
    EXPECT_FALSE(m_settings->changedSinceLastSave());
    ASSERT_TRUE(waitFor([this] { return !m_lookout.of(UM_RELOAD_SETTINGS).empty(); }));

    lookout.LoadSettings();
    EXPECT_EQ(lookout.image().Profiles[1].Buttons[0][3].FunctionCode, 84u) << "Lookout reads the fresh store";
    EXPECT_EQ(lookout.image().Profiles[1].Buttons[0][1].FunctionCode, 32u);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, DamagedStoreTest,
                         ::testing::Values(Damage{"Header", 0}, Damage{"PagesAfterTheFirst", 65536}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace vexa::test
