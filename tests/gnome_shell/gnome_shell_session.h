#pragma once

// A GNOME Shell of the test's own: headless, Wayland only, on a virtual monitor, with a private session bus
// and a private system bus, our extension installed into its own data folder and enabled in its own
// settings, and the overview (which the shell shows at start) hidden by a second extension of the tests.

#include "tests/desktop/spawned_server.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace vexa::test {

// The focused window as the extension reports it.
struct ShellFocus {
    std::uint64_t window = 0;
    std::uint32_t processId = 0;
    QString appId;
    QString title;
};

class GnomeShellSession {
public:
    GnomeShellSession() = default;
    ~GnomeShellSession();
    GnomeShellSession(const GnomeShellSession&) = delete;
    GnomeShellSession& operator=(const GnomeShellSession&) = delete;

    // Why the shell cannot be started here (a program that is missing), or none.
    static std::optional<std::string> missing();

    // Starts the shell with its folders under `root` and `runtimeDir` (the Wayland socket's folder), with
    // XWayland when asked, and waits until the extension answers. Returns what failed, or "".
    enum class XWayland { Without, With };
    std::string start(const std::filesystem::path& root, const std::filesystem::path& runtimeDir,
                      XWayland xwayland = XWayland::Without);

    QString sessionBusAddress() const { return m_sessionAddress; }
    // XWayland's display and the file that lets clients in; empty without XWayland.
    std::string xDisplay() const { return m_xDisplay; }
    std::string xAuthority() const { return m_xAuthority; }
    static QString waylandDisplay() { return QStringLiteral("vexa-test-shell"); }

    // None when the extension does not answer.
    std::optional<ShellFocus> focused();
    QString log();

private:
    std::string findXWayland(const std::filesystem::path& runtimeDir);

    SpawnedServer m_systemBus;
    SpawnedServer m_sessionBus;
    QString m_sessionAddress;
    std::optional<QDBusConnection> m_connection;
    std::string m_xDisplay;
    std::string m_xAuthority;
    QProcess m_shell;
    QString m_log;
};

} // namespace vexa::test
