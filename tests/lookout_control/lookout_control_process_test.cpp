// Lookout's control interface as a program sees it: Lookout and the simulated keyboard's driver run as
// programs with a session bus of the test's own (never the caller's), and the test calls the interface,
// listens to its announcements and runs the vexa command against it.

#include "common/messages/control_bus.h"
#include "common/settings/function_catalogue.h"
#include "common/settings/program_settings.h"
#include "driver/driver_client.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/device/request_record.h"
#include "tests/lookout_control/control_bus_session.h"
#include "tests/support/eventually.h"
#include "tests/support/file_lines.h"
#include "tests/support/macro_record.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>

namespace vexa {
namespace {

using namespace platform;
using test::changes;
using test::command;
using test::eventually;
using test::eventuallyDelivered;
using test::linesOf;
using test::PeerProcess;
using test::shown;

// The tests rely on three exit codes of vexa: 0 when the command was carried out, 1 when it was
// refused, and 2 when Lookout cannot be reached.
struct VexaRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// SetUp prepares only the bus and the environment. Each test then saves its settings and starts
// the driver and Lookout itself, because which of them comes first, or is absent, is part of what
// is tested.
class LookoutControlProcessTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        // The temporary folder must exist before this call, as an override of busConfiguration()
        // may write its file there. It is called from SetUp and not from a constructor, so the
        // override of a derived fixture takes effect.
        if (const std::string failure = m_session.start(busConfiguration()); !failure.empty()) {
            GTEST_SKIP() << failure;
        }
        // Lookout inherits this environment; without either display variable it runs here with no
        // desktop to connect to.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("VEXA_DEBUG", "1", 1);
        unsetenv("VEXA_SHELL");
        // Sends the keys Lookout would type into a log file instead, which the macro tests read.
        // It has to be set before Lookout starts.
        setenv("VEXA_INPUT", ("record:" + injected().string()).c_str(), 1);
    }
    void TearDown() override {
        // A test that has already seen Lookout end resets the pointer, so no Quit is sent to a
        // program that is gone.
        if (m_lookout) {
            call("Quit");
            m_lookout->waitForExit();
        }
        m_lookout.reset();
        m_driver.reset();
        unsetenv("VEXA_DEBUG");
        unsetenv("VEXA_INPUT");
        TempEnvironment::TearDown();
    }

    // The bus's configuration in place of a session bus's own; none by default.
    virtual std::filesystem::path busConfiguration() { return {}; }

    std::filesystem::path injected() const { return root() / "injected.log"; }

    void saveSettings(const std::function<void(SettingsBlock&)>& change) {
        // Changes the stored image in place: fields set by an earlier call stay as they were, so a
        // test can save in several steps.
        test::changeStored(configHome() / "vexa" / "registry.sqlite3", change);
    }

