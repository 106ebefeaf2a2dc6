#pragma once

// The focused window as our GNOME Shell extension reports it on the session bus: asked for once at start,
// then followed through the extension's FocusChanged signal, which is taken only from the current owner of
// org.gnome.Shell (the shell's own connection), so another program on the bus cannot claim to be the
// desktop. The extension also maximises and minimises the focused window on request.

#include "platform/desktop/foreground.h"
#include "platform/desktop/window_commands.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

namespace vexa::platform {

// The extension's object in the shell, as Lookout and the extension agree on it.
inline constexpr char GNOME_SHELL_SERVICE[] = "org.gnome.Shell";
inline constexpr char GNOME_SHELL_FOCUS_PATH[] = "/example/vexa_keyboard/Focus";
inline constexpr char GNOME_SHELL_FOCUS_INTERFACE[] = "example.vexa_keyboard.Focus1";
inline constexpr char GNOME_SHELL_EXTENSION_UUID[] = "lookout@vexa-keyboard.example";

// A title or app id is kept to this many characters; a window may set any text it likes.
inline constexpr int GNOME_SHELL_TEXT_LIMIT = 512;

class GnomeShellFocus : public QObject {
    Q_OBJECT

public:
    explicit GnomeShellFocus(const QDBusConnection& bus);

    // Whether the extension answered at start.
    bool answered() const { return m_answered; }

    // None while no window has the focus.
    std::optional<ForegroundWindow> foregroundWindow() const;
    std::optional<ForegroundInfo> foregroundInfo() const;

    // SC_MAXIMIZE or SC_MINIMIZE on the window, which the extension carries out only while it has the focus.
    void sendSysCommand(std::uint64_t window, std::uint32_t command);

private slots:
    void onFocusChanged(qulonglong window, uint processId, const QString& appId, const QString& title, bool canMaximize,
                        bool canMinimize);

private:
    QDBusConnection m_bus;
    bool m_answered = false;
    ForegroundWindow m_window{};
    ForegroundInfo m_info{};
};

} // namespace vexa::platform
