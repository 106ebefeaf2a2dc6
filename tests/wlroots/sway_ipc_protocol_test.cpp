/*
 * Checks the i3 IPC framing and the reading of sway's JSON without any connection. The framing
 * tests pass encoded bytes through I3IpcReader in pieces and as corrupt streams. The others build
 * JSON text with small helpers and read it in two ways: focusedWindowOfTree finds the focused
 * window in a whole tree, while windowEventEffect and workspaceEventEffect turn an event into an
 * effect that afterWindowEvent applies to the window known before.
 */
#include "platform/desktop/sway_ipc_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::platform {
namespace {

TEST(I3IpcFraming, MessagesComeOutWholeHoweverTheBytesArrive) {
    // The last message has no payload, so the reader must hand it out as soon as its header is
    // complete.
    const std::string stream = encodeI3IpcMessage(I3_IPC_SUBSCRIBE, R"({"success":true})") +
                               encodeI3IpcMessage(I3_IPC_WINDOW_EVENT, "{}") + encodeI3IpcMessage(I3_IPC_GET_TREE, "");
    ASSERT_EQ(stream.substr(0, 6), "i3-ipc");
    // A header is 14 bytes: 6 of magic, 4 of length and 4 of type. Chunks of 1 and 5 cut through
    // it, 14 delivers the first header exactly without its payload, and the full size brings all
    // three messages at once.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{14}, stream.size()}) {
        SCOPED_TRACE(chunk);
        I3IpcReader reader;
        std::vector<I3IpcMessage> messages;
        for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
            // substr stops at the end of the stream, so the last chunk may be shorter than the
            // others.
            reader.append(std::string_view(stream).substr(offset, chunk));
            // One append may complete several messages or none, so the reader is emptied after
            // each.
            while (auto message = reader.next()) {
                messages.push_back(*message);
            }
        }
        EXPECT_EQ(messages,
                  (std::vector<I3IpcMessage>{
                      {I3_IPC_SUBSCRIBE, R"({"success":true})"}, {I3_IPC_WINDOW_EVENT, "{}"}, {I3_IPC_GET_TREE, ""}}));
        EXPECT_FALSE(reader.broken());
    }
}

TEST(I3IpcFraming, AStreamThatIsNotI3IpcBreaksAndGivesNothingMore) {
    std::string oversized = encodeI3IpcMessage(I3_IPC_GET_TREE, "");
    const std::uint32_t tooLong = I3_IPC_MAX_PAYLOAD + 1;
    // The length field follows the 6 bytes of magic and is written in the machine's own byte
    // order. One above the limit is the smallest length to be refused.
    oversized.replace(6, 4, reinterpret_cast<const char*>(&tooLong), 4);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"another magic", "i4-ipc" + encodeI3IpcMessage(0, "").substr(6)},
        {"a length beyond any tree", oversized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        I3IpcReader reader;
        reader.append(c.bytes);
        EXPECT_FALSE(reader.next());
        EXPECT_TRUE(reader.broken());
        // Even a well-formed message must not bring a broken reader back, since the place where
        // messages begin has been lost.
        reader.append(encodeI3IpcMessage(I3_IPC_GET_TREE, "{}"));
        EXPECT_FALSE(reader.next());
    }
}

// A window as sway describes it; `extra` adds or overrides fields.
std::string view(int id, int pid, const std::string& extra) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":"con","pid":)" + std::to_string(pid) +
           R"(,"nodes":[],"floating_nodes":[])" + extra + "}";
}

// `nodes` and `floating` are the contents of JSON arrays without the brackets; several nodes are
// joined with commas by the caller.
std::string workspace(const std::string& nodes, const std::string& floating, bool focused = false) {
    return R"({"id":10,"type":"workspace","name":"1","focused":)" + std::string(focused ? "true" : "false") +
           R"(,"nodes":[)" + nodes + R"(],"floating_nodes":[)" + floating + "]}";
}

