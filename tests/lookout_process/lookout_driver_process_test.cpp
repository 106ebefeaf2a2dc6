// Lookout and the simulated keyboard driver as two programs: the key mask Lookout downloads, the key
// events that reach its window, the control requests the driver receives on start, reload, session
// change and exit, and what a key's function does: the input it injects (recorded to a file) and the
// profile switch with its notice to the display program.

#include "common/settings/function_catalogue.h"
#include "common/settings/media_catalogue.h"
#include "common/settings/program_settings.h"
#include "driver/driver_client.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/media/mpris_players.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/desktop/spawned_server.h"
#include "tests/device/request_record.h"
#include "tests/support/eventually.h"
#include "tests/support/file_lines.h"
#include "tests/support/macro_record.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace vexa {
namespace {

using namespace platform;
using test::closeSequence;
using test::command;
using test::eventually;
using test::linesOf;
using test::openSequence;
using test::operator+;
using test::PeerProcess;

// Slots 0, 1 and 2 are the keys 21, 24 and 32 of the default keyboard.
constexpr int KEY_OF_SLOT_2 = 32;

std::vector<std::string> maskDownload(int connection) {
    return {std::to_string(connection) + " IOCTL_SET_KEY_INFO in=255 out=0 ok"};
}

std::string typedTap(int code) {
    const std::string key = "key " + std::to_string(code);
    return key + " pressed: typed by the keyboard itself\n" + key + " released: typed by the keyboard itself\n";
}

// The record without the service thread's reads, which follow the key events.
std::vector<std::string> requestsBesidesReads() {
    std::vector<std::string> lines = test::requestRecord();
    std::erase_if(lines, [](const std::string& line) { return line.find("IOCTL_READ_KEY") != std::string::npos; });
    return lines;
}

// What `vexa-reg` prints for one value of the user's settings.
std::string storedValue(const std::string& key, const std::string& name) {
    QProcess query;
    query.start(QString::fromStdString((test::binaryDir() / "vexa-reg").string()),
                {"query", QString::fromStdString("HKCU\\Software\\Ravezidurir\\Setting" + key), "/v",
                 QString::fromStdString(name)});
    query.waitForFinished(10000);
    return query.readAllStandardOutput().toStdString();
}

// "<ms> key <vk> <scan> <flags>" without the time, and the time.
std::pair<std::string, long> withoutTime(const std::string& line) {
    const std::size_t blank = line.find(' ');
    return {blank == std::string::npos ? line : line.substr(blank + 1), std::stol("0" + line.substr(0, blank))};
}

// The driver acts on Lookout's requests on its own time; this waits until it has.
class LookoutDriverProcessTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        setenv("VEXA_DEBUG", "1", 1);
        unsetenv("VEXA_SHELL");
        setenv("VEXA_INPUT", ("record:" + injected().string()).c_str(), 1);
        m_bus = std::make_unique<SocketBus>(m_loop);
        // Slot 0 is key 21 on the default keyboard: the single key left Shift. Slot 1 (key 24) stays
        // unassigned unless a test gives it a function.
        saveSettings([](SettingsBlock& settings) {
            ButtonRecord& record = activeRecord(settings, 0);
            record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
            record.Events[0] = {0xA0, 0};
        });
    }
    void TearDown() override {
        // A display program that Lookout started outlives a Lookout that did not get to close it.
        if (const WindowHandle display = m_bus->findWindow(std::nullopt, "OSDMain")) {
            m_bus->postMessage(display, WM_CLOSE, 0, 0);
        }
        m_lookout.reset();
        m_bus.reset();
        m_driver.reset();
        unsetenv("VEXA_DEBUG");
        unsetenv("VEXA_INPUT");
        TempEnvironment::TearDown();
    }

    std::filesystem::path injected() const { return root() / "injected.log"; }

    void saveSettings(const std::function<void(SettingsBlock&)>& change) {
        test::changeStored(configHome() / "vexa" / "registry.sqlite3", change);
    }

    std::unique_ptr<SettingsBlock> storedSettings() {
        return test::loadImage(
            *Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadOnly));
    }

    // Where the line that `matches` is among Lookout's lines, the `nth` of them from 1; -1 when none.
    qsizetype lookoutLine(const std::function<bool(const QString&)>& matches, int nth = 1) {
        int seen = 0;
        m_lookout->waitForLine([&](const QString& line) { return matches(line) && ++seen == nth; });
        seen = 0;
        const QStringList lines = m_lookout->lines();
        for (qsizetype index = 0; index < lines.size(); ++index) {
            if (matches(lines[index]) && ++seen == nth) {
                return index;
            }
        }
        return -1;
    }

    void startDriver() {
        m_driver = std::make_unique<driver::DriverProcess>(test::binaryDir() / "vexa-driver", true);
        ASSERT_TRUE(m_driver->serving());
    }

    WindowHandle startLookout() {
        m_lookout = std::make_unique<PeerProcess>(QString::fromStdString((test::binaryDir() / "Lookout").string()),
                                                  QStringList{}, true);
        EXPECT_FALSE(
            m_lookout->waitForLine([](const QString& line) { return line == "session notifications registered"; })
                .isEmpty());
        return m_bus->findWindow(std::nullopt, "VexaLookout");
    }

    bool lookoutSaw(const QString& text) {
        return !m_lookout->waitForLine([&](const QString& line) { return line == text; }).isEmpty();
    }

    // A session bus of the test's own, for Lookout and the fake players; empty when it did not start.
    std::string startSessionBus() {
        return m_sessionBus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"});
    }

    // The fake player "org.mpris.MediaPlayer2.<name>" on the bus at `address`, writing down its calls.
    bool startPlayer(test::SpawnedServer& player, const std::string& address, const std::string& name,
                     const std::string& status, const std::string& mode = {}) {
        std::vector<std::string> arguments = {address, name, "Fake " + name, status, calls(name).string(), "{fd}"};
        if (!mode.empty()) {
            arguments.push_back(mode);
        }
        return player.start((test::binaryDir() / "fake_mpris_player").string(), arguments) == "ready";
    }
    std::filesystem::path calls(const std::string& name) const { return root() / (name + ".calls"); }

    // MediaOption 4 with the player `name`, and `function` on slot 2.
    void choosePlayer(const std::string& name, FunctionCode function) {
        const auto registry =
            Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadWrite);
        ProgramSettings settings(*registry);
        settings.LoadSettings();
        settings.image().MediaOption = MEDIA_LINUX;
        activeRecord(settings.image(), 2).FunctionCode = static_cast<std::uint8_t>(function);
        settings.setMediaPlayer(name);
        ASSERT_TRUE(settings.SaveSettings().saved);
    }

    void exitLookout(WindowHandle window) {
        EXPECT_TRUE(m_bus->postMessage(window, WM_COMMAND, ID_TRAY_EXIT, 0));
        EXPECT_TRUE(m_lookout->waitForExit());
        EXPECT_EQ(m_lookout->exitCode(), 0);
    }

    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
    std::unique_ptr<driver::DriverProcess> m_driver;
    std::unique_ptr<PeerProcess> m_lookout;
    test::SpawnedServer m_sessionBus;
};