    std::uint32_t storedProfileCurrent() {
        // Opened anew on each call, so the value comes from the store as the other process left
        // it.
        const auto registry =
            Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadOnly);
        ProgramSettings settings(*registry);
        settings.LoadSettings();
        return settings.image().ProfileCurrent;
    }

    void startDriver() {
        m_driver = std::make_unique<driver::DriverProcess>(test::binaryDir() / "vexa-driver", true);
        // ASSERT_TRUE returns from the function it stands in, so this helper has to stay void, and
        // its failure does not by itself end the calling test.
        ASSERT_TRUE(m_driver->serving());
    }

    // Lookout, once its interface is on the bus.
    void startLookout() {
        m_lookout = std::make_unique<PeerProcess>(QString::fromStdString((test::binaryDir() / "Lookout").string()),
                                                  QStringList{}, true);
        // On failure the message shows what Lookout printed, the only hint to why it never came
        // onto the bus.
        ASSERT_TRUE(m_session.waitForLookout()) << m_lookout->lines().join("\n").toStdString();
    }

    QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
        return m_session.call(method, arguments);
    }
    QVariant property(const QString& name) { return m_session.property(name); }
    QVariantMap nextAnnouncement(qsizetype seen) { return m_session.nextAnnouncement(seen); }
    qsizetype announcementCount() const { return m_session.announcementCount(); }

    VexaRun vexa(const QStringList& arguments) {
        QProcess process;
        process.start(QString::fromStdString((test::binaryDir() / "vexa").string()), arguments);
        // Waits without running this thread's event loop; announcements caused by the command are
        // recorded when the test next waits for one.
        process.waitForFinished(20000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    test::ControlBusSession m_session;
    std::unique_ptr<driver::DriverProcess> m_driver;
    std::unique_ptr<PeerProcess> m_lookout;
};

TEST_F(LookoutControlProcessTest, EachCommandIsCarriedOutAndAnnouncesWhatItChanged) {
    // Index 5 counted from 0: the reload step announces its name, and the vexa command lists it as
    // profile 6.
    saveSettings([](SettingsBlock& settings) { setFieldText(settings.Profiles[5].Name, u"Games"); });
    startDriver();
    startLookout();
    // The driver's arrival is announced too, so it is awaited before counting; otherwise the first
    // step could be compared with it.
    ASSERT_TRUE(eventuallyDelivered([&] { return property("DriverConnected").toBool(); }));
    const qsizetype before = announcementCount();
    EXPECT_EQ(property("ActiveProfile").toInt(), 0);
    EXPECT_TRUE(property("FunctionsEnabled").toBool());
    EXPECT_EQ(property("Keyboard").toString(), "simulated");

    struct Case {
        const char* what;
        // A function, so that the call is made when the loop reaches the step and not while the
        // table is built.
        std::function<QDBusMessage()> act;
        QVariantMap announced;
    };
    // The steps build on each other, and each lists only what differs from the state before it.
    // The second keeps profile 2 and moves from layer 1 to 0, so the layer alone is announced.
    const std::vector<Case> cases{
        {"switch to profile 3, layer 2",
         [&] {
             return call("SwitchProfile", {2, 1, false});
         },
         changes({{"ActiveProfile", 2}, {"ActiveLayer", 1}})},
        {"the layer alone",
         [&] {
             return call("SwitchProfile", {2, 0, false});
         },
         changes({{"ActiveLayer", 0}})},
        {"key functions off", [&] { return call("SetFunctionsEnabled", {false}); },
         changes({{"FunctionsEnabled", false}})},
        {"key functions on", [&] { return call("SetFunctionsEnabled", {true}); },
         changes({{"FunctionsEnabled", true}})},
        {"a reload after another program saved",
         [&] {
             // Writes to the store without telling Lookout, as another program would; only the
             // Reload that follows makes Lookout take the new profile over. The name is announced
             // as well because profile 5 has one, unlike the profile left.
             saveSettings([](SettingsBlock& settings) { settings.ProfileCurrent = 5; });
             return call("Reload");
         },
         changes({{"ActiveProfile", 5}, {"ProfileName", QStringLiteral("Games")}})},
    };
    qsizetype seen = before;
    for (const Case& step : cases) {
        const QDBusMessage reply = step.act();
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << step.what << ": " << reply.errorMessage().toStdString();
        EXPECT_EQ(shown(nextAnnouncement(seen)), shown(step.announced)) << step.what;
        // Moves past the announcement just compared, so the next step waits for its own.
        seen = announcementCount();
    }
    // The reload has to take over the stored 5, and must not write the former profile 2 back over
    // it.
    EXPECT_EQ(storedProfileCurrent(), 5u);

    const QDBusMessage listed = call("ListProfiles");
    ASSERT_EQ(listed.type(), QDBusMessage::ReplyMessage) << listed.errorMessage().toStdString();
    const VexaRun profiles = vexa({"profiles"});
    EXPECT_EQ(profiles.exitCode, 0) << profiles.err.toStdString();
    // The list for people counts from 1, so the profile at index 5 appears as 6.
    EXPECT_TRUE(profiles.out.contains(" 6  Games\n")) << profiles.out.toStdString();
}

TEST_F(LookoutControlProcessTest, SwitchProfileSavesAndDownloadsTheNewLayersMask) {
    saveSettings([](SettingsBlock& settings) {
        // The only key given a function lies in profile 3, layer 1, both counted from 0. The mask
        // is therefore empty at the start, and key 24 can appear in it only through the switch.
        settings.Profiles[3].Buttons[1][1].FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
    });
    startDriver();
    startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "no key is marked\n"; }));
    // The command counts from 1: "4" and "2" mean index 3 and layer 1, the place prepared above.
    const VexaRun run = vexa({"profile", "4", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Polled, because the download to the driver need not be finished when the command returns.
    EXPECT_TRUE(eventually([] { return command("mask") == "24\n"; })) << command("mask");
    EXPECT_EQ(storedProfileCurrent(), 3u);
}

TEST_F(LookoutControlProcessTest, AProfileKeyAndTheDriverComingAndGoingAreAnnounced) {
    saveSettings([](SettingsBlock& settings) {
        // The record belongs to the profile and layer active at the start, so the key works
        // without a switch before it. Its targets count from 0 like the bus, and 4 and 2 are
        // announced unchanged.
        ButtonRecord& record = activeRecord(settings, 1);
        record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::PROFILE);
        record.TargetProfile = 4;
        record.TargetLayer = 2;
        record.ShowNotice = 0;
    });
    // Lookout starts first here, so that the driver's arrival is a change it can announce.
    startLookout();
    EXPECT_FALSE(property("DriverConnected").toBool());
    qsizetype seen = announcementCount();

    startDriver();
    EXPECT_EQ(shown(nextAnnouncement(seen)),
              shown(changes({{"DriverConnected", true}, {"Keyboard", QStringLiteral("simulated")}})));
    seen = announcementCount();
    // The tap has to wait for this: until the mask marks the key, the driver does not treat it as
    // a function key.
    ASSERT_TRUE(eventually([] { return command("mask") == "24\n"; }));

    command("tap 24");
    EXPECT_EQ(shown(nextAnnouncement(seen)), shown(changes({{"ActiveProfile", 4}, {"ActiveLayer", 2}})));
    seen = announcementCount();

    m_driver.reset();
    // When the driver goes, the keyboard's name becomes empty in the same announcement, so a
    // listener never keeps the name of a keyboard that is gone.
    EXPECT_EQ(shown(nextAnnouncement(seen)), shown(changes({{"DriverConnected", false}, {"Keyboard", QString()}})));
}

