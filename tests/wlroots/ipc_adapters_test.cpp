/*
 * Drives the sway and Hyprland IPC adapters over real local sockets, with scripted servers in
 * place of the compositors. The server handlers run beside the test thread, so the sway test steps
 * its handler forward with an atomic stage, and FakeHyprland guards its replies, queued events and
 * request log with a mutex. The ports are created while a server is listening, their first state
 * is read at once, and later changes are awaited with deliveredUntil. Refusals at start are
 * checked through the `failure` text.
 */
#include "platform/desktop/sway_ipc_protocol.h"
#include "platform/desktop/window_commands.h"
#include "platform/desktop/wlroots_ports.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_environment.h"
#include "tests/wlroots/fake_socket_server.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace vexa::platform {
namespace {

using test::FakeSocketServer;
using ::testing::HasSubstr;

// Upper limit in milliseconds for a handler's wait, whether for a request or for the next stage.
constexpr int PATIENCE_MS = 5000;

// Blocks a handler until the test has set at least the wanted stage; false means the test never
// got there in time.
bool waitForStage(const std::atomic<int>& stage, int wanted) {
    return test::eventually([&] { return stage >= wanted; }, {std::chrono::milliseconds(PATIENCE_MS)});
}

// Processes Qt events on the test thread before each check, so that updates the adapter delivers
// through the event loop are seen by the condition.
bool deliveredUntil(const std::function<bool()>& condition) {
    return test::eventually([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// Builds a view whose fields all follow from the id: 8 gives pid 800, app_id "app8" and the name
// "Window 8". `extra` is pasted in after the last field, so it must be empty or begin with a
// comma.
std::string swayView(int id, const std::string& extra) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":"con","pid":)" + std::to_string(id * 100) +
           R"(,"app_id":"app)" + std::to_string(id) + R"(","name":"Window )" + std::to_string(id) +
           R"(","nodes":[],"floating_nodes":[])" + extra + "}";
}

std::string swayFocusEvent(int id) {
    return encodeI3IpcMessage(I3_IPC_WINDOW_EVENT, R"({"change":"focus","container":)" + swayView(id, "") + "}");
}

class SwayIpcAdapterTest : public test::TempEnvironment {
protected:
    std::string socketPath() const { return (root() / "sway-ipc.sock").string(); }
};

TEST_F(SwayIpcAdapterTest, SubscribesReadsTheTreeAndFollowsEventsUntilSwayGoes) {
    // Stage 1 lets the handler send the next focus event, and stage 2 lets it return.
    std::atomic<int> stage{0};
    std::vector<std::string> requests;
    // The handler logs both requests before it writes the tree, and the test reads the log only
    // after the ports have been created from that tree.
    FakeSocketServer sway(socketPath(), [&](int connection) {
        requests.push_back(FakeSocketServer::readFor(connection, PATIENCE_MS));
        FakeSocketServer::writeAll(connection, encodeI3IpcMessage(I3_IPC_SUBSCRIBE, R"({"success":true})"));
        // A focus change from before the tree was taken, which the tree supersedes.
        FakeSocketServer::writeAll(connection, swayFocusEvent(7));
        requests.push_back(FakeSocketServer::readFor(connection, PATIENCE_MS));
        FakeSocketServer::writeAll(connection,
                                   encodeI3IpcMessage(I3_IPC_GET_TREE, R"({"id":1,"type":"root","nodes":[)" +
                                                                           swayView(8, R"(,"focused":true)") + "]}"));
        // A test that failed earlier never sets the stage, so the handler gives up instead of
        // sending on.
        if (!waitForStage(stage, 1)) {
            return;
        }
        const std::string event = swayFocusEvent(9);
        // The cut after 9 bytes falls inside the 14-byte header, in the middle of the length
        // field, so the adapter has to keep the first part until the rest arrives.
        FakeSocketServer::writeAll(connection, event.substr(0, 9));
        FakeSocketServer::writeAll(connection, event.substr(9));
        // Keeps the connection open while the test looks at window 9; returning from the handler
        // is what ends the stream.
        waitForStage(stage, 2);
    });
    ASSERT_TRUE(sway.listening());

    CompositorPorts ports = createSwayIpcPorts(socketPath());
    ASSERT_TRUE(ports.foreground) << ports.failure;
    EXPECT_EQ(requests, (std::vector<std::string>{encodeI3IpcMessage(I3_IPC_SUBSCRIBE, R"(["window","workspace"])"),
                                                  encodeI3IpcMessage(I3_IPC_GET_TREE, "")}));
    // Window 8 comes from the tree, although the focus event for 7 was sent after the
    // subscription's answer: events that arrive before the tree must not win over it.
    std::optional<ForegroundWindow> focused = ports.foreground->foregroundWindow();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->window, 8u);
    EXPECT_EQ(focused->processId, 800u);
    EXPECT_EQ(focused->appId, "app8");
    EXPECT_EQ(focused->title, "Window 8");

    stage = 1;
    EXPECT_TRUE(deliveredUntil([&] {
        focused = ports.foreground->foregroundWindow();
        return focused && focused->window == 9;
    }));

    stage = 2;
    // Once the stream has ended the last window must not linger: both ports report none, and the
    // reason says that the connection closed.
    EXPECT_TRUE(deliveredUntil([&] { return !ports.foreground->foregroundWindow(); }));
    EXPECT_THAT(ports.foreground->unavailableReason().value_or(""), HasSubstr("closed"));
    EXPECT_FALSE(ports.windowCommands->GetForegroundWindow());
}

