#pragma once

// sway's IPC, which speaks i3's: each message is "i3-ipc", the payload's length and the message's type as
// 32-bit numbers in the machine's byte order, then the payload (JSON). Replies carry the type of their
// request; events carry their type with the top bit set.

#include "platform/desktop/foreground.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

inline constexpr std::uint32_t I3_IPC_COMMAND = 0;
inline constexpr std::uint32_t I3_IPC_SUBSCRIBE = 2;
inline constexpr std::uint32_t I3_IPC_GET_TREE = 4;
inline constexpr std::uint32_t I3_IPC_WORKSPACE_EVENT = 0x80000000;
inline constexpr std::uint32_t I3_IPC_WINDOW_EVENT = 0x80000003;

// A tree of a few hundred windows is a few hundred kilobytes; a length past this is a broken stream.
inline constexpr std::uint32_t I3_IPC_MAX_PAYLOAD = 64u * 1024u * 1024u;

struct I3IpcMessage {
    std::uint32_t type = 0;
    std::string payload;

    bool operator==(const I3IpcMessage&) const = default;
};

std::string encodeI3IpcMessage(std::uint32_t type, std::string_view payload);

// Cuts the byte stream of a connection into messages, however the bytes arrive.
class I3IpcReader {
public:
    void append(std::string_view bytes);
    // The next complete message, or none until more bytes come. After a malformed header the stream cannot
    // be resynchronised: broken() holds and nothing more is given.
    std::optional<I3IpcMessage> next();
    bool broken() const { return m_broken; }

private:
    std::string m_buffer;
    bool m_broken = false;
};

// Whether sway's reply to a SUBSCRIBE says it took the subscription.
bool subscriptionAccepted(std::string_view reply);

// The focused window of a GET_TREE reply: its container id, process id, app id (the X class for XWayland
// windows) and title. None when the focus is on a workspace or a container of other windows, or the
// reply is not a tree.
std::optional<ForegroundWindow> focusedWindowOfTree(std::string_view tree);

// What a window or workspace event does to the focused window.
struct WindowEventEffect {
    enum class Kind { Nothing, Focus, Title, Close, NoneFocused } kind = Kind::Nothing;
    ForegroundWindow window{};
};

WindowEventEffect windowEventEffect(std::string_view event);
// A workspace that takes the focus brings its focused window along, or none when it has no window.
WindowEventEffect workspaceEventEffect(std::string_view event);

// Applies an event to the window known to have the focus.
std::optional<ForegroundWindow> afterWindowEvent(std::optional<ForegroundWindow> focused,
                                                 const WindowEventEffect& effect);

} // namespace vexa::platform