TEST_F(LookoutDriverProcessTest, MaskDownloadedAtStartLetsOnlyMarkedKeysReachTheWindow) {
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(eventually([] { return test::requestRecord().size() == 4; }));
    EXPECT_EQ(test::requestRecord(), openSequence(1) + maskDownload(1));
    EXPECT_EQ(command("mask"), "21\n");
    EXPECT_TRUE(m_lookout->lines().contains("Open usbdriver suc")) << "the tray icon follows this line";
    EXPECT_NE(m_bus->findWindow(std::nullopt, "ZevededavUdazaZureza"), 0u) << "the link's hidden window";

    EXPECT_EQ(command("press 21"), "key 21 pressed: reported as 0x15\n");
    EXPECT_TRUE(lookoutSaw("ProcessMouseEvent GetData:15"));
    EXPECT_EQ(command("tap 24"), typedTap(24));
    EXPECT_EQ(command("release 21"), "key 21 released: reported as 0x80000015\n");
    EXPECT_TRUE(lookoutSaw("ProcessMouseEvent GetData:80000015"));
    EXPECT_TRUE(m_lookout->lines().filter("GetData:18").isEmpty()) << "the unmarked key came in between";

    exitLookout(window);
    const auto wholeRun = openSequence(1) + maskDownload(1) + closeSequence(1);
    EXPECT_TRUE(eventually([&] { return requestsBesidesReads() == wholeRun; }))
        << ::testing::PrintToString(requestsBesidesReads());
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "ZevededavUdazaZureza"), 0u);
}

