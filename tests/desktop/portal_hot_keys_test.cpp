/*
 * Exercises the portal-backed hot keys against a fake portal on a private message bus that each
 * fixture test starts for itself. The fake sits on the connection named "portal" and answers from
 * a thread of its own, while the hot keys under test use the connection named "caller". Claims go
 * out over the bus, and answers and presses come back through handlers that append to vectors,
 * which fill only while the test's thread runs Qt events. Setup has a fixed order: bus, then
 * portal, then offer; teardown drops the hot keys first, then the thread, then the connections.
 */
#include "platform/desktop/portal_hot_keys.h"
#include "platform/desktop/portal_trigger.h"
#include "tests/desktop/fake_portal.h"
#include "tests/desktop/spawned_server.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vexa::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int SWITCH = 0x9009;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_F12 = 0x7B;
// The id under which the portal knows the claim, built from the hot key's number in decimal:
// 0x9009 gives "hot-key-36873". Signals sent with another id must not count as a press.
const QString SHORTCUT = QStringLiteral("hot-key-%1").arg(SWITCH);

// Modifiers come out in the fixed order CTRL, SHIFT, ALT, LOGO, and a letter is written in lower
// case: MOD_ALT | MOD_CONTROL with 'Q' gives "CTRL+ALT+q". One unknown modifier bit is enough to
// get no trigger at all, even with a valid key.
TEST(PortalTrigger, CombinationsInTheSharedTriggerSyntax) {
    const struct {
        unsigned modifiers;
        unsigned virtualKey;
        std::optional<std::string> trigger;
    } cases[] = {
        {MOD_CONTROL | MOD_SHIFT, VK_F12, "CTRL+SHIFT+F12"},
        {MOD_SHIFT, VK_ESCAPE, "SHIFT+Escape"},
        {MOD_ALT | MOD_CONTROL, 'Q', "CTRL+ALT+q"},
        {MOD_WIN | MOD_SHIFT | MOD_ALT | MOD_CONTROL, '1', "CTRL+SHIFT+ALT+LOGO+1"},
        {0, 0x70, "F1"},
        {0x10, VK_F12, std::nullopt},     // not a modifier of ours
        {MOD_SHIFT, 0, std::nullopt},     // no key
        {MOD_SHIFT, 0x300, std::nullopt}, // beyond the virtual keys
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        EXPECT_EQ(portalTrigger(c.modifiers, c.virtualKey), c.trigger);
    }
}

class PortalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest still runs TearDown after a skip here, so everything there has to cope with a
        // bus and a thread that never started.
        if (!test::SpawnedServer::installed("dbus-daemon")) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // The daemon picks its socket's name itself, so its address is known only from the line it
        // prints on the pipe. Without --nofork it would detach, and the process that m_bus kills
        // would no longer be the bus.
        m_address = QString::fromStdString(m_bus.start(
            "dbus-daemon", {"--config-file=" + busConfiguration(), "--nofork", "--nopidfile", "--print-address={fd}"}));
        ASSERT_FALSE(m_address.isEmpty()) << "dbus-daemon did not start";
        m_portalThread.start();
    }

    // The portal's thread stops before its connection goes, so that it is never inside an answer then.
    void TearDown() override {
        // The handlers write to m_answers and m_presses, which are declared after m_hotKeys and so
        // are destroyed before it. Resetting here ends the hot keys while those vectors still
        // exist.
        m_hotKeys.reset();
        m_portalThread.quit();
        m_portalThread.wait();
        for (const char* name : {"portal", "caller", "stranger"}) {
            // Qt keeps connections by name for the whole process, and connectToBus returns an
            // existing one of that name. Left in place, they would tie the next test to this
            // test's bus.
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        }
    }

    void startPortal(const test::FakePortal::Behaviour& behaviour = {}) {
        m_portal.behave(behaviour);
        QDBusConnection portal = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        ASSERT_TRUE(portal.isConnected());
        // With SubPath the object also receives the calls made to paths below its own, not just
        // those to PORTAL_PATH itself.
        ASSERT_TRUE(
            portal.registerVirtualObject(QString::fromLatin1(PORTAL_PATH), &m_portal, QDBusConnection::SubPath));
        // Registration gives the object a helper child, which moves along with it.
        m_portal.moveToThread(&m_portalThread);
        // The name is taken last, so whoever finds the service on the bus also finds an object
        // that is ready to answer.
        ASSERT_TRUE(portal.registerService(QString::fromLatin1(PORTAL_SERVICE)));
    }

    // A session bus that starts no services: the machine's own portal must not answer in place of the fake.
    std::string busConfiguration() {
        const QString file = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile configuration(file);
        configuration.open(QIODevice::WriteOnly);
        // "unix:tmpdir" lets the daemon create a socket of its own naming inside the folder. The
        // policy has to allow sending, receiving and owning names, or the fake could not take the
        // portal's name. The file is closed, and so flushed, when this function returns, before
        // the daemon reads it.
        configuration.write("<busconfig>\n  <type>session</type>\n  <listen>unix:tmpdir=" + m_folder.path().toUtf8() +
                            "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
        return file.toStdString();
    }

    PortalHotKeysOffer offer() {
        // While "caller" is still open, a further call gets the same connection again; a test that
        // wants a fresh one disconnects that name first.
        return offerPortalHotKeys(QDBusConnection::connectToBus(m_address, QStringLiteral("caller")));
    }

    // Starts the portal and takes its hot keys, recording answers and presses.
    void usePortal(const test::FakePortal::Behaviour& behaviour = {}) {
        startPortal(behaviour);
        PortalHotKeysOffer offered = offer();
        ASSERT_TRUE(offered.hotKeys) << offered.description;
        m_hotKeys = std::move(offered.hotKeys);
        // Both handlers are set before any claim is made, so no answer can come too early to be
        // recorded.
        m_hotKeys->setHotKeyAnswerHandler([this](const HotKeyAnswer& answer) { m_answers.push_back(answer); });
        m_hotKeys->setHotKeyHandler([this](const HotKeyEvent& event) { m_presses.push_back(event); });
    }

    // Runs pending events before each look at the condition, since the handlers are reached only
    // through this thread's event loop. Without that the condition would stay false until the wait
    // gives up.
    static bool delivered(const std::function<bool()>& condition) {
        return test::eventually([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }

    // Counts from the start of the test, not from the last call: after two answers, answers(3)
    // waits for one more.
    bool answers(std::size_t count) {
        return delivered([&] { return m_answers.size() >= count; });
    }

    // Gives an empty string for no session or several, rather than picking one of them.
    QString onlySession() const {
        const QStringList sessions = m_portal.sessions();
        return sessions.size() == 1 ? sessions.constFirst() : QString();
    }

    QTemporaryDir m_folder;
    test::SpawnedServer m_bus;
    QString m_address;
    QThread m_portalThread;
    // Used from two threads: bus calls reach it in m_portalThread while the tests call behave()
    // and sessions() from their own.
    test::FakePortal m_portal;
    std::unique_ptr<HotKeys> m_hotKeys;
    std::vector<HotKeyAnswer> m_answers;
    std::vector<HotKeyEvent> m_presses;
};

TEST_F(PortalHotKeysTest, OfferedOnlyWhereThePortalHasGlobalShortcutsWithAVersion) {
    EXPECT_EQ(offerPortalHotKeys(QDBusConnection(QStringLiteral("nowhere"))).description, "no session bus");
    PortalHotKeysOffer missing = offer();
    EXPECT_FALSE(missing.hotKeys);
    EXPECT_THAT(missing.description, ::testing::StartsWith("no desktop portal on the session bus"));
    // Each stage drops the connection so that the next offer starts on a new one and meets the
    // portal as it is then.
    QDBusConnection::disconnectFromBus(QStringLiteral("caller"));

    startPortal({.globalShortcuts = false});
    EXPECT_EQ(offer().description, "the desktop portal offers no GlobalShortcuts");
    QDBusConnection::disconnectFromBus(QStringLiteral("caller"));

    m_portal.behave({.version = 0});
    EXPECT_EQ(offer().description, "the desktop portal's GlobalShortcuts tells no version");
    QDBusConnection::disconnectFromBus(QStringLiteral("caller"));

    m_portal.behave({.version = 2});
    const PortalHotKeysOffer offered = offer();
    EXPECT_TRUE(offered.hotKeys);
    EXPECT_EQ(offered.description, "the desktop portal's GlobalShortcuts, version 2");
}

TEST_F(PortalHotKeysTest, BindsTheCombinationAsPreferredTriggerAndReportsItsPresses) {
    // A failed ASSERT inside usePortal only leaves that helper. The wrapper ends the test too,
    // before it would use an m_hotKeys that is still null.
    ASSERT_NO_FATAL_FAILURE(usePortal());
    EXPECT_TRUE(m_hotKeys->RegisterHotKey(7, SWITCH, MOD_CONTROL | MOD_SHIFT, VK_F12));
    EXPECT_THAT(m_answers, IsEmpty()) << "the desktop answers later";
    ASSERT_TRUE(answers(1));
    EXPECT_THAT(m_answers, ElementsAre(HotKeyAnswer{7, SWITCH, true, "", "CTRL+SHIFT+F12"}));
    EXPECT_THAT(m_portal.preferredTriggers(), ElementsAre("CTRL+SHIFT+F12"));

    test::FakePortal::activate(QDBusConnection(QStringLiteral("portal")), onlySession(), SHORTCUT);
    ASSERT_TRUE(delivered([&] { return !m_presses.empty(); }));
    EXPECT_THAT(m_presses, ElementsAre(HotKeyEvent{7, SWITCH, MOD_CONTROL | MOD_SHIFT, VK_F12}));
}

TEST_F(PortalHotKeysTest, TheKeysTheUserChoseAreAnsweredAndTheirPressesReported) {
    ASSERT_NO_FATAL_FAILURE(usePortal({.userTrigger = QStringLiteral("LOGO+F9")}));
    m_hotKeys->RegisterHotKey(7, SWITCH, MOD_SHIFT, VK_ESCAPE);
    ASSERT_TRUE(answers(1));
    EXPECT_THAT(m_answers, ElementsAre(HotKeyAnswer{7, SWITCH, true, "", "LOGO+F9"}));
    EXPECT_THAT(m_portal.preferredTriggers(), ElementsAre("SHIFT+Escape"));
    test::FakePortal::activate(QDBusConnection(QStringLiteral("portal")), onlySession(), SHORTCUT);
    ASSERT_TRUE(delivered([&] { return !m_presses.empty(); }));
    // The event names the combination that was claimed, not the keys the user chose: LOGO+F9 is
    // reported as Shift+Escape.
    EXPECT_THAT(m_presses, ElementsAre(HotKeyEvent{7, SWITCH, MOD_SHIFT, VK_ESCAPE}));
}

TEST_F(PortalHotKeysTest, ARefusalIsAnsweredAndItsSessionClosed) {
    ASSERT_NO_FATAL_FAILURE(usePortal({.declines = true}));
    EXPECT_TRUE(m_hotKeys->RegisterHotKey(7, SWITCH, MOD_SHIFT, VK_ESCAPE));
    ASSERT_TRUE(answers(1));
    EXPECT_THAT(m_answers, ElementsAre(HotKeyAnswer{7, SWITCH, false, "the user declined it", ""}));
    EXPECT_TRUE(delivered([&] { return m_portal.closedSessions() == m_portal.sessions(); }));
    EXPECT_FALSE(m_hotKeys->UnregisterHotKey(7, SWITCH)) << "a refused claim holds nothing";
}

TEST_F(PortalHotKeysTest, ACombinationWithoutATriggerIsRefusedWithoutAskingThePortal) {
    ASSERT_NO_FATAL_FAILURE(usePortal());
    // The refusal shows twice: at once as the return value, and later through the answer handler
    // like any other answer.
    EXPECT_FALSE(m_hotKeys->RegisterHotKey(7, SWITCH, MOD_SHIFT, 0));
    ASSERT_TRUE(answers(1));
    EXPECT_FALSE(m_answers[0].registered);
    EXPECT_THAT(m_portal.sessions(), IsEmpty());
}

TEST_F(PortalHotKeysTest, PressesFromStrangersOrForOtherSessionsAreIgnored) {
    ASSERT_NO_FATAL_FAILURE(usePortal());
    m_hotKeys->RegisterHotKey(7, SWITCH, MOD_SHIFT, VK_ESCAPE);
    ASSERT_TRUE(answers(1));
    const QString session = onlySession();

    QDBusConnection stranger = QDBusConnection::connectToBus(m_address, QStringLiteral("stranger"));
    test::FakePortal::activate(stranger, session, SHORTCUT);
    // The bus has routed the stranger's signal once it answers the stranger's next call.
    ASSERT_TRUE(stranger.interface()->isServiceRegistered(QString::fromLatin1(PORTAL_SERVICE)).value());
    const QDBusConnection portal(QStringLiteral("portal"));
    // These three signals share one sender, so the bus keeps their order. The valid one goes last:
    // once it has arrived, a wrongly accepted earlier one would already be in m_presses and make
    // the count 2.
    test::FakePortal::activate(portal, session + QStringLiteral("x"), SHORTCUT);
    test::FakePortal::activate(portal, session, QStringLiteral("another"));
    test::FakePortal::activate(portal, session, SHORTCUT);
    ASSERT_TRUE(delivered([&] { return !m_presses.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_presses.size(), 1u);
}

TEST_F(PortalHotKeysTest, UnregisteringClosesTheSessionAndPressesEnd) {
    ASSERT_NO_FATAL_FAILURE(usePortal());
    m_hotKeys->RegisterHotKey(7, SWITCH, MOD_SHIFT, VK_ESCAPE);
    m_hotKeys->RegisterHotKey(7, SWITCH + 1, MOD_SHIFT, VK_F12);
    ASSERT_TRUE(answers(2));
    const QStringList sessions = m_portal.sessions();
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_TRUE(m_hotKeys->UnregisterHotKey(7, SWITCH));
    EXPECT_FALSE(m_hotKeys->UnregisterHotKey(7, SWITCH));
    EXPECT_TRUE(delivered([&] { return m_portal.closedSessions() == QStringList{sessions[0]}; }));
    const QDBusConnection portal(QStringLiteral("portal"));
    // The closed session's press is sent before the open one's, so if it still counted it would
    // stand first in m_presses.
    test::FakePortal::activate(portal, sessions[0], SHORTCUT);
    test::FakePortal::activate(portal, sessions[1], QStringLiteral("hot-key-%1").arg(SWITCH + 1));
    ASSERT_TRUE(delivered([&] { return !m_presses.empty(); }));
    EXPECT_THAT(m_presses, ElementsAre(HotKeyEvent{7, SWITCH + 1, MOD_SHIFT, VK_F12}));
}

// A settings reload gives the hot key back and claims it again at once: the same combination keeps its
// session and its answer; another one gets a session of its own, bound anew.
TEST_F(PortalHotKeysTest, ClaimedAgainAtOnceTheSameCombinationKeepsItsSessionAnotherIsBoundAnew) {
    ASSERT_NO_FATAL_FAILURE(usePortal());
    m_hotKeys->RegisterHotKey(7, SWITCH, MOD_SHIFT, VK_ESCAPE);
    ASSERT_TRUE(answers(1));
    m_hotKeys->UnregisterHotKey(7, SWITCH);
    // No events run between giving back and claiming again, so the session must not be closed
    // inside UnregisterHotKey; it has to survive until the new claim can take it over.
    EXPECT_TRUE(m_hotKeys->RegisterHotKey(7, SWITCH, MOD_SHIFT, VK_ESCAPE));
    ASSERT_TRUE(answers(2));
    EXPECT_EQ(m_answers[1], m_answers[0]);
    EXPECT_EQ(m_portal.sessions().size(), 1);
    EXPECT_THAT(m_portal.closedSessions(), IsEmpty());

    m_hotKeys->UnregisterHotKey(7, SWITCH);
    EXPECT_TRUE(m_hotKeys->RegisterHotKey(7, SWITCH, MOD_CONTROL | MOD_SHIFT, VK_F12));
    ASSERT_TRUE(answers(3));
    // Two triggers for three claims: the repeated Shift+Escape was answered without being bound a
    // second time.
    EXPECT_THAT(m_portal.preferredTriggers(), ElementsAre("SHIFT+Escape", "CTRL+SHIFT+F12"));
    ASSERT_EQ(m_portal.sessions().size(), 2);
    EXPECT_THAT(m_portal.closedSessions(), ElementsAre(m_portal.sessions()[0]));
}

TEST_F(PortalHotKeysTest, TheSessionsCloseWhenTheHotKeysGo) {
    ASSERT_NO_FATAL_FAILURE(usePortal());
    m_hotKeys->RegisterHotKey(7, SWITCH, MOD_SHIFT, VK_ESCAPE);
    ASSERT_TRUE(answers(1));
    m_hotKeys.reset();
    EXPECT_TRUE(delivered([&] { return m_portal.closedSessions() == m_portal.sessions(); }));
}

} // namespace
} // namespace vexa::platform
