/*
 * Drives a desktop session made of separate processes on a private X display and checks the
 * results from outside. SetUp brings up the display, the bus, the driver and Lookout in that
 * order, and TearDown ends them in reverse. openWorkbench must run before the menu, editor and
 * APPLY helpers, because it fills m_main, the origin from which they work out screen positions.
 * Effects are read back from Lookout's output, the injected-input log, the driver's key mask and
 * the settings store. The other processes act in their own time, so results are polled with a time
 * limit.
 */
#include "tests/workbench_process/workbench_desktop.h"

#include "common/keyboard/key_code_tables.h"
#include "lookout/lookout_ids.h"
#include "platform/registry/registry.h"
#include "tests/device/request_record.h"
#include "tests/support/file_lines.h"
#include "tests/support/stored_settings.h"
#include "workbench/controls/bmp_menu_layout.h"
#include "workbench/controls/keyboard_layout.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/main/main_panels.h"

#include <QCoreApplication>

#include <algorithm>
#include <sstream>
#include <utility>
// Xlib defines None, Bool and Status as macros, so it comes last.
#include <X11/Xlib.h>

namespace vexa::test {

using namespace platform;

namespace {

// openWorkbench waits for a bus window with this title to appear and exitLookout for it to vanish.
// With a wrong title the first would time out, while the second would pass at once.
constexpr char WORKBENCH_TITLE[] = "Vexa Workbench";

// "<ms> key <vk> <scan> <flags>": the time apart from the rest.
InjectedLine injectedLine(const std::string& line) {
    // "152 key 0x43 0x00 1" becomes the text "key 0x43 0x00 1" at 152 ms. A line without a blank
    // is kept whole, at time 0.
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        return {line, 0};
    }
    // The leading "0" lets an empty time parse as 0, where std::stol would throw; the base stays
    // decimal, so "0152" is still 152.
    return {line.substr(blank + 1), std::stol("0" + line.substr(0, blank))};
}

// Size first, then corner: a 300 by 200 window at (10, 20) gives "300x200+10+20".
std::string describe(const QRect& window) {
    std::ostringstream text;
    text << window.width() << "x" << window.height() << "+" << window.x() << "+" << window.y();
    return text.str();
}

std::string describe(const std::vector<QRect>& windows) {
    std::string text;
    for (const QRect& window : windows) {
        text += (text.empty() ? "" : ", ") + describe(window);
    }
    return text;
}

} // namespace

bool marked(int keyCode) {
    std::istringstream codes(command("mask"));
    for (std::string code; codes >> code;) {
        // Whole codes are compared, so key code 1 is not found in a mask that holds only 12.
        if (code == std::to_string(keyCode)) {
            return true;
        }
    }
    return false;
}

// `slot` must be a valid index into the table: a negative one would turn into a huge index in the
// cast.
int keyCodeOfSlot(int slot) {
    return keyCodeTableFor(0)[static_cast<std::size_t>(slot)];
}

// `group` must be one that menuGroups() lists; for another the result is the number of groups, one
// past the last position.
int menuPosition(MenuGroup group) {
    const auto groups = menuGroups();
    return static_cast<int>(
        std::ranges::find_if(groups, [group](const MenuGroupInfo& info) { return info.group == group; }) -
        groups.begin());
}

DesktopSession WorkbenchDesktopTest::session() const {
    return {binaryDir() / "vexa-driver", {"--keyboard", "simulated"}, binaryDir() / "Lookout", true};
}