TEST_F(LookoutDriverProcessTest, DriverStartedLaterIsOpenedWithTheMaskOfTheActiveLayer) {
    const WindowHandle window = startLookout();
    ASSERT_NE(window, 0u);
    startDriver();
    const auto opened =
        openSequence(1) + std::vector<std::string>{"1 IOCTL_SET_BLOCK in=52 out=0 ok"} + maskDownload(1);
    ASSERT_TRUE(eventually([&] { return test::requestRecord() == opened; }))
        << ::testing::PrintToString(test::requestRecord());
    EXPECT_EQ(command("mask"), "21\n");
    EXPECT_TRUE(lookoutSaw("open usb driver OK!"));
    EXPECT_FALSE(m_lookout->lines().contains("Open usbdriver suc")) << "no tray icon: the driver's own word adds it";
    EXPECT_EQ(command("press 21"), "key 21 pressed: reported as 0x15\n");
    EXPECT_TRUE(lookoutSaw("ProcessMouseEvent GetData:15"));
    exitLookout(window);
}

// A driver restarted under a running Lookout (a package upgrade, or a crash and a new start) gets the
// mask again, so the key functions keep working.
TEST_F(LookoutDriverProcessTest, ARestartedDriverGetsTheMaskAndItsMarkedKeysReachLookout) {
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "21\n"; }));
    int pressesSeen = 0;
    for (const bool abruptly : {false, true}) {
        SCOPED_TRACE(abruptly ? "killed" : "ended");
        m_driver->stop(abruptly);
        startDriver();
        EXPECT_TRUE(eventually([] { return command("mask") == "21\n"; })) << command("mask");
        EXPECT_EQ(command("tap 21"), "key 21 pressed: reported as 0x15\nkey 21 released: reported as 0x80000015\n");
        EXPECT_NE(
            lookoutLine([](const QString& line) { return line == "ProcessMouseEvent GetData:15"; }, ++pressesSeen), -1);
    }
    exitLookout(window);
}

// How many plays the record shows once it has stopped growing for a while (longer than a play and its
// gap), or -1 when it keeps growing.
long settledCount(const std::filesystem::path& record) {
    constexpr auto QUIET = std::chrono::milliseconds(800);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::size_t count = linesOf(record).size();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::size_t now = linesOf(record).size();
        if (now != count) {
            count = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= QUIET) {
            return static_cast<long>(count);
        }
    }
    return -1;
}

// A macro that repeats while its key is held stops when the driver ends with the key down: an ending
// driver delivers the key's release first, and when the driver could not (it was killed), the driver
// link lets go of the key itself when the device goes away.
TEST_F(LookoutDriverProcessTest, AMacroRepeatingWhileItsKeyIsHeldStopsWhenTheDriverEnds) {
    saveSettings([](SettingsBlock& settings) {
        test::assignMacro(activeRecord(settings, 1), REPEAT_WHILE_HELD, {{'B', 0}, {'B', 1}});
    });
    struct Row {
        bool abruptly;
        const char* releasedBy;
    };
    const Row rows[] = {
        {false, "ServiceThread key lDataRead:80000018"},
        {true, "ServiceThread key 18 let go: the device was closed"},
    };
    startDriver();
    const WindowHandle window = startLookout();
    int releasesSeen = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.abruptly ? "killed" : "ended");
        ASSERT_TRUE(eventually([] { return command("mask") == "21 24\n"; }));
        const std::size_t before = linesOf(injected()).size();
        EXPECT_EQ(command("press 24"), "key 24 pressed: reported as 0x18\n");
        ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() >= before + 4; })) << "two plays";
        m_driver->stop(row.abruptly);
        ASSERT_NE(lookoutLine([](const QString& line) { return line == "ProcessMouseEvent GetData:80000018"; },
                              ++releasesSeen),
                  -1);
        EXPECT_TRUE(lookoutSaw(row.releasedBy));
        const long plays = settledCount(injected());
        ASSERT_NE(plays, -1) << "the macro plays on";
        EXPECT_EQ(withoutTime(linesOf(injected()).back()).first, "key 0x42 0x30 2") << "B is left up";
        startDriver();
    }
    exitLookout(window);
}

