/*
 * Runs the same tests through both adapters, sway IPC and foreign-toplevel, against a real
 * headless sway. SetUp starts the server, then two terminals, and connects the ports only when
 * both windows are in sway's tree. The tests change the focus or the workspace with sway commands
 * and poll the ports while processing Qt events. Where the two protocols differ, in process ids
 * and window styles, a test branches on its parameter.
 */
#include "platform/desktop/wlroots_ports.h"
#include "tests/support/eventually.h"
#include "tests/wlroots/sway_server.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace vexa::platform {
namespace {

enum class Adapter { SwayIpc, ForeignToplevel };

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in its
// messages.
void PrintTo(Adapter adapter, std::ostream* out) {
    *out << (adapter == Adapter::SwayIpc ? "sway IPC" : "foreign-toplevel");
}

// The node of sway's tree that shows the program with `appId`; empty when there is none.
QJsonObject nodeOf(const QJsonObject& node, const QString& appId) {
    // Searches depth first: the node itself, then its tiled children, then its floating ones. A
    // match has at least an app_id, so an empty object can stand for not found.
    if (node.value("app_id").toString() == appId) {
        return node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (const QJsonObject found = nodeOf(child.toObject(), appId); !found.isEmpty()) {
                return found;
            }
        }
    }
    return {};
}

// Both adapters on a headless sway with two terminals of two programs.
class SwayAdaptersTest : public ::testing::TestWithParam<Adapter> {
protected:
    void SetUp() override {
        // Skipping returns from SetUp before any terminal has started, which leaves both process
        // pointers null for TearDown.
        if (const std::string missing = test::SwayServer::missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(m_sway.start(), "");
        m_alpha = m_sway.startTerminal("alphaterm", "Alpha window");
        m_beta = m_sway.startTerminal("betaterm", "Beta window");
        // Without this wait the ports could connect before the windows exist, and the focus
        // commands would find nothing to match.
        ASSERT_TRUE(m_sway.waitForAppId("alphaterm") && m_sway.waitForAppId("betaterm")) << m_sway.tree();
        m_ports = GetParam() == Adapter::SwayIpc ? createSwayIpcPorts(m_sway.ipcSocket())
                                                 : createForeignToplevelPorts(m_sway.waylandDisplay());
        ASSERT_TRUE(m_ports.foreground && m_ports.windowCommands) << m_ports.failure;
    }

    void TearDown() override {
        for (QProcess* terminal : {m_alpha.get(), m_beta.get()}) {
            if (terminal != nullptr) {
                terminal->kill();
                terminal->waitForFinished();
            }
        }
    }

    // Asks sway to focus the program, then polls until the port reports it. When time runs out the
    // last value seen is returned, which may be empty or another program's window, so a caller
    // that needs this very program compares the appId.
    std::optional<ForegroundWindow> focus(const std::string& appId) {
        m_sway.message({QString::fromStdString("[app_id=" + appId + "] focus")});
        std::optional<ForegroundWindow> seen;
        test::eventually([&] {
            QCoreApplication::processEvents();
            seen = m_ports.foreground->foregroundWindow();
            return seen && seen->appId == appId;
        });
        return seen;
    }

    test::SwayServer m_sway;
    std::unique_ptr<QProcess> m_alpha;
    std::unique_ptr<QProcess> m_beta;
    // Declared last and so destroyed first, while m_sway still exists.
    CompositorPorts m_ports;
};

TEST_P(SwayAdaptersTest, TheFocusedProgramIsFollowedFromOneToTheOther) {
    // The second round returns to alphaterm from betaterm, so each program is both left and come
    // back to.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [appId, title, terminal] : {std::tuple{"alphaterm", "Alpha window", m_alpha.get()},
                                                     std::tuple{"betaterm", "Beta window", m_beta.get()}}) {
            SCOPED_TRACE(appId);
            const std::optional<ForegroundWindow> focused = focus(appId);
            ASSERT_TRUE(focused);
            EXPECT_EQ(focused->appId, appId);
            EXPECT_EQ(focused->title, title);
            if (GetParam() == Adapter::SwayIpc) {
                EXPECT_EQ(focused->processId, static_cast<ProcessId>(terminal->processId()));
            } else {
                EXPECT_EQ(focused->processId, 0u) << "the protocol names no process";
            }
            // Both ports must name the same window, since a command is addressed with the value
            // read here.
            const std::optional<ForegroundInfo> commanded = m_ports.windowCommands->GetForegroundWindow();
            ASSERT_TRUE(commanded);
            EXPECT_EQ(commanded->window, focused->window);
            EXPECT_FALSE(commanded->isDesktop);
        }
    }
    EXPECT_EQ(m_ports.foreground->unavailableReason(), std::nullopt);
}