void WorkbenchDesktopTest::SetUp() {
    TempEnvironment::SetUp();
    if (!XvfbServer::installed()) {
        // The skip returns from here but TearDown still runs, so it has to cope with members that
        // were never set.
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_EQ(m_xvfb.start("1280x1024x24"), "");
    // The child processes inherit the environment, so these variables must be set before the
    // driver and Lookout start.
    setenv("DISPLAY", m_xvfb.displayName().c_str(), 1);
    setenv("VEXA_DEBUG", "1", 1);
    const DesktopSession programs = session();
    if (programs.recordInput) {
        setenv("VEXA_INPUT", ("record:" + injected().string()).c_str(), 1);
    } else {
        unsetenv("VEXA_INPUT");
    }
    unsetenv("VEXA_SHELL");
    m_pointer.emplace(m_xvfb.displayName());
    ASSERT_TRUE(m_pointer->connected());
    m_typist = XOpenDisplay(m_xvfb.displayName().c_str());
    ASSERT_NE(m_typist, nullptr);
    // A key held between its press and release stays one press, as it does on the keyboard in hand.
    XAutoRepeatOff(m_typist);
    // Xlib buffers requests; the sync makes sure the server has handled this one before the
    // session goes on.
    XSync(m_typist, False);
    ASSERT_NO_FATAL_FAILURE(displayReady());
    m_bus = std::make_unique<SocketBus>(m_loop);
    m_driver = std::make_unique<driver::DriverProcess>(programs.driver, programs.driverArguments, "/dev/null");
    ASSERT_TRUE(m_driver->serving());

    // Lookout, and the Workbench it starts, show their windows on the display; the test itself needs none.
    unsetenv("QT_QPA_PLATFORM");
    m_lookout = std::make_unique<PeerProcess>(QString::fromStdString(programs.lookout.string()), QStringList{}, true);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The window is looked up just once below, so Lookout must have got this far first.
    ASSERT_TRUE(sawLine(QStringLiteral("session notifications registered")));
    m_lookoutWindow = m_bus->findWindow(std::nullopt, "VexaLookout");
    ASSERT_NE(m_lookoutWindow, 0u);
}

void WorkbenchDesktopTest::TearDown() {
    // Comes first because it still needs the bus and the Lookout process, and so that a failure
    // while exiting also prints their output below.
    exitLookout();
    if (HasFailure() && m_lookout) {
        ADD_FAILURE() << "what Lookout and Workbench wrote:\n" << m_lookout->lines().join('\n').toStdString();
    }
    m_lookout.reset();
    m_driver.reset();
    m_bus.reset();
    m_pointer.reset();
    if (m_typist != nullptr) {
        XCloseDisplay(m_typist);
    }
    unsetenv("DISPLAY");
    unsetenv("VEXA_DEBUG");
    unsetenv("VEXA_INPUT");
    TempEnvironment::TearDown();
}

// Lookout's end takes Workbench with it.
void WorkbenchDesktopTest::exitLookout() {
    if (m_lookoutWindow == 0) {
        return;
    }
    EXPECT_TRUE(m_bus->postMessage(m_lookoutWindow, WM_COMMAND, ID_TRAY_EXIT, 0));
    EXPECT_TRUE(m_lookout->waitForExit(30000));
    // Clearing the handle makes a second call do nothing, so a test may end Lookout itself before
    // TearDown does.
    m_lookoutWindow = 0;
    EXPECT_TRUE(eventually(
        [&] {
            QCoreApplication::processEvents();
            return m_bus->findWindow(std::nullopt, WORKBENCH_TITLE) == 0;
        },
        STARTING));
}

void WorkbenchDesktopTest::openWorkbench() {
    ASSERT_TRUE(m_bus->postMessage(m_lookoutWindow, WM_COMMAND, ID_TRAY_CONFIG, 0));
    ASSERT_TRUE(eventually(
        [&] {
            QCoreApplication::processEvents();
            return m_bus->findWindow(std::nullopt, WORKBENCH_TITLE) != 0;
        },
        STARTING));
    const std::optional<QRect> main = m_pointer->waitForWindowAt(QPoint(0, 0));
    ASSERT_TRUE(main.has_value());
    // Clicks are aimed with fixed layout rectangles, which fit only a main window of exactly this
    // size.
    ASSERT_EQ(main->size(), layout::main_window::SIZE);
    m_main = *main;
}

// A window manager may place a new window first and the program then move it where it belongs, so a new
// window counts once two looks in a row find it at the same place.
std::optional<QRect> WorkbenchDesktopTest::waitForWindowBeside(const std::vector<QRect>& known) {
    std::optional<QRect> found;
    std::optional<QRect> before;
    const bool settled = eventually(
        [&] {
            QCoreApplication::processEvents();
            // The last look moves to `before` and `found` starts empty. Looks that see nothing, A,
            // B and B again settle on the fourth, with B.
            before = std::exchange(found, std::nullopt);
            for (const QRect& window : m_pointer->shownWindows()) {
                if (std::ranges::find(known, window) == known.end()) {
                    found = window;
                }
            }
            // Two looks that both found nothing compare equal too, hence the test for a value.
            return found.has_value() && found == before;
        },
        STARTING);
    return settled ? found : std::nullopt;
}

// In any stacking order: the main window raises itself when an editor closes.
bool WorkbenchDesktopTest::waitUntilOnlyShown(const std::vector<QRect>& windows) {
    return eventually(
        [&] {
            QCoreApplication::processEvents();
            const std::vector<QRect> shown = m_pointer->shownWindows();
            // Equal counts, with each expected rectangle shown exactly once, mean the two lists
            // match whatever their order. The rectangles in `windows` must therefore differ from
            // one another.
            return shown.size() == windows.size() && std::ranges::all_of(windows, [&](const QRect& window) {
                       return std::ranges::count(shown, window) == 1;
                   });
        },
        STARTING);
}

std::optional<QRect> WorkbenchDesktopTest::openKeyMenu(int slot) {
    const QPoint key = m_main.topLeft() + keyRectangles(0)[static_cast<std::size_t>(slot)].center();
    m_pointer->clickAt(key);
    return waitForWindowBeside({m_main});
}

void WorkbenchDesktopTest::pickSubMenuFunction(int slot, MenuGroup group, FunctionCode code) {
    const std::optional<QRect> menu = openKeyMenu(slot);
    ASSERT_TRUE(menu.has_value()) << "the key-function menu opens at the pointer";
    const int position = menuPosition(group);
    // Resting the pointer on the group's item is enough to open its sub-menu; nothing is clicked
    // here.
    m_pointer->moveTo(menu->topLeft() + bmpMenuItemRect(0, position, menu->size()).center());
    const std::optional<QRect> subMenu = waitForWindowBeside({m_main, *menu});
    ASSERT_TRUE(subMenu.has_value()) << "the group's sub-menu opens beside the menu";
    const auto entries = functionsOfGroup(group);
    const int index = static_cast<int>(std::ranges::find(entries, code) - entries.begin());
    const QRect item = subMenuItemRect(subMenuStyleForPosition(position), index).translated(subMenu->topLeft());
    ASSERT_TRUE(clickWhenLit(item.center(), item))
        << "sub-menu at " << describe(*subMenu) << "; shown " << describe(m_pointer->shownWindows());
    ASSERT_TRUE(waitUntilOnlyShown({m_main}))
        << "the choice closes the menus; shown " << describe(m_pointer->shownWindows());
}

std::optional<QRect> WorkbenchDesktopTest::openEditor(int slot, MenuGroup group) {
    const std::optional<QRect> menu = openKeyMenu(slot);
    if (!menu) {
        return std::nullopt;
    }
    const QRect item = bmpMenuItemRect(0, menuPosition(group), menu->size()).translated(menu->topLeft());
    if (!clickWhenLit(item.center(), item)) {
        return std::nullopt;
    }
    // The editor is recognised by its corner relative to the main window, not by being new.
    return m_pointer->waitForWindowAt(m_main.topLeft() + BELOW_WINDOW);
}

QByteArray WorkbenchDesktopTest::paintedPixels(const QRect& face) {
    // A window mapped a moment ago may not have painted yet: its area is one colour, or still changing.
    QByteArray before = m_pointer->pixels(face);
    QByteArray now;
    eventually(
        [&] {
            now = m_pointer->pixels(face);
            // The empty test must come first, since front() needs at least one byte. The last test
            // turns down an area whose bytes are all the same. If time runs out, the latest grab
            // is returned as it is.
            const bool settled = !now.isEmpty() && now == before && now.count(now.front()) != now.size();
            before = now;
            return settled;
        },
        STARTING);
    return now;
}

bool WorkbenchDesktopTest::clickWhenLit(QPoint point, const QRect& face) {
    // Taken before the pointer moves there: were it already on the control, the lit face would
    // become the baseline and no change would show.
    const QByteArray unlit = paintedPixels(face);
    bool nudged = false;
    const bool lit = eventually(
        [&] {
            // For x = 100 the pointer goes to 100, 101, 100 and so on, and the click lands
            // wherever it last stood. Both pixels must lie on the control.
            m_pointer->moveTo(point + QPoint(nudged ? 1 : 0, 0));
            nudged = !nudged;
            return m_pointer->pixels(face) != unlit;
        },
        STARTING);
    if (lit) {
        m_pointer->click();
    }
    return lit;
}

// Counts over the whole output so far, so only the difference between two calls tells of a new
// reload.
std::size_t WorkbenchDesktopTest::reloads() const {
    return static_cast<std::size_t>(std::ranges::count_if(
        m_lookout->lines(), [](const QString& line) { return line.startsWith("SendButtonSetting"); }));
}

void WorkbenchDesktopTest::applyAndWaitForLookout(int slot) {
    // Counted before the click, or a quick reload would already be included and the wait would
    // never end well.
    const std::size_t before = reloads();
    m_pointer->clickAt(m_main.topLeft() + layout::main_window::APPLY.center());
    ASSERT_TRUE(eventually(
        [&] {
            // The predicate accepts no line; the call serves only to wait for more output between
            // two counts.
            m_lookout->waitForLine([](const QString&) { return false; }, 50);
            return reloads() > before;
        },
        STARTING))
        << "Lookout loads the saved settings";
    ASSERT_TRUE(eventually([slot] { return marked(keyCodeOfSlot(slot)); }, STARTING)) << command("mask");
}

std::vector<InjectedLine> WorkbenchDesktopTest::tapAndWaitForInjected(int slot, std::size_t count) {
    const std::size_t before = linesOf(injected()).size();
    command("tap " + std::to_string(keyCodeOfSlot(slot)));
    // With 10 lines logged and `count` 4, this waits for 14. A timeout is not reported here: the
    // caller gets fewer lines and has to check.
    eventually([&] { return linesOf(injected()).size() >= before + count; }, STARTING);
    const std::vector<std::string> lines = linesOf(injected());
    std::vector<InjectedLine> tapped;
    // Begins after the lines that were there before the tap, and takes in extra ones beyond
    // `count`. The std::min keeps the start within the list.
    std::transform(lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())), lines.end(),
                   std::back_inserter(tapped), injectedLine);
    return tapped;
}

std::unique_ptr<SettingsBlock> WorkbenchDesktopTest::stored() const {
    // Opened afresh on each call, to read what the other processes have saved by now.
    return loadImage(*Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadOnly));
}

bool WorkbenchDesktopTest::waitForStoredRecord(int slot, const std::function<bool(const ButtonRecord&)>& holds) {
    return eventually(
        [&] {
            QCoreApplication::processEvents();
            const std::unique_ptr<SettingsBlock> settings = stored();
            // The record lives in `settings`, which is gone after this look, so `holds` must not
            // keep a reference to it.
            return holds(activeRecord(*settings, slot));
        },
        STARTING);
}

bool WorkbenchDesktopTest::sawLine(const QString& line) {
    // An empty result stands for a wait that ran out, so `line` must not be empty itself. The
    // whole line has to match, not a part of it.
    return !m_lookout->waitForLine([&](const QString& seen) { return seen == line; }, 60000).isEmpty();
}

} // namespace vexa::test