TEST_F(LookoutControlProcessTest, ArgumentsOutOfRangeAreRefusedWithTheRangeAndChangeNothing) {
    // No driver is started, so there is no arrival to announce and the test can expect no
    // announcement at all.
    startLookout();
    struct Case {
        int profile;
        int layer;
        const char* message;
    };
    // The values lie just outside each range: 10 and -1 around profiles 0..9, 3 and -2 around
    // layers -1..2. Layer -1 itself is accepted.
    const std::vector<Case> cases{
        {10, 0, "profile must be 0..9, not 10"},
        {-1, 0, "profile must be 0..9, not -1"},
        {0, 3, "layer must be -1..2, not 3"},
        {0, -2, "layer must be -1..2, not -2"},
    };
    for (const Case& refused : cases) {
        const QDBusMessage reply = call("SwitchProfile", {refused.profile, refused.layer, false});
        EXPECT_EQ(reply.errorName().toStdString(), CONTROL_BUS_OUT_OF_RANGE) << refused.profile << " " << refused.layer;
        EXPECT_EQ(reply.errorMessage().toStdString(), refused.message);
    }
    EXPECT_EQ(property("ActiveProfile").toInt(), 0);
    EXPECT_EQ(property("ActiveLayer").toInt(), 0);

    // The command counts from 1 and states the range in its own terms: "11" is refused as outside
    // 1..10, where the bus would speak of 0..9. Text that is no number gets the same message.
    const std::vector<std::pair<QStringList, QString>> vexaRefusals{
        {{"profile", "11"}, "vexa: the profile must be 1..10, not 11\n"},
        {{"profile", "0"}, "vexa: the profile must be 1..10, not 0\n"},
        {{"profile", "1", "4"}, "vexa: the layer must be 1..3, not 4\n"},
        {{"profile", "x"}, "vexa: the profile must be 1..10, not x\n"},
    };
    for (const auto& [arguments, reason] : vexaRefusals) {
        const VexaRun run = vexa(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err, reason);
    }
    EXPECT_EQ(announcementCount(), 0);
}