TEST_P(SwayAdaptersTest, AClosedWindowIsNoLongerInFront) {
    ASSERT_TRUE(focus("alphaterm"));
    m_alpha->kill();
    m_alpha->waitForFinished();
    // With alphaterm gone sway may focus betaterm or nothing, and either will do.
    EXPECT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        const std::optional<ForegroundWindow> seen = m_ports.foreground->foregroundWindow();
        return !seen || seen->appId != "alphaterm";
    }));
}

TEST_P(SwayAdaptersTest, AnEmptyWorkspaceLeavesNoWindowInFront) {
    ASSERT_TRUE(focus("alphaterm"));
    // Both terminals were started on workspace 1, so workspace 2 has no window to focus; going
    // back must bring one to the front again.
    m_sway.message({"workspace", "2"});
    EXPECT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        return !m_ports.foreground->foregroundWindow();
    }));
    m_sway.message({"workspace", "1"});
    EXPECT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        return m_ports.foreground->foregroundWindow().has_value();
    }));
}

// sway has no maximised or minimised state: the IPC adapter says the window allows neither, and the
// foreign-toplevel requests, which sway ignores, leave the window tiled and the connection sound.
TEST_P(SwayAdaptersTest, TheWindowKeysLeaveSwaysTiledWindowAsItIs) {
    const std::optional<ForegroundWindow> focused = focus("alphaterm");
    ASSERT_TRUE(focused);
    const std::optional<ForegroundInfo> commanded = m_ports.windowCommands->GetForegroundWindow();
    ASSERT_TRUE(commanded);
    if (GetParam() == Adapter::SwayIpc) {
        EXPECT_EQ(commanded->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0u);
    } else {
        EXPECT_EQ(commanded->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX), WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
    }
    // The commands are sent even where the style allows neither, to show that they do no harm
    // there.
    m_ports.windowCommands->SendSysCommand(commanded->window, SC_MAXIMIZE);
    m_ports.windowCommands->SendSysCommand(commanded->window, SC_MINIMIZE);
    // Moving the focus after the commands shows that the connection survived them.
    ASSERT_TRUE(focus("betaterm")) << "the adapter still follows the focus";
    EXPECT_EQ(m_ports.foreground->unavailableReason(), std::nullopt);
    // Sway's own tree is read for this, because the ports tell nothing about a window that is not
    // in front.
    const QJsonObject alpha =
        nodeOf(QJsonDocument::fromJson(QByteArray::fromStdString(m_sway.tree())).object(), "alphaterm");
    ASSERT_FALSE(alpha.isEmpty()) << "the window is still there";
    EXPECT_EQ(alpha.value("fullscreen_mode").toInt(), 0);
    EXPECT_TRUE(alpha.value("visible").toBool()) << "not hidden away";
}

INSTANTIATE_TEST_SUITE_P(Adapters, SwayAdaptersTest, ::testing::Values(Adapter::SwayIpc, Adapter::ForeignToplevel),
                         [](const ::testing::TestParamInfo<Adapter>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the texts from PrintTo, with their space and hyphen,
                             // cannot serve.
                             return info.param == Adapter::SwayIpc ? "SwayIpc" : "ForeignToplevel";
                         });

} // namespace
} // namespace vexa::platform