// Puts the workspaces under the output HEADLESS-1, after sway's internal output with the empty
// scratchpad, so the search has to get past a branch that holds no window.
std::string tree(const std::string& workspaces) {
    return R"({"id":1,"type":"root","nodes":[{"id":2,"type":"output","name":"__i3","nodes":[{"id":3,)"
           R"("type":"workspace","name":"__i3_scratch","nodes":[],"floating_nodes":[]}]},{"id":4,"type":"output",)"
           R"("name":"HEADLESS-1","nodes":[)" +
           workspaces + "]}]}";
}

// `node` inside `depth` split containers.
std::string nested(int depth, std::string node) {
    // Each round wraps the result of the last, so the view ends up innermost, `depth` levels down.
    for (int level = 0; level < depth; ++level) {
        node = R"({"id":9,"type":"con","nodes":[)" + node + "]}";
    }
    return node;
}

TEST(SwayTree, TheFocusedViewGivesItsProcessAppIdAndTitle) {
    const std::string nativeView = R"(,"app_id":"alphaterm","name":"Alpha")";
    const std::string focusedNative = R"(,"focused":true,"app_id":"alphaterm","name":"Alpha")";
    // A window is expected only when the focused node is a view with a process: a focused
    // workspace, a focused split and pid 0 all give none. The long title loses its newline and the
    // 0x07, which leaves "xy", and is cut at 1024 characters, so 1022 of the 3000 z remain.
    // Nesting 20 deep is still searched, 100 deep is not.
    const struct {
        const char* name;
        std::string tree;
        std::optional<ForegroundWindow> expected;
    } cases[] = {
        {"focused view nested in a split",
         tree(workspace(view(20, 100, nativeView) + R"(,{"id":21,"type":"con","nodes":[)" +
                            view(22, 200, R"(,"focused":true,"app_id":"betaterm","name":"Beta")") + "]}",
                        "")),
         ForegroundWindow{22, 200, "betaterm", "Beta"}},
        {"a floating view",
         tree(workspace(view(20, 100, nativeView),
                        R"({"id":30,"type":"floating_con","pid":300,"focused":true,"app_id":"float","name":"F",)"
                        R"("nodes":[],"floating_nodes":[]})")),
         ForegroundWindow{30, 300, "float", "F"}},
        {"an XWayland view names its X class",
         tree(workspace(view(40, 400,
                             R"(,"focused":true,"app_id":null,"shell":"xwayland","name":"Old",)"
                             R"("window_properties":{"class":"Xterm","instance":"xterm"})"),
                        "")),
         ForegroundWindow{40, 400, "Xterm", "Old"}},
        {"a title that is long and carries control characters is bounded",
         tree(workspace(
             view(50, 500, R"(,"focused":true,"app_id":"a","name":"x\ny\u0007)" + std::string(3000, 'z') + "\""), "")),
         ForegroundWindow{50, 500, "a", "xy" + std::string(1022, 'z')}},
        {"an empty workspace has the focus", tree(workspace(view(20, 100, nativeView), "", true)), std::nullopt},
        {"a split container has the focus",
         tree(workspace(R"({"id":21,"type":"con","focused":true,"nodes":[)" + view(22, 200, nativeView) + "]}", "")),
         std::nullopt},
        {"nothing has the focus", tree(workspace(view(20, 100, nativeView), "")), std::nullopt},
        {"a view with no process yet", tree(workspace(view(20, 0, focusedNative), "")), std::nullopt},
        {"not a tree", "i3-ipc garbage", std::nullopt},
        {"a view nested beyond any real tree", nested(100, view(20, 100, focusedNative)), std::nullopt},
        {"a view nested deep as real trees go", nested(20, view(20, 100, focusedNative)),
         ForegroundWindow{20, 100, "alphaterm", "Alpha"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ForegroundWindow> focused = focusedWindowOfTree(c.tree);
        // A mismatch ends the test here, before c.expected could be read while empty.
        ASSERT_EQ(focused.has_value(), c.expected.has_value());
        if (focused) {
            EXPECT_EQ(focused->window, c.expected->window);
            EXPECT_EQ(focused->processId, c.expected->processId);
            EXPECT_EQ(focused->appId, c.expected->appId);
            EXPECT_EQ(focused->title, c.expected->title);
        }
    }
}

// The pid is ten times the id, so an event about window 2 carries process 20, which the expected
// values below rely on.
std::string windowEvent(const std::string& change, int id, const std::string& name) {
    return R"({"change":")" + change + R"(","container":)" +
           view(id, id * 10, R"(,"app_id":"w","name":")" + name + "\"") + "}";
}