TEST_F(SwayIpcAdapterTest, ASocketThatDoesNotSpeakI3IpcIsRefusedAtStart) {
    // Each answer is the whole of what the server sends, and `failure` is the part of the message
    // that tells at which step the adapter gave up.
    const struct {
        const char* name;
        std::string answer;
        const char* failure;
    } cases[] = {
        {"silent", "", "did not accept the subscription"},
        {"another protocol", "HTTP/1.1 400 Bad Request\r\n\r\n", "did not accept the subscription"},
        {"the subscription refused", encodeI3IpcMessage(I3_IPC_SUBSCRIBE, R"({"success":false})"),
         "did not accept the subscription"},
        {"the stream cut before the tree", encodeI3IpcMessage(I3_IPC_SUBSCRIBE, R"({"success":true})"),
         "did not send its tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSocketServer sway(socketPath(), [&](int connection) {
            FakeSocketServer::readFor(connection, PATIENCE_MS);
            FakeSocketServer::writeAll(connection, c.answer);
            // For the silent case a second read keeps the handler from returning at once, so the
            // adapter meets silence and not a closed stream.
            if (c.answer.empty()) {
                FakeSocketServer::readFor(connection, PATIENCE_MS);
            }
        });
        ASSERT_TRUE(sway.listening());
        const CompositorPorts ports = createSwayIpcPorts(socketPath());
        EXPECT_FALSE(ports.foreground);
        EXPECT_THAT(ports.failure, HasSubstr(c.failure));
    }
    EXPECT_THAT(createSwayIpcPorts("").failure, HasSubstr("SWAYSOCK is not set"));
    // The last server went out of scope with the loop, so nothing listens at this path any more.
    EXPECT_THAT(createSwayIpcPorts(socketPath()).failure, HasSubstr("cannot connect"));
}

// Hyprland's two sockets: requests answered from the active window the test sets, events sent as queued.
class FakeHyprland {
public:
    // Both handlers capture `this` and work on the members below, so the object has to stay in
    // place while the servers live.
    explicit FakeHyprland(const std::filesystem::path& folder)
        : m_requests((folder / ".socket.sock").string(), [this](int connection) { answer(connection); }),
          m_events((folder / ".socket2.sock").string(), [this](int connection) { sendEvents(connection); }) {}

    bool listening() const { return m_requests.listening() && m_events.listening(); }

