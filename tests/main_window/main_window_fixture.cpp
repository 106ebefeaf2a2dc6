/*
 * Sets up the surroundings of the main window for a test and works the window as a user would,
 * with clicks on keys, menu items and dialog buttons. A test prepares the settings file, calls
 * open(), then clickKey() and choose(), and looks at the result in shown() for the image in memory
 * or in stored() for the file. The window and the fixture share m_settings, while the helpers that
 * read or write the file use connections of their own. Messages and menus take effect through the
 * event loop, so the helpers wait for the visible result before they return.
 */
#include "tests/main_window/main_window_fixture.h"

#include "common/messages/program_messages.h"
#include "tests/support/stored_settings.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/modal_run.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/controls/sub_bmp_menu.h"
#include "workbench/dialogs/warning_dlg.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTest>

namespace vexa::test {

std::vector<BusMessage> LookoutStandIn::of(std::uint32_t message) const {
    std::vector<BusMessage> found;
    for (const BusMessage& entry : received) {
        if (entry.message == message) {
            found.push_back(entry);
        }
    }
    return found;
}

void MainWindowTest::SetUp() {
    TempEnvironment::SetUp();
    m_registry = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                          platform::Access::ReadWrite);
    // A failed assertion leaves SetUp at once. gtest then skips the test body but still runs
    // TearDown, which therefore has to cope with a window and a bus that were never made.
    ASSERT_NE(m_registry, nullptr);
    m_settings = std::make_unique<ProgramSettings>(*m_registry);
    m_bus = std::make_unique<platform::LocalBus>(m_loop);
    m_lookoutWindow = m_bus->createWindow(m_lookout, "CorvidMon", "VexaLookout");
    m_shell = platform::createShellRecorder([] { return 0; },
                                            [this](const std::string& line) { m_shellLines.push_back(line); });
    m_keyNames = platform::createUsKeyLayout();
    // The menu opens at the pointer; here it has room below and to the right.
    QCursor::setPos(300, 250);
}

void MainWindowTest::TearDown() {
    // The window goes first because it was built on the bus, the settings and the shell; the
    // environment goes last.
    m_window.reset();
    // An answer that was never used holds a pointer to this fixture and must not outlive it.
    clearModalAnswers();
    // The menu items are shared beyond this fixture, so they are emptied for the next test.
    BmpMenuItems().clear();
    m_bus.reset();
    TempEnvironment::TearDown();
}

// Reads through a new connection, so the result is what was really saved and not what m_settings
// holds in memory.
std::unique_ptr<SettingsBlock> MainWindowTest::stored() {
    const auto reader =
        platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser, platform::Access::ReadOnly);
    return loadImage(*reader);
}

// Loads the whole image, lets the caller change it and saves it back, so fields the caller leaves
// alone keep their stored values. The image in m_settings is not touched. A failed assertion here
// ends only this helper; the test goes on.
void MainWindowTest::store(const std::function<void(SettingsBlock&)>& change) {
    const auto writer = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                                 platform::Access::ReadWrite);
    const auto settings = loadImage(*writer);
    change(*settings);
    ASSERT_TRUE(saveImage(*settings, *writer).saved);
}

void MainWindowTest::storeLanguage(std::uint32_t language) {
    const auto writer = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                                 platform::Access::ReadWrite);
    // Four bytes with the lowest first: language 2 becomes 2, 0, 0, 0. Only the low 8 bits are
    // kept, so values above 255 do not fit.
    const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(language), 0, 0, 0};
    ASSERT_TRUE(writer->openKey("Software\\Ravezidurir\\Setting", platform::OpenMode::Create)
                    ->writeValue("Language", platform::REG_BINARY, bytes));
}

// Plays the other program's part: it saves the switch through its own connection, then reports it
// to the window. The window must be open, and the profile must be a valid index, since it is used
// unchecked.
void MainWindowTest::lookoutSwitches(int profile, int layer) {
    const auto connection = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                                     platform::Access::ReadWrite);
    ProgramSettings lookout(*connection);
    lookout.LoadSettings();
    lookout.image().ProfileCurrent = static_cast<std::uint32_t>(profile);
    lookout.image().Profiles[profile].Keymap = static_cast<std::uint32_t>(layer);
    // Saved before the message is posted, so the file already agrees with the report when the
    // window handles it.
    ASSERT_TRUE(lookout.SaveSettings().saved);
    m_bus->postMessage(m_window->busWindow(), UM_PROFILE_CHANGED, static_cast<platform::WParam>(profile), layer);
    ASSERT_TRUE(waitFor(
        [this, profile, layer] { return m_settings->currentProfile() == profile && m_window->shownLayer() == layer; }));
}

