/*
 * Runs the real Lookout program as a child process and checks it from outside: through messages on
 * the socket bus, the lines it prints, its exit code and the files it leaves. The fixture puts a
 * copy of Lookout next to a shell script named Workbench, so that a start of Workbench shows up as
 * a line in a text file. A test that needs a running Lookout starts it, waits for its window and
 * posts to that window, and then ends it by the tray exit command or a signal. The fixture's bus
 * end is served by its own loop, which one test runs to receive an answer.
 */
#include "common/settings/settings_notify.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/loop/recording_target.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace vexa {
namespace {

using namespace platform;
using test::PeerProcess;

// Lookout copied into a folder of its own, beside a stand-in Workbench that writes down each start.
class LookoutProcessTest : public test::TempEnvironment {
protected:
    // The base class comes first because root() is used right after it. The variables are set
    // here, before a test starts any child, since a child takes over the environment as it is at
    // its start.
    void SetUp() override {
        TempEnvironment::SetUp();
        setenv("VEXA_DEBUG", "1", 1);
        unsetenv("VEXA_SHELL");
        m_folder = root() / "bin";
        std::filesystem::create_directories(m_folder);
        std::filesystem::copy_file(LOOKOUT_PATH, m_folder / "Lookout");
        const std::filesystem::path workbench = m_folder / "Workbench";
        // Each start appends one line, "started " followed by the arguments, so a start without
        // arguments leaves "started " with its trailing blank. The temporary stream closes the
        // file at the end of this statement, before the script is made executable.
        std::ofstream(workbench) << "#!/bin/sh\necho \"started $*\" >> \"$(dirname \"$0\")/workbench-starts\"\n";
        std::filesystem::permissions(workbench, std::filesystem::perms::owner_all);
        m_bus = std::make_unique<SocketBus>(m_loop);
    }
    // Takes things down in reverse: the bus goes while the temporary environment it was made in
    // still stands.
    void TearDown() override {
        m_bus.reset();
        unsetenv("VEXA_DEBUG");
        TempEnvironment::TearDown();
    }

    // Starts the copy in m_folder rather than LOOKOUT_PATH, so that the program finds the script,
    // not a real Workbench, beside it.
    std::unique_ptr<PeerProcess> startLookout(const QStringList& arguments = {}) {
        return std::make_unique<PeerProcess>(QString::fromStdString((m_folder / "Lookout").string()), arguments, true);
    }

    // Waits until the first Lookout's window is on the bus.
    WindowHandle waitForWindow(PeerProcess& lookout) {
        // An empty result means that the line never came. The check is an EXPECT, so the helper
        // still goes on and returns whatever handle it finds.
        EXPECT_FALSE(lookout.waitForLine([](const QString& line) { return line.startsWith("session notifications"); })
                         .isEmpty());
        const WindowHandle window = m_bus->findWindow(std::nullopt, "VexaLookout");
        // Ties the window to this child, so a window left by another Lookout is not taken for it.
        EXPECT_EQ(windowProcess(window), static_cast<std::uint32_t>(lookout.pid()));
        return window;
    }

