#pragma once

// A KWin of the test's own: `kwin_wayland --virtual` on a private message bus, its Wayland socket in the
// test's runtime folder. The packaged binary carries a file capability that stops root from starting it
// in a container; a copy without it, still named kwin_wayland, starts anywhere.

#include "tests/desktop/spawned_server.h"

#include <QProcess>
#include <QString>

#include <filesystem>
#include <string>

namespace vexa::test {

class KWinSession {
public:
    static constexpr const char* SOCKET = "vexa-test-kwin";
    // The virtual screen, as Xvfb's "1280x900x24".
    static constexpr int WIDTH = 1280;
    static constexpr int HEIGHT = 900;

    KWinSession() = default;
    ~KWinSession();
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;

    static bool installed();

    // Empty once KWin serves its scripting interface, else why not. `folder` holds the copy of KWin; with
    // `xwayland`, KWin starts XWayland too and the start waits for its display.
    std::string start(const std::filesystem::path& folder, bool xwayland = false);

    const QString& busAddress() const { return m_address; }
    // XWayland's display (":1"), once started with it.
    const std::string& xDisplay() const { return m_xDisplay; }
    QString output() const;

    // Loads and runs `script` in KWin under a name of its own; false when KWin refused it.
    bool runScript(const std::filesystem::path& folder, const QString& script);

    bool scriptLoaded(const QString& name);

    // Makes the window whose caption is `caption` the active one.
    bool activate(const std::filesystem::path& folder, const QString& caption);

private:
    bool readDisplay(const std::filesystem::path& file);

    SpawnedServer m_bus;
    QString m_address;
    QProcess m_kwin;
    std::string m_xDisplay;
    int m_scripts = 0;
};

} // namespace vexa::test