// Whether `process` has printed `count` lines, waiting a while for them.
bool hasLines(PeerProcess& process, std::size_t count) {
    // Starts at zero on each call and counts from the first line printed, so `count` is the total
    // so far and not the number of new lines.
    std::size_t seen = 0;
    return !process.waitForLine([&](const QString&) { return ++seen == count; }).isEmpty();
}

// The fields of one line of `vexa watch --json` that the steps below change.
std::string watchedFields(const QString& line) {
    const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
    // A line that is not valid JSON parses to an empty object and so ends here as well, as "not
    // running".
    if (!object.value("running").toBool()) {
        return "not running";
    }
    // Profile 3 on layer 2 with the functions off gives "profile 3 layer 2 off"; both numbers
    // count from 1, as the command's arguments do.
    return "profile " + std::to_string(object.value("profile").toInt()) + " layer " +
           std::to_string(object.value("layer").toInt()) + (object.value("functionsEnabled").toBool() ? " on" : " off");
}

TEST_F(LookoutControlProcessTest, WatchPrintsOneJsonObjectPerChange) {
    startLookout();
    PeerProcess watch(QString::fromStdString((test::binaryDir() / "vexa").string()), {"watch", "--json"});
    // Waiting for the first line makes sure that watch is running and has read the state before
    // the first command changes it.
    ASSERT_TRUE(hasLines(watch, 1)) << "the state at start";

    struct Step {
        QStringList command;
        std::string printed;
    };
    // A profile given without a layer ends on layer 1 here, although layer 2 was active before.
    // Quitting Lookout is a change too and gets a line of its own.
    const std::vector<Step> steps{
        {{"profile", "3", "2"}, "profile 3 layer 2 on"},
        {{"off"}, "profile 3 layer 2 off"},
        {{"toggle"}, "profile 3 layer 2 on"},
        {{"profile", "1"}, "profile 1 layer 1 on"},
        {{"quit"}, "not running"},
    };
    std::vector<std::string> expected{"profile 1 layer 1 on"};
    for (const Step& step : steps) {
        EXPECT_EQ(vexa(step.command).exitCode, 0) << step.command.join(' ').toStdString();
        expected.push_back(step.printed);
        // `expected` also holds the line for the start, so its size is the number of lines due by
        // now. Waiting for each one keeps the changes of two commands apart.
        EXPECT_TRUE(hasLines(watch, expected.size())) << step.command.join(' ').toStdString();
    }
    ASSERT_TRUE(m_lookout->waitForExit());
    // The quit step has ended Lookout, so TearDown must not send it another Quit.
    m_lookout.reset();
    std::vector<std::string> printed;
    for (const QString& line : watch.lines()) {
        printed.push_back(watchedFields(line));
    }
    // Comparing the whole list also finds a line too many, which the waits above would let
    // through.
    EXPECT_EQ(printed, expected);
    watch.kill();
}

TEST_F(LookoutControlProcessTest, EveryCommandExitsWithTwoWhenLookoutIsNotRunning) {
    // All of these are well-formed, so the exit code 2 can only come from the missing Lookout; a
    // wrong command line would give 1.
    const std::vector<QStringList> commands{
        {"status"}, {"status", "--json"}, {"profile", "1"}, {"on"},        {"off"},
        {"toggle"}, {"reload"},           {"profiles"},     {"workbench"}, {"quit"}};
    for (const QStringList& arguments : commands) {
        const VexaRun run = vexa(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.toStdString(), "vexa: Lookout is not running\n") << arguments.join(' ').toStdString();
    }
    // Points to a socket that does not exist, so even connecting to a bus fails. The command must
    // report this with the same code as a bus without Lookout.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root() / "no-bus").string()).c_str(), 1);
    EXPECT_EQ(vexa({"status"}).exitCode, 2) << "no session bus at all";
    EXPECT_EQ(vexa({"watch"}).exitCode, 2) << "no session bus at all";
    // Puts the address of the test's bus back, so that later child processes find it again.
    setenv("DBUS_SESSION_BUS_ADDRESS", m_session.address().toStdString().c_str(), 1);
}

