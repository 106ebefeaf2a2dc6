#pragma once

// The foreground window and the window keys on KWin (KDE Plasma 5 and 6, Wayland and X11). A Wayland
// compositor tells no client which window is active, so Lookout loads a script of its own into KWin
// through org.kde.KWin /Scripting: the script calls Lookout back on the session bus whenever the user
// activates a window, and keeps one call open that Lookout answers with the window key to carry out.
// Only calls from the current owner of org.kde.KWin are heard. The script is unloaded when this goes.

#include "platform/desktop/foreground.h"
#include "platform/desktop/kwin_report.h"
#include "platform/desktop/window_commands.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <string>

namespace vexa::platform {

class KWinWindows final : public QDBusVirtualObject {
    Q_OBJECT
public:
    KWinWindows();
    ~KWinWindows() override;
    KWinWindows(const KWinWindows&) = delete;
    KWinWindows& operator=(const KWinWindows&) = delete;

    // Loads `scriptTemplate` into the KWin of the session bus, as a copy in `folder` that names this
    // connection, under a name of its own (kwin_report.h); first unloads the scripts that Lookouts which
    // died left there. Empty when it runs, else why not.
    std::string start(const std::filesystem::path& scriptTemplate, const std::filesystem::path& folder);

    std::optional<ForegroundWindow> foregroundWindow() const;
    std::optional<ForegroundInfo> focusedWindow() const;
    void sendSysCommand(std::uint64_t window, std::uint32_t command);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void removeStaleScripts(const std::filesystem::path& folder);
    std::string writeScript(const std::filesystem::path& scriptTemplate, const std::filesystem::path& folder);
    std::string loadScript();
    QDBusMessage callKWin(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {});
    bool fromKWin(const QDBusMessage& message);
    void windowActivated(const QDBusMessage& message);
    void awaitCommand(const QDBusMessage& message);
    void deliverCommand();
    void answerCommand(const QString& command);
    void unload();

    QDBusConnection m_connection;
    QString m_plugin;
    std::filesystem::path m_script;
    bool m_loaded = false;
    std::optional<KWinWindow> m_window;
    std::uint64_t m_handle = 0; // a new one for each activation, so a command for a window gone is dropped
    std::optional<QDBusMessage> m_waiting;
    std::optional<QString> m_pending;
    QTimer m_idle;
};

} // namespace vexa::platform