TEST_F(LookoutDriverProcessTest, SessionLockClosesTheDeviceAndUnlockReopensItWithoutSendingTheMaskAgain) {
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_TRUE(eventually([] { return test::requestRecord().size() == 4; }));
    const auto started = openSequence(1) + maskDownload(1);

    constexpr WParam WTS_SESSION_LOCK = 7;
    constexpr WParam WTS_SESSION_UNLOCK = 8;
    constexpr WParam WTS_REMOTE_CONNECT = 3;
    m_bus->postMessage(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_TRUE(eventually([&] { return test::requestRecord() == started + closeSequence(1); }));
    EXPECT_EQ(command("tap 21"), typedTap(21));

    m_bus->postMessage(window, WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT, 0);
    m_bus->postMessage(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    ASSERT_TRUE(eventually([&] { return test::requestRecord() == started + closeSequence(1) + openSequence(2); }));
    EXPECT_EQ(command("press 21"), "key 21 pressed: reported as 0x15\n") << "the driver kept the last mask";
    EXPECT_TRUE(lookoutSaw("ProcessMouseEvent GetData:15"));
    exitLookout(window);
}

TEST_F(LookoutDriverProcessTest, SingleKeyOfATappedKeyIsInjectedAsPressAndReleaseOfShift) {
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(eventually([] { return command("mask") == "21\n"; }));

    command("tap 21");
    ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() >= 2; }));
    const std::vector<std::string> lines = linesOf(injected());
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    const auto [press, pressedAt] = withoutTime(lines[0]);
    const auto [release, releasedAt] = withoutTime(lines[1]);
    // The left Shift of the record is injected as the plain Shift key, with its scan code.
    EXPECT_EQ(press, "key 0x10 0x2A 0");
    EXPECT_EQ(release, "key 0x10 0x2A 2");
    EXPECT_GE(releasedAt - pressedAt, 50);
    EXPECT_TRUE(lookoutSaw("GetButton:0"));
    exitLookout(window);
}