    // Before the first start the file does not exist; the loop then reads nothing and the result
    // is empty.
    std::vector<std::string> workbenchStarts() const {
        std::ifstream file(m_folder / "workbench-starts");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Polls up to 100 times, 50 ms apart, so about 5 s at most. The last comparison is for
    // equality: more starts than asked for also give false. It returns as soon as the count is
    // reached, so a surplus start that comes later goes unseen here.
    bool waitForWorkbenchStarts(std::size_t count) const {
        for (int attempt = 0; attempt < 100 && workbenchStarts().size() < count; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return workbenchStarts().size() == count;
    }

    // Writes the setting straight to the registry file, without telling a running Lookout. The
    // three bytes come back in its "hot key registered" line as decimals: key 0x51 gives "custom
    // 1, code 1 3 81".
    void storeSwitchCode(std::uint8_t key) const {
        auto settings = std::make_unique<SettingsBlock>();
        settings->bCustomSwitch = 1;
        settings->SwitchCode[0] = 1;
        settings->SwitchCode[1] = 3;
        settings->SwitchCode[2] = key;
        const auto registry = Registry::open(configHome() / "vexa" / "registry.sqlite3", platform::Root::CurrentUser,
                                             platform::Access::ReadWrite);
        test::saveImage(*settings, *registry);
    }

    // Asks for the exit as the tray menu's entry does, then waits, so that all printed lines can
    // be checked once it returns.
    void exitLookout(PeerProcess& lookout, WindowHandle window) {
        EXPECT_TRUE(m_bus->postMessage(window, WM_COMMAND, ID_TRAY_EXIT, 0));
        EXPECT_TRUE(lookout.waitForExit());
        EXPECT_EQ(lookout.exitCode(), 0);
    }

    std::filesystem::path m_folder;
    // Declared before m_bus, which is built on it, so the loop is destroyed after the bus.
    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
};

TEST_F(LookoutProcessTest, WithoutItsRuntimeFolderLookoutSaysSoAndEnds) {
    // Run on, it could be neither found nor kept from running twice.
    const std::filesystem::path missing = root() / "missing";
    setenv("XDG_RUNTIME_DIR", missing.c_str(), 1);
    auto lookout = startLookout();
    // Put back before the first ASSERT, which may leave the test early.
    setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
    ASSERT_TRUE(lookout->waitForExit());
    EXPECT_EQ(lookout->exitCode(), 1);
    EXPECT_EQ(lookout->lines(),
              QStringList{QString::fromStdString("Lookout: the runtime folder " + (missing / "vexa").string() +
                                                 " cannot be created: No such file or directory")});
    // The parent folder must not be created on the way either.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(LookoutProcessTest, SecondStartWithOneMakesTheFirstStartWorkbenchAndLeavesNoWindow) {
    auto first = startLookout();
    const WindowHandle window = waitForWindow(*first);

    // Only the exact argument "1" asks for Workbench. "01" ends just as quietly with code 0, and
    // the single start counted below shows that it asked for nothing.
    auto quiet = startLookout({"01"});
    EXPECT_TRUE(quiet->waitForExit());
    EXPECT_EQ(quiet->exitCode(), 0);
    auto asking = startLookout({"1"});
    EXPECT_TRUE(asking->waitForExit());
    EXPECT_EQ(asking->exitCode(), 0);

    ASSERT_TRUE(waitForWorkbenchStarts(1));
    // The wait above ends with the first start; this pause gives a wrong second one time to be
    // written.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(workbenchStarts(), std::vector<std::string>{"started "}) << "one start, without arguments";
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "VexaLookout"), window) << "still only the first one's window";
    EXPECT_FALSE(std::filesystem::exists(runtimeDir() / "vexa" / ("bus-" + std::to_string(asking->pid()) + ".sock")));
    exitLookout(*first, window);
}

TEST_F(LookoutProcessTest, AnnouncedWindowIsAnsweredWithMinusOneAndForgottenOnZero) {
    auto lookout = startLookout();
    const WindowHandle window = waitForWindow(*lookout);
    test::RecordingTarget workbench(m_loop);
    workbench.onMessage = [&](std::uint32_t message, WParam) {
        if (message == UM_CONFIG_REPLY) {
            m_loop.quit(0);
        }
    };
    const WindowHandle workbenchWindow = m_bus->createWindow(workbench, "Dialog", "Workbench");
    m_bus->postMessage(window, UM_CONFIG_WINDOW, workbenchWindow, 0);
    // Ends the run with 1 if no answer comes, so the test fails instead of hanging.
    QTimer::singleShot(10000, [&] { m_loop.quit(1); });
    ASSERT_EQ(m_loop.run(), 0) << "no UM_CONFIG_REPLY within 10 s";
    ASSERT_EQ(workbench.entries.size(), 1u);
    // All bits set, which is minus one in the unsigned WParam.
    EXPECT_EQ(workbench.entries[0].wParam, ~WParam{0});

    // Posted ahead of the exit command, so the zero has replaced the announced window by the time
    // the shut-down prints it.
    m_bus->postMessage(window, UM_CONFIG_WINDOW, 0, 0);
    exitLookout(*lookout, window);
    EXPECT_TRUE(lookout->lines().contains("close companion windows, announced Workbench 0"));
    EXPECT_EQ(workbench.entries.size(), 1u) << "no answer to 0";
    m_bus->destroyWindow(workbenchWindow);
}

TEST_F(LookoutProcessTest, ReloadWithAnyWParamReadsTheStoreAgain) {
    auto lookout = startLookout();
    const WindowHandle window = waitForWindow(*lookout);
    const auto hotKeyLine = [](int key) { return QString("hot key registered: custom 1, code 1 3 %1").arg(key); };

    // The two rounds store different keys, 0x51 and 0x52, so the line awaited in the second cannot
    // be the one from the first.
    storeSwitchCode(0x51);
    EXPECT_TRUE(notifyLookoutSettingsSaved(*m_bus));
    EXPECT_FALSE(lookout->waitForLine([&](const QString& line) { return line == hotKeyLine(0x51); }).isEmpty());

    storeSwitchCode(0x52);
    // Values that no ordinary notice would carry: the reload must depend on neither parameter.
    m_bus->postMessage(window, UM_RELOAD_SETTINGS, 0xFFFF'FFFF'FFFF, -3);
    EXPECT_FALSE(lookout->waitForLine([&](const QString& line) { return line == hotKeyLine(0x52); }).isEmpty());
    exitLookout(*lookout, window);
}

// The tray menu stays open while Lookout goes on; an exit or a stop signal ends Lookout all the same.
TEST_F(LookoutProcessTest, ExitAndStopSignalShutDownAndFreeTheSessionWithOrWithoutTheMenuOpen) {
    const struct {
        const char* name;
        bool bySignal;
        bool menuOpen;
    } cases[] = {
        {"exit entry", false, false},
        {"SIGTERM", true, false},
        {"exit entry with the menu open", false, true},
        {"SIGTERM with the menu open", true, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto lookout = startLookout();
        const WindowHandle window = waitForWindow(*lookout);
        // The socket's name holds the process id, so the path is worked out while the child is
        // running and checked again after its end.
        const std::filesystem::path socket =
            runtimeDir() / "vexa" / ("bus-" + std::to_string(lookout->pid()) + ".sock");
        EXPECT_TRUE(std::filesystem::exists(socket));
        if (testCase.menuOpen) {
            m_bus->postMessage(window, UM_TRAY_NOTIFY, 129, 0x204);
            // The reload is handled after the click, so the menu is open by then.
            EXPECT_TRUE(notifyLookoutSettingsSaved(*m_bus));
            // Only one reload is sent, so the first matching line is the registration at start-up
            // and the second is the reload's. The counter goes up only for lines with this
            // beginning, because && stops before it otherwise.
            int reloads = 0;
            ASSERT_FALSE(lookout
                             ->waitForLine([&](const QString& line) {
                                 return line.startsWith("hot key registered") && ++reloads == 2;
                             })
                             .isEmpty());
        }
        const auto start = std::chrono::steady_clock::now();
        if (testCase.bySignal) {
            kill(static_cast<pid_t>(lookout->pid()), SIGTERM);
            EXPECT_TRUE(lookout->waitForExit(5000));
            EXPECT_EQ(lookout->exitCode(), 0);
        } else {
            EXPECT_TRUE(m_bus->postMessage(window, WM_COMMAND, ID_TRAY_EXIT, 0));
            EXPECT_TRUE(lookout->waitForExit(5000));
            EXPECT_EQ(lookout->exitCode(), 0);
            // The exit entry has a lower bound of one second as well as the 5 s limit; the signal
            // cases check only the upper one.
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        }
        EXPECT_TRUE(lookout->lines().contains("tray icon deleted")) << "the shut-down ran to its end";
        EXPECT_FALSE(std::filesystem::exists(socket));
        // The next case looks up the same window class, so nothing of this Lookout may still be
        // found.
        EXPECT_EQ(m_bus->findWindow(std::nullopt, "VexaLookout"), 0u);
    }
}

} // namespace
} // namespace vexa
