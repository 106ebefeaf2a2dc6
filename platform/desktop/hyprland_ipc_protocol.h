#pragma once

// Hyprland's IPC: a request socket (".socket.sock") that answers one request per connection and closes,
// and an event socket (".socket2.sock") that sends lines "EVENT>>DATA".

#include "platform/desktop/foreground.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

struct HyprlandWindow {
    ForegroundWindow window;
    bool fullscreen = false; // fullscreen or maximised, which Hyprland counts as one state
};

// The reply to "j/activewindow": the window's address, process id, class (its app id) and title; none for
// "{}" (no window has the focus) or a reply that is not such an object.
std::optional<HyprlandWindow> activeWindowOfReply(std::string_view reply);

// Whether an event line tells that the focus moved or its window went, which asks for the active window anew.
bool changesActiveWindow(std::string_view line);

// Cuts the event stream into lines; a line beyond any real event is dropped rather than kept growing.
class LineReader {
public:
    void append(std::string_view bytes);
    std::vector<std::string> takeLines();

private:
    std::string m_partial;
    bool m_skipping = false;
};

// The folder of the instance's sockets: $XDG_RUNTIME_DIR/hypr/<signature> where that exists (Hyprland
// 0.40 and later), else /tmp/hypr/<signature>; empty for a signature that is no plain folder name.
std::string hyprlandSocketFolder(const std::string& runtimeDir, const std::string& signature, bool runtimeFolderExists);

} // namespace vexa::platform