// The block the display program must receive for `text`: the text and the font name in UTF-16 within
// 256 units each, between them 0, 3000 ms, 0, the colour 0x00FFA000 and the size 30, all little-endian.
std::string expectedNoticeHex(const std::u16string& text) {
    std::string bytes;
    const auto units = [&bytes](const std::u16string& field) {
        for (std::size_t index = 0; index < 256; ++index) {
            const char16_t unit = index < field.size() ? field[index] : u'\0';
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
    };
    units(text);
    for (const std::uint32_t value : {0u, 3000u, 0u, 0x00FFA000u, 30u}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    units(u"Arial");
    std::string hex;
    for (const char byte : bytes) {
        static constexpr char DIGITS[] = "0123456789abcdef";
        hex += DIGITS[(static_cast<unsigned char>(byte) >> 4) & 0xF];
        hex += DIGITS[static_cast<unsigned char>(byte) & 0xF];
    }
    return hex;
}

TEST_F(LookoutDriverProcessTest, ProfileKeySavesTheSwitchAndStartsTheDisplayProgramWithTheNotice) {
    saveSettings([](SettingsBlock& settings) {
        ButtonRecord& record = activeRecord(settings, 1);
        record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::PROFILE);
        record.TargetProfile = 4;
        record.TargetLayer = 2;
        record.ShowNotice = 1;
    });
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(eventually([] { return command("mask") == "21 24\n"; }));
    ASSERT_EQ(m_bus->findWindow(std::nullopt, "OSDMain"), 0u);

    command("tap 24");
    const QString received =
        m_lookout->waitForLine([](const QString& line) { return line.startsWith("OSD received identifier"); }, 20000);
    EXPECT_EQ(received.toStdString(),
              "OSD received identifier 0, 1044 bytes: " + expectedNoticeHex(u"Profile 05  Layer3"))
        << m_lookout->lines().join("\n").toStdString();
    // The new layer has no assigned key, so its mask marks none.
    EXPECT_TRUE(eventually([] { return command("mask") == "no key is marked\n"; }));
    EXPECT_NE(storedValue("", "ProfileCurrent").find("ProfileCurrent    REG_BINARY    04\n"), std::string::npos)
        << storedValue("", "ProfileCurrent");
    EXPECT_NE(storedValue("\\Profile4", "Keymap").find("Keymap    REG_BINARY    02\n"), std::string::npos)
        << storedValue("\\Profile4", "Keymap");

    exitLookout(window);
    EXPECT_TRUE(eventually([&] { return m_bus->findWindow(std::nullopt, "OSDMain") == 0; }))
        << "Lookout closes the display program on its way out";
}

// Another program saves and asks for a reload while a macro keeps Lookout busy, and then a profile key is
// pressed. The reload, which came first, is handled first, and the switch's save keeps the other
// program's change, which Lookout then uses.
TEST_F(LookoutDriverProcessTest, AProfileKeyPressedDuringAMacroKeepsWhatAnotherProgramSavedJustBefore) {
    saveSettings([](SettingsBlock& settings) {
        test::assignMacro(activeRecord(settings, 1), REPEAT_COUNT, {{'A', 0}, {DELAY_KEY, 40}, {'A', 1}});
        ButtonRecord& profileKey = activeRecord(settings, 2);
        profileKey.FunctionCode = static_cast<std::uint8_t>(FunctionCode::PROFILE);
        profileKey.TargetProfile = 0;
        profileKey.TargetLayer = 0;
    });
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "21 24 32\n"; }));

    command("tap 24");
    ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() == 1; })) << "the macro's first key";
    saveSettings([](SettingsBlock& settings) { activeRecord(settings, 0).Events[0] = {'Z', 0}; });
    ASSERT_TRUE(m_bus->postMessage(window, UM_RELOAD_SETTINGS, 7, 0));
    command("tap " + std::to_string(KEY_OF_SLOT_2));
    ASSERT_EQ(linesOf(injected()).size(), 1u) << "the macro was still playing";

    const auto isReload = [](const QString& line) { return line.startsWith("hot key registered"); };
    const qsizetype reload = lookoutLine(isReload, 2);
    const qsizetype profileKey =
        lookoutLine([](const QString& line) { return line == "ProcessMouseEvent GetData:20"; });
    ASSERT_NE(reload, -1);
    ASSERT_NE(profileKey, -1);
    EXPECT_LT(reload, profileKey) << "the reload came first";
    EXPECT_EQ(storedSettings()->Profiles[0].Buttons[0][0].Events[0].Key, 'Z');

    command("tap 21");
    ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() == 4; }));
    EXPECT_EQ(withoutTime(linesOf(injected())[2]).first, "key 0x5A 0x2C 0") << "Lookout uses the other's change";
    exitLookout(window);
    EXPECT_EQ(storedSettings()->Profiles[0].Buttons[0][0].Events[0].Key, 'Z');
}

// With a new store (MediaOption 0) and no window player, Play/Pause on a key of the simulated keyboard
// reaches the playing player of Lookout's session bus, not the paused one; once no player is left, the key
// taps the system's media key.
TEST_F(LookoutDriverProcessTest, APlayPauseKeyReachesThePlayingPlayerOfTheSessionBusElseTapsTheMediaKey) {
    if (!test::SpawnedServer::installed("dbus-daemon")) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    const std::string address = startSessionBus();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    test::SpawnedServer alpha;
    test::SpawnedServer beta;
    ASSERT_TRUE(startPlayer(alpha, address, "alpha", "Paused"));
    ASSERT_TRUE(startPlayer(beta, address, "beta", "Playing"));
    saveSettings([](SettingsBlock& settings) {
        activeRecord(settings, 2).FunctionCode = static_cast<std::uint8_t>(FunctionCode::PLAYPAUSE);
    });
    const test::ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", address);
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "21 32\n"; }));

    // Lookout hears of the players and their states on its own time.
    ASSERT_TRUE(lookoutSaw("media player org.mpris.MediaPlayer2.alpha: Paused"));
    ASSERT_TRUE(lookoutSaw("media player org.mpris.MediaPlayer2.beta: Playing"));
    const std::string tap = "tap " + std::to_string(KEY_OF_SLOT_2);
    command(tap);
    EXPECT_TRUE(eventually([&] { return linesOf(calls("beta")) == std::vector<std::string>{"PlayPause"}; }));
    EXPECT_TRUE(linesOf(calls("alpha")).empty());
    EXPECT_TRUE(linesOf(injected()).empty()) << "no media key besides";

    alpha.stop();
    beta.stop();
    const auto tappedMediaKey = [this] {
        const std::vector<std::string> lines = linesOf(injected());
        return std::ranges::any_of(
            lines, [](const std::string& line) { return withoutTime(line).first == "key 0xB3 0x00 1"; });
    };
    EXPECT_TRUE(eventually([&] {
        command(tap);
        return tappedMediaKey();
    }));
    exitLookout(window);
}