    void setActive(std::string reply) {
        const std::lock_guard lock(m_mutex);
        m_active = std::move(reply);
    }
    // The text is sent exactly as given, so each event must bring its own newline, and one call
    // may hold several.
    void queueEvent(std::string line) {
        const std::lock_guard lock(m_mutex);
        m_queued += line;
    }
    // Makes sendEvents return at its next round, at most about 10 ms later; lines queued but not
    // yet taken by then are not sent.
    void closeEvents() { m_closing = true; }
    std::vector<std::string> requests() {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    // Serves one request per connection. It is logged before the reply is written, so a caller
    // that has its reply also finds its request in the log.
    void answer(int connection) {
        const std::string request = FakeSocketServer::readFor(connection, PATIENCE_MS);
        const std::lock_guard lock(m_mutex);
        m_received.push_back(request);
        FakeSocketServer::writeAll(connection, request == "j/activewindow" ? m_active : "ok");
    }

    void sendEvents(int connection) {
        while (!m_closing) {
            std::string lines;
            {
                const std::lock_guard lock(m_mutex);
                // Takes the whole queue under the lock and writes it after the lock is released,
                // so a slow write does not hold up the test's calls. Events queued before a client
                // connects wait here for it.
                lines.swap(m_queued);
            }
            FakeSocketServer::writeAll(connection, lines);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::mutex m_mutex;
    std::string m_active = "{}";
    std::string m_queued;
    std::vector<std::string> m_received;
    std::atomic<bool> m_closing{false};
    // The servers come last because their handlers use the members above: those are built before a
    // handler can run and destroyed only after both servers are gone.
    FakeSocketServer m_requests;
    FakeSocketServer m_events;
};

// The strings are pasted in without escaping, so they must not contain quotes or backslashes.
std::string hyprlandWindow(const char* address, int pid, const char* appClass, const char* title, bool fullscreen) {
    return std::string(R"({"address":")") + address + R"(","pid":)" + std::to_string(pid) + R"(,"class":")" + appClass +
           R"(","title":")" + title + R"(","fullscreen":)" + (fullscreen ? "true" : "false") + "}";
}

class HyprlandIpcAdapterTest : public test::TempEnvironment {};

TEST_F(HyprlandIpcAdapterTest, TheActiveWindowIsAskedForAtStartAndWhenTheFocusMoves) {
    FakeHyprland hyprland(root());
    ASSERT_TRUE(hyprland.listening());
    // Set before the ports are created, since they ask for the active window at start.
    hyprland.setActive(hyprlandWindow("0xa1", 101, "foot", "Shell", false));
    CompositorPorts ports = createHyprlandIpcPorts(root().string());
    ASSERT_TRUE(ports.foreground) << ports.failure;
    std::optional<ForegroundWindow> active = ports.foreground->foregroundWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->window, 0xa1u);
    EXPECT_EQ(active->processId, 101u);
    EXPECT_EQ(active->appId, "foot");

    // The new reply has to be in place before the event is queued, because the event only prompts
    // the adapter to ask again. In the other order it could fetch the old window and keep it.
    hyprland.setActive(hyprlandWindow("0xb2", 202, "firefox", "Start, Page", false));
    hyprland.queueEvent("workspace>>2\nactivewindow>>firefox,Start, Page\nactivewindowv2>>b2\n");
    EXPECT_TRUE(deliveredUntil([&] {
        active = ports.foreground->foregroundWindow();
        return active && active->processId == 202;
    }));
    EXPECT_EQ(active->title, "Start, Page");

    hyprland.setActive("{}");
    hyprland.queueEvent("closewindow>>b2\n");
    EXPECT_TRUE(deliveredUntil([&] { return !ports.foreground->foregroundWindow(); }));

    hyprland.closeEvents();
    EXPECT_TRUE(deliveredUntil([&] { return ports.foreground->unavailableReason().has_value(); }));
}

TEST_F(HyprlandIpcAdapterTest, MaximiseAsksForFullscreenModeOneOnlyForAWindowNotYetSo) {
    // `sent` lists only the requests caused by the command itself. Maximise first asks for the
    // window's present state and dispatches only when that is not fullscreen; minimise sends
    // nothing at all.
    const struct {
        const char* name;
        bool fullscreen;
        std::uint32_t command;
        std::vector<std::string> sent;
    } cases[] = {
        {"maximise", false, SC_MAXIMIZE, {"j/activewindow", "dispatch fullscreen 1"}},
        {"already maximised", true, SC_MAXIMIZE, {"j/activewindow"}},
        {"minimise, which Hyprland has not", false, SC_MINIMIZE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHyprland hyprland(root());
        ASSERT_TRUE(hyprland.listening());
        hyprland.setActive(hyprlandWindow("0xa1", 101, "foot", "Shell", c.fullscreen));
        CompositorPorts ports = createHyprlandIpcPorts(root().string());
        ASSERT_TRUE(ports.windowCommands) << ports.failure;
        const std::optional<ForegroundInfo> focused = ports.windowCommands->GetForegroundWindow();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->style, WS_MAXIMIZEBOX);
        // The requests made while starting up are counted here and cut off below.
        const std::size_t before = hyprland.requests().size();
        ports.windowCommands->SendSysCommand(focused->window, c.command);
        const std::vector<std::string> requests = hyprland.requests();
        EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end()),
                  c.sent);
        // Ends the sendEvents loop, which has no other way out, before the servers are destroyed
        // at the end of this round.
        hyprland.closeEvents();
    }
}

TEST_F(HyprlandIpcAdapterTest, AnInstanceWithoutSocketsIsRefusedAtStart) {
    EXPECT_THAT(createHyprlandIpcPorts("").failure, HasSubstr("HYPRLAND_INSTANCE_SIGNATURE"));
    // The folder exists but holds no sockets, and the event socket is the one reported.
    EXPECT_THAT(createHyprlandIpcPorts(root().string()).failure, HasSubstr("event socket"));
}

} // namespace
} // namespace vexa::platform