// The command line is checked before Lookout is asked: help is printed, and what is not a command of
// vexa is refused with the reason.
TEST_F(LookoutControlProcessTest, HelpAndWrongCommandLinesNeedNoLookout) {
    const VexaRun help = vexa({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: vexa COMMAND")) << help.out.toStdString();
    EXPECT_EQ(vexa({}).out, help.out) << "no command shows the help too";

    // Lookout is not running here, so exit code 1 instead of 2 shows that the check comes first.
    // Options are checked for each command: --json belongs to status and is refused for reload.
    const std::vector<std::pair<QStringList, QString>> refused{
        {{"frobnicate"}, "vexa: unknown command \"frobnicate\"; see vexa --help\n"},
        {{"status", "extra"}, "vexa status: wrong number of arguments; see vexa --help\n"},
        {{"profile"}, "vexa profile: wrong number of arguments; see vexa --help\n"},
        {{"profile", "1", "2", "3"}, "vexa profile: wrong number of arguments; see vexa --help\n"},
        {{"status", "--bogus"}, "vexa status: unknown option --bogus\n"},
        {{"reload", "--json"}, "vexa reload: unknown option --json\n"},
    };
    for (const auto& [arguments, reason] : refused) {
        const VexaRun run = vexa(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.toStdString(), reason.toStdString());
    }
}

// A call that arrives while a macro plays (a second's pause) is carried out, and answered, after the play: the loop
// handles events in the order they came.
TEST_F(LookoutControlProcessTest, ACallDuringAMacroIsAnsweredAfterThePlay) {
    saveSettings([](SettingsBlock& settings) {
        // In each pair with 'A', 0 presses the key and 1 lets it go. The pause counts in steps of
        // 50 ms, so 20 steps make one second.
        test::assignMacro(activeRecord(settings, 1), REPEAT_COUNT, {{'A', 0}, {DELAY_KEY, 20}, {'A', 1}});
    });
    startDriver();
    startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "24\n"; }));

    command("tap 24");
    // One line in the log means that the key is down and the pause is running, so the call below
    // arrives in the middle of the play.
    ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() == 1; })) << "the macro's first key";
    // Sent without blocking, because the wait below has to keep processing events for the reply to
    // be noticed.
    QDBusPendingCall pending = m_session.connection().asyncCall(m_session.methodCall("SwitchProfile", {1, 0, false}));
    ASSERT_TRUE(eventuallyDelivered([&] { return pending.isFinished(); }));
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    // Read right after the answer: press and release are both in the log, so the play was over
    // before the call was answered.
    EXPECT_EQ(linesOf(injected()).size(), 2u) << "the macro had ended when the answer came";
    EXPECT_EQ(property("ActiveProfile").toInt(), 1);
}

// Quit does not wait for a macro, as the tray's exit does not: a macro of a ten-second pause is cut
// short, the key it pressed is let go, and Lookout ends.
TEST_F(LookoutControlProcessTest, QuitCutsAPlayingMacroShort) {
    saveSettings([](SettingsBlock& settings) {
        // 200 steps of 50 ms make ten seconds, longer than the eight seconds allowed below, so
        // waiting out the pause would fail the test.
        test::assignMacro(activeRecord(settings, 1), REPEAT_COUNT, {{'A', 0}, {DELAY_KEY, 200}, {'A', 1}});
    });
    startDriver();
    startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "24\n"; }));

    command("tap 24");
    ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() == 1; })) << "the macro's first key";
    // Taken before the command starts, so the measured time includes running vexa as well as the
    // end of Lookout.
    const auto asked = std::chrono::steady_clock::now();
    const VexaRun quit = vexa({"quit"});
    EXPECT_EQ(quit.exitCode, 0) << quit.err.toStdString();
    ASSERT_TRUE(m_lookout->waitForExit(8000));
    m_lookout.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(8)) << "the pause was not waited out";
    // The second line is the release made on quitting; with one line only, the key would have
    // stayed down for the desktop.
    EXPECT_EQ(linesOf(injected()).size(), 2u) << "the pressed key was let go";
}