// The chosen player's desktop entry is its whole bus-name suffix here, which no installed entry of its name
// "beta" matches: only the entry it gave while an earlier Lookout ran can start it once it is gone.
TEST_F(LookoutDriverProcessTest, OpenStartsAChosenPlayerThatIsGoneFromTheEntryItGaveInAnEarlierRunOfLookout) {
    if (!test::SpawnedServer::installed("dbus-daemon")) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    const std::string address = startSessionBus();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    choosePlayer("beta", FunctionCode::OPEN);
    const std::filesystem::path applications = root() / "data" / "applications";
    std::filesystem::create_directories(applications);
    std::ofstream(applications / "beta.instance4711.desktop")
        << "[Desktop Entry]\nType=Application\nName=Beta\nExec=/opt/beta/player %U\n";
    const test::ScopedVariable dataHome("XDG_DATA_HOME", (root() / "data").string());
    const test::ScopedVariable dataDirs("XDG_DATA_DIRS", (root() / "no-data").string());
    const test::ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", address);
    startDriver();
    {
        test::SpawnedServer beta;
        ASSERT_TRUE(startPlayer(beta, address, "beta.instance4711", "Paused"));
        const WindowHandle window = startLookout();
        ASSERT_TRUE(lookoutSaw("media player org.mpris.MediaPlayer2.beta.instance4711: Paused"));
        EXPECT_TRUE(eventually([] {
            return storedValue("", MEDIA_PLAYER_ENTRY_VALUE).find("REG_SZ    beta.instance4711\n") != std::string::npos;
        })) << storedValue("", MEDIA_PLAYER_ENTRY_VALUE);
        exitLookout(window);
    }

    const std::filesystem::path started = root() / "started.log";
    const test::ScopedVariable shell("VEXA_SHELL", "record:" + started.string());
    const WindowHandle window = startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "21 32\n"; }));
    command("tap " + std::to_string(KEY_OF_SLOT_2));
    EXPECT_TRUE(eventually([&] {
        const std::vector<std::string> lines = linesOf(started);
        return lines.size() == 1 && withoutTime(lines[0]).first == "start /opt/beta/player";
    })) << ::testing::PrintToString(linesOf(started));
    exitLookout(window);
}

// Play/Pause goes to a chosen player that never answers; the single key pressed next is injected at
// once, while that call still waits for its answer, not after the call's time-out.
TEST_F(LookoutDriverProcessTest, AKeyAfterAPlayPauseToAPlayerThatNeverAnswersActsAtOnce) {
    if (!test::SpawnedServer::installed("dbus-daemon")) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    const std::string address = startSessionBus();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    test::SpawnedServer hung;
    test::SpawnedServer beta;
    ASSERT_TRUE(startPlayer(hung, address, "hung", "Playing", "silent"));
    ASSERT_TRUE(startPlayer(beta, address, "beta", "Paused"));
    choosePlayer("hung", FunctionCode::PLAYPAUSE);
    const test::ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", address);
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "21 32\n"; }));
    ASSERT_TRUE(lookoutSaw("media player org.mpris.MediaPlayer2.beta: Paused"));
    // Lookout knows of the hung player once its questions to it have timed out.
    const QString unanswered = "MPRIS GetAll to org.mpris.MediaPlayer2.hung: org.freedesktop.DBus.Error.NoReply";
    ASSERT_NE(lookoutLine([&](const QString& line) { return line == unanswered; }, 2), -1);

    const auto tapped = std::chrono::steady_clock::now();
    command("tap " + std::to_string(KEY_OF_SLOT_2));
    const test::Patience closely{std::chrono::milliseconds(5000), std::chrono::milliseconds(1)};
    ASSERT_TRUE(eventually([&] { return linesOf(calls("hung")) == std::vector<std::string>{"PlayPause"}; }, closely));
    const auto pressed = std::chrono::steady_clock::now();
    command("press 21");
    ASSERT_TRUE(eventually([&] { return !linesOf(injected()).empty(); }, closely));
    const auto now = std::chrono::steady_clock::now();
    // From the press leaving the driver to its key in the record: an upper bound of the time Lookout took.
    EXPECT_LT(now - pressed, std::chrono::milliseconds(50));
    EXPECT_LT(now - tapped, std::chrono::milliseconds(MPRIS_CALL_TIMEOUT_MS)) << "the call was still waiting";
    EXPECT_EQ(withoutTime(linesOf(injected())[0]).first, "key 0x10 0x2A 0");
    command("release 21");

    EXPECT_TRUE(lookoutSaw("MPRIS PlayPause to org.mpris.MediaPlayer2.hung: org.freedesktop.DBus.Error.NoReply"));
    EXPECT_EQ(linesOf(calls("hung")), std::vector<std::string>{"PlayPause"}) << "given up, not sent again";
    EXPECT_TRUE(linesOf(calls("beta")).empty());
    exitLookout(window);
}