TEST(SwayWorkspaceEvents, AWorkspaceTakingTheFocusBringsItsWindowOrNone) {
    const ForegroundWindow first{1, 10, "w", "one"};
    // All cases start from `first`. An empty workspace that takes the focus clears it, but a
    // rename changes nothing, even though its workspace is just as empty and focused. Text that
    // cannot be parsed leaves the window as it was.
    const struct {
        const char* name;
        std::string event;
        std::optional<ForegroundWindow> after;
    } cases[] = {
        {"an empty workspace", R"({"change":"focus","current":)" + workspace("", "", true) + "}", std::nullopt},
        {"a workspace with its focused window",
         R"({"change":"focus","current":)" +
             workspace(view(2, 20, R"(,"focused":true,"app_id":"w","name":"two")"), "") + "}",
         ForegroundWindow{2, 20, "w", "two"}},
        {"a workspace renamed", R"({"change":"rename","current":)" + workspace("", "", true) + "}", first},
        {"not an event", "{", first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading the event and applying it are separate steps: the effect is worked out from the
        // text alone, and only afterWindowEvent knows the window from before.
        const std::optional<ForegroundWindow> after = afterWindowEvent(first, workspaceEventEffect(c.event));
        ASSERT_EQ(after.has_value(), c.after.has_value());
        if (after) {
            EXPECT_EQ(after->window, c.after->window);
            EXPECT_EQ(after->title, c.after->title);
        }
    }
}

TEST(SwayWindowEvents, FocusTitleAndCloseFollowTheFocusedWindow) {
    const ForegroundWindow first{1, 10, "w", "one"};
    // Title and close events count only when their id is that of the window in `before`: with
    // window 1 in front, the same events about window 2 leave it alone. Focus replaces the window
    // whatever came before, unless the container has children and so is no view, as with id 5.
    const struct {
        const char* name;
        std::optional<ForegroundWindow> before;
        std::string event;
        std::optional<ForegroundWindow> after;
    } cases[] = {
        {"focus moves", first, windowEvent("focus", 2, "two"), ForegroundWindow{2, 20, "w", "two"}},
        {"the focused window's title changes", first, windowEvent("title", 1, "renamed"),
         ForegroundWindow{1, 10, "w", "renamed"}},
        {"another window's title changes", first, windowEvent("title", 2, "other"), first},
        {"the focused window closes", first, windowEvent("close", 1, "one"), std::nullopt},
        {"another window closes", first, windowEvent("close", 2, "two"), first},
        {"a window opens without the focus", first, windowEvent("new", 2, "two"), first},
        {"the first focus", std::nullopt, windowEvent("focus", 1, "one"), first},
        {"an event about a container", first,
         R"({"change":"focus","container":{"id":5,"type":"con","nodes":[{"id":6}]}})", first},
        {"not an event", first, "]]", first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // c.before may be empty, as in the case of the first focus, where the event alone supplies
        // the window.
        const std::optional<ForegroundWindow> after = afterWindowEvent(c.before, windowEventEffect(c.event));
        ASSERT_EQ(after.has_value(), c.after.has_value());
        if (after) {
            EXPECT_EQ(after->window, c.after->window);
            EXPECT_EQ(after->processId, c.after->processId);
            EXPECT_EQ(after->title, c.after->title);
        }
    }
}

} // namespace
} // namespace vexa::platform
