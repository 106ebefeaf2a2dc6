#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

#include <memory>
#include <optional>
#include <string>

namespace vexa::test {

// A headless sway of the test's own. sway refuses to run as root, so it runs as `nobody` with a runtime
// folder of its own (mode 0700, nobody's); the test, as root, still reaches its sockets. Stopped and
// its folder removed when the object goes.
class SwayServer {
public:
    SwayServer() = default;
    ~SwayServer();
    SwayServer(const SwayServer&) = delete;
    SwayServer& operator=(const SwayServer&) = delete;

    // Why sway cannot be started here, or empty.
    static std::string missing();

    // Empty on success, else why sway did not come up. Its one output is 1280x1024. With `xwayland`,
    // sway starts XWayland at once.
    std::string start(bool xwayland = false);

    const std::string& ipcSocket() const { return m_ipcSocket; }
    // The Wayland socket's full path, which clients take as WAYLAND_DISPLAY.
    const std::string& waylandDisplay() const { return m_waylandDisplay; }
    const std::string& folder() const { return m_folder; }

    // XWayland's display of a sway started with it, opened to root's clients (it admits only nobody's);
    // empty when it does not come up.
    std::string openXWayland() const;

    // swaymsg's output for a command ("[app_id=x] focus") or a message type ("-t get_tree").
    std::string message(const QStringList& arguments) const;
    std::string tree() const { return message({"-t", "get_tree"}); }
    bool waitForAppId(const std::string& appId) const;
    // Where sway has placed the window titled `title`, once it has.
    std::optional<QRect> placeOf(const std::string& title) const;

    // A native Wayland terminal copied under `name` into sway's folder and started with that app id and
    // `title`, so that each is a program of its own.
    std::unique_ptr<QProcess> startTerminal(const std::string& name, const std::string& title) const;

private:
    QProcess m_sway;
    std::string m_folder;
    std::string m_ipcSocket;
    std::string m_waylandDisplay;
};

} // namespace vexa::test