// Replaces m_settings, so it has to come before open(): an open window would be left with the
// destroyed object. The image is copied across, so what was in memory stays, and the connection is
// kept in a member because the new settings are built on it.
void MainWindowTest::makeStoreReadOnly() {
    m_readOnly =
        platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser, platform::Access::ReadOnly);
    ASSERT_NE(m_readOnly, nullptr);
    auto settings = std::make_unique<ProgramSettings>(*m_readOnly);
    settings->image() = m_settings->image();
    m_settings = std::move(settings);
}

// Prepares the answer to the next modal dialog, so it must be called before the click that opens
// one. The button is a child's object name; only the pointer is kept until the dialog runs, so
// pass a literal.
void MainWindowTest::answerNext(const char* button, std::function<void(QDialog&)> act) {
    setNextModalAnswer([this, button, act](QDialog& dialog) {
        const auto* warning = dynamic_cast<const CWarningDlg*>(&dialog);
        m_asked.push_back(
            {QString::fromLatin1(dialog.metaObject()->className()), warning != nullptr ? warning->line1() : QString()});
        // Runs before the click, while the dialog is still open and its texts can be read.
        if (act) {
            act(dialog);
        }
        QWidget* child = dialog.findChild<QWidget*>(QString::fromLatin1(button));
        ASSERT_NE(child, nullptr) << button;
        QTest::mouseClick(child, Qt::LeftButton);
    });
}

CTarnSettingDlg& MainWindowTest::open(PanelFactory panels) {
    m_window = std::make_unique<CTarnSettingDlg>(MainWindowParts{*m_bus,
                                                                 *m_settings,
                                                                 *m_shell,
                                                                 languageFileTexts(),
                                                                 std::move(panels),
                                                                 *m_keyNames,
                                                                 {},
                                                                 {},
                                                                 [this](const QWidget&) { return m_workArea; }});
    m_window->show();
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    return *m_window;
}

void MainWindowTest::click(Command command) {
    QTest::mouseClick(m_window->commands().button(command), Qt::LeftButton);
}

void MainWindowTest::clickKey(int slot) {
    if (slot == ENTER_SLOT) {
        // Inside the Enter key's lower bar, which every variant's shape covers.
        CRgnButton* enter = m_window->keyboard().enterButton();
        QTest::mouseClick(enter, Qt::LeftButton, {}, QPoint(enter->width() / 2, enter->height() - 10));
        return;
    }
    QTest::mouseClick(m_window->keyboard().keyButton(slot), Qt::LeftButton);
}

// Picks from the menu that clickKey() opened. A negative subItem clicks the item itself; otherwise
// the item's submenu is opened first and the choice made there.
void MainWindowTest::choose(int position, int subItem) {
    CBmpMenu* menu = m_window->keyMenu();
    ASSERT_NE(menu, nullptr);
    if (subItem < 0) {
        QTest::mouseClick(menu->itemButton(position), Qt::LeftButton);
    } else {
        // Straight to the item: offscreen, a pointer moved by position would reach the main window under it.
        CBitmapBtn* item = menu->itemButton(position);
        const QPointF inside(item->width() / 2.0, item->height() / 2.0);
        QMouseEvent move(QEvent::MouseMove, inside, item->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(item, &move);
        ASSERT_TRUE(waitFor([menu] { return menu->openSubMenu() != nullptr; }));
        QTest::mouseClick(menu->openSubMenu()->itemButton(subItem), Qt::LeftButton);
    }
    // Once the menu is gone the choice has been dealt with, and the test can look at shown().
    ASSERT_TRUE(waitFor([this] { return m_window->keyMenu() == nullptr; }));
}

// Keeps handling events while it waits, returns as soon as the condition holds, and gives false
// after 5000 ms.
bool MainWindowTest::waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 5000);
}

// Refers into the live image, for the active profile and the layer the window shows, so the window
// must be open. Fetch it anew after a switch of profile or layer, as the old reference stays with
// the old record.
ButtonRecord& MainWindowTest::shown(int slot) {
    return activeProfile(m_settings->image()).Buttons[m_window->shownLayer()][slot];
}

} // namespace vexa::test