// A bus that users other than its owner may join, as a session bus shared by mistake or a forwarded socket
// would be: the bus lets every user's call through, so refusing another user's is Lookout's to do.
class LookoutControlOtherUserTest : public LookoutControlProcessTest {
protected:
    std::filesystem::path busConfiguration() override {
        // The process id in the socket's name gives test processes that run at the same time a bus
        // each.
        const std::filesystem::path file = root() / "open-bus.conf";
        // An abstract socket: no folder of the test's (all of them private) stands in the other user's way.
        std::ofstream(file) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig>\n"
                               "  <listen>unix:abstract=vexa-test-open-bus-"
                            << getpid()
                            << "</listen>\n"
                               "  <auth>EXTERNAL</auth>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow user=\"*\"/>\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n"
                               "    <allow own=\"*\"/>\n"
                               "  </policy>\n"
                               "</busconfig>\n";
        // The stream above is a temporary, closed at the end of its statement, so the file is
        // complete when the daemon gets its path.
        return file;
    }

    // `program` run as the user nobody, who connects to the bus as nobody.
    VexaRun runAsNobody(const QString& program, const QStringList& arguments) {
        QProcess process;
        // Runs in the child between fork and exec, so only the started program loses its rights
        // and the test goes on as root.
        process.setChildProcessModifier([] {
            constexpr gid_t NOBODY_GROUP = 65534;
            constexpr uid_t NOBODY = 65534;
            // The order is needed: once setuid has given up root, the process may no longer change
            // its groups.
            if (setgroups(0, nullptr) != 0 || setgid(NOBODY_GROUP) != 0 || setuid(NOBODY) != 0) {
                // _exit ends the child at once, without running exit handlers copied from the test
                // process.
                _exit(DROP_FAILED);
            }
        });
        process.start(program, arguments);
        process.waitForFinished(20000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Differs from 1, the code expected of a refused call, so a failed change of user cannot pass
    // for a refusal.
    static constexpr int DROP_FAILED = 125;
};

TEST_F(LookoutControlOtherUserTest, ACallOfAnotherUserIsRefusedAndChangesNothing) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can call as another user";
    }
    startDriver();
    startLookout();
    // Sets the starting point for the last checks: the mask has to be just as empty after the
    // refused calls.
    ASSERT_TRUE(eventually([] { return command("mask") == "no key is marked\n"; }));
    const qsizetype before = announcementCount();

    const QString refusal = QStringLiteral("Lookout serves only the user it runs for");
    // Calls the interface directly, without vexa in between, so the refusal has to come from
    // Lookout. The arguments are within range and give no other reason for an error.
    const VexaRun sent = runAsNobody(
        QStringLiteral("dbus-send"),
        {"--session", "--print-reply", QStringLiteral("--dest=%1").arg(QString::fromLatin1(CONTROL_BUS_NAME)),
         QString::fromLatin1(CONTROL_BUS_PATH), QStringLiteral("%1.SwitchProfile").arg(CONTROL_BUS_INTERFACE),
         "int32:3", "int32:1", "boolean:false"});
    EXPECT_EQ(sent.exitCode, 1) << sent.out.toStdString();
    EXPECT_EQ(sent.err.toStdString(),
              ("Error org.freedesktop.DBus.Error.AccessDenied: " + refusal + "\n").toStdString());
    const VexaRun vexaRun =
        runAsNobody(QString::fromStdString((test::binaryDir() / "vexa").string()), {"profile", "4"});
    // The exit code is 1 and not 2: Lookout was reached and refused, and the command passes its
    // reason on.
    EXPECT_EQ(vexaRun.exitCode, 1);
    EXPECT_EQ(vexaRun.err.toStdString(), ("vexa: " + refusal + "\n").toStdString());

    // Read over the owner's connection, which Lookout still answers. State, store, driver mask and
    // announcements are all checked, since a switch would touch each of them.
    EXPECT_EQ(property("ActiveProfile").toInt(), 0);
    EXPECT_EQ(property("ActiveLayer").toInt(), 0);
    EXPECT_EQ(storedProfileCurrent(), 0u);
    EXPECT_EQ(command("mask"), "no key is marked\n");
    EXPECT_EQ(announcementCount(), before);
    // The same arguments as the refused call, now from the owner, succeed, so it was the caller
    // that was refused and not the request.
    EXPECT_EQ(call("SwitchProfile", {3, 1, false}).type(), QDBusMessage::ReplyMessage) << "the owner's own call";
}

} // namespace
} // namespace vexa