// A counted macro of long pauses (54 minutes a play, ten plays) holds Shift, A and the left button down
// when Lookout is told to stop: it ends at once all the same, and releases them on its way out.
TEST_F(LookoutDriverProcessTest, AStopSignalDuringALongMacroEndsLookoutAndReleasesWhatTheMacroPressed) {
    saveSettings([](SettingsBlock& settings) {
        std::vector<MacroEvent> events{{0xA0, 0}, {'A', 0}, {1, 0}};
        events.resize(MACRO_MAX_EVENTS, {DELAY_KEY, 255});
        test::assignMacro(activeRecord(settings, 1), REPEAT_COUNT, events).RepeatCount = 9;
    });
    startDriver();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(injected());
        startLookout();
        ASSERT_TRUE(eventually([] { return command("mask") == "21 24\n"; }));
        command("tap 24");
        ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() == 3; })) << "the macro's presses";
        ::kill(static_cast<pid_t>(m_lookout->pid()), signal);
        EXPECT_TRUE(m_lookout->waitForExit(5000)) << "the play had most of an hour left";
        EXPECT_EQ(m_lookout->exitCode(), 0);
        std::vector<std::string> released;
        for (const std::string& line : linesOf(injected())) {
            released.push_back(withoutTime(line).first);
        }
        EXPECT_EQ(released, (std::vector<std::string>{"key 0x10 0x2A 0", "key 0x41 0x1E 0", "mouse 0x0002 0",
                                                      "key 0x10 0x2A 2", "key 0x41 0x1E 2", "mouse 0x0004 0"}));
    }
}

// Another program's command arrives while a toggle macro repeats: it is handled when the play in
// progress ends, not after a batch of further plays.
TEST_F(LookoutDriverProcessTest, AnotherProgramsCommandDuringAToggleMacroIsHandledAfterThePlayInProgress) {
    setenv("VEXA_SHELL", ("record:" + injected().string()).c_str(), 1);
    saveSettings([](SettingsBlock& settings) {
        test::assignMacro(activeRecord(settings, 1), REPEAT_TOGGLE, {{'A', 0}, {'A', 1}});
    });
    startDriver();
    const WindowHandle window = startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "21 24\n"; }));

    command("tap 24");
    ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() >= 4; })) << "two plays";
    ASSERT_TRUE(m_bus->postMessage(window, WM_COMMAND, ID_TRAY_CONFIG, 0));
    // The command has arrived: the lines counted now were written no earlier.
    const std::size_t arrived = linesOf(injected()).size();
    const auto started = [&] {
        const std::vector<std::string> lines = linesOf(injected());
        return std::find_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find(" start ") != std::string::npos; }) -
               lines.begin();
    };
    ASSERT_TRUE(eventually([&] { return started() < static_cast<std::ptrdiff_t>(linesOf(injected()).size()); }));
    // At most the rest of the play in progress: a key's press and release.
    EXPECT_LE(started(), static_cast<std::ptrdiff_t>(arrived + 2)) << ::testing::PrintToString(linesOf(injected()));

    command("tap 24");
    exitLookout(window);
    unsetenv("VEXA_SHELL");
}

} // namespace
} // namespace vexa
