#include "platform/desktop/gnome_shell_focus.h"

#include <QDBusMessage>
#include <QVariant>

namespace vexa::platform {

namespace {

// The shell answers at once or not at all; Lookout must not hang at start-up waiting for it.
constexpr int CALL_TIMEOUT_MS = 2000;

QDBusMessage focusCall(const char* method) {
    return QDBusMessage::createMethodCall(
        QString::fromLatin1(GNOME_SHELL_SERVICE), QString::fromLatin1(GNOME_SHELL_FOCUS_PATH),
        QString::fromLatin1(GNOME_SHELL_FOCUS_INTERFACE), QString::fromLatin1(method));
}

// Control characters would break the lines the text is logged on, and format characters (direction
// overrides among them) would make a line read other than it is; a long text is cut where a character
// ends, never inside a surrogate pair.
std::string boundedText(const QString& text) {
    QString kept;
    for (const QChar character : text) {
        if (kept.size() >= GNOME_SHELL_TEXT_LIMIT) {
            break;
        }
        if (const QChar::Category category = character.category();
            category != QChar::Other_Control && category != QChar::Other_Format) {
            kept.append(character);
        }
    }
    if (!kept.isEmpty() && kept.back().isHighSurrogate()) {
        kept.chop(1);
    }
    return kept.toStdString();
}

} // namespace

GnomeShellFocus::GnomeShellFocus(const QDBusConnection& bus) : m_bus(bus) {
    if (!m_bus.isConnected()) {
        return;
    }
    // Connecting before asking, so that a change between the answer and the connection is not missed.
    const bool connected =
        m_bus.connect(QString::fromLatin1(GNOME_SHELL_SERVICE), QString::fromLatin1(GNOME_SHELL_FOCUS_PATH),
                      QString::fromLatin1(GNOME_SHELL_FOCUS_INTERFACE), QStringLiteral("FocusChanged"), this,
                      SLOT(onFocusChanged(qulonglong, uint, QString, QString, bool, bool)));
    const QDBusMessage reply = m_bus.call(focusCall("GetFocused"), QDBus::Block, CALL_TIMEOUT_MS);
    const QList<QVariant> arguments = reply.arguments();
    if (!connected || reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QStringLiteral("tussbb")) {
        return;
    }
    m_answered = true;
    onFocusChanged(arguments[0].toULongLong(), arguments[1].toUInt(), arguments[2].toString(), arguments[3].toString(),
                   arguments[4].toBool(), arguments[5].toBool());
}

std::optional<ForegroundWindow> GnomeShellFocus::foregroundWindow() const {
    if (m_window.window == 0) {
        return std::nullopt;
    }
    return m_window;
}

std::optional<ForegroundInfo> GnomeShellFocus::foregroundInfo() const {
    if (m_window.window == 0) {
        return std::nullopt;
    }
    return m_info;
}

void GnomeShellFocus::sendSysCommand(std::uint64_t window, std::uint32_t command) {
    const char* method = command == SC_MAXIMIZE ? "Maximize" : command == SC_MINIMIZE ? "Minimize" : nullptr;
    if (method == nullptr || window == 0) {
        return;
    }
    QDBusMessage call = focusCall(method);
    call << static_cast<qulonglong>(window);
    m_bus.send(call);
}

void GnomeShellFocus::onFocusChanged(qulonglong window, uint processId, const QString& appId, const QString& title,
                                     bool canMaximize, bool canMinimize) {
    m_window = {window, static_cast<ProcessId>(processId), boundedText(appId), boundedText(title)};
    m_info = {window, (canMaximize ? WS_MAXIMIZEBOX : 0u) | (canMinimize ? WS_MINIMIZEBOX : 0u), false};
}

} // namespace vexa::platform
