#include "platform/desktop/kwin_windows.h"

#include "platform/log/debug_log.h"

#include <QDBusConnectionInterface>
#include <QFile>

#include <fstream>
#include <system_error>

namespace vexa::platform {

namespace {

const QString KWIN_SERVICE = QStringLiteral("org.kde.KWin");
const QString SCRIPTING_PATH = QStringLiteral("/Scripting");
const QString SCRIPTING_INTERFACE = QStringLiteral("org.kde.kwin.Scripting");
const QString SCRIPT_INTERFACE = QStringLiteral("org.kde.kwin.Script");
const QString WINDOWS_PATH = QStringLiteral("/example/vexa_keyboard/KWinWindows");
const QString WINDOWS_INTERFACE = QStringLiteral("example.vexa_keyboard.KWinWindows1");
// KWin's wait for an answer ends after 25 seconds; the open call is answered with nothing before that.
constexpr int IDLE_ANSWER_MS = 20000;
constexpr int CALL_TIMEOUT_MS = 5000;

QString connectionName(const void* owner) {
    return QStringLiteral("vexa-kwin-%1").arg(reinterpret_cast<quintptr>(owner), 0, 16);
}

std::string errorOf(const QDBusMessage& reply) {
    return reply.errorMessage().isEmpty() ? reply.errorName().toStdString() : reply.errorMessage().toStdString();
}

} // namespace

KWinWindows::KWinWindows()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName(this))) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(IDLE_ANSWER_MS);
    connect(&m_idle, &QTimer::timeout, this, [this] { answerCommand({}); });
}

KWinWindows::~KWinWindows() {
    unload();
    m_connection.unregisterObject(WINDOWS_PATH);
    QDBusConnection::disconnectFromBus(m_connection.name());
}

std::string KWinWindows::start(const std::filesystem::path& scriptTemplate, const std::filesystem::path& folder) {
    if (!m_connection.isConnected()) {
        return "there is no session bus";
    }
    if (!m_connection.interface()->isServiceRegistered(KWIN_SERVICE)) {
        return "KWin is not on the session bus";
    }
    removeStaleScripts(folder);
    if (std::string failure = writeScript(scriptTemplate, folder); !failure.empty()) {
        return failure;
    }
    if (!m_connection.registerVirtualObject(WINDOWS_PATH, this)) {
        return "the path " + WINDOWS_PATH.toStdString() + " is taken on the session bus";
    }
    return loadScript();
}

std::string KWinWindows::writeScript(const std::filesystem::path& scriptTemplate, const std::filesystem::path& folder) {
    QFile source(QString::fromStdString(scriptTemplate.string()));
    if (!source.open(QIODevice::ReadOnly)) {
        return "its script " + scriptTemplate.string() + " cannot be read";
    }
    const std::optional<QString> script =
        kwinScriptFor(QString::fromUtf8(source.readAll()), m_connection.baseService());
    if (!script) {
        return "its script " + scriptTemplate.string() + " has no place for Lookout's bus name";
    }
    m_plugin = kwinPluginName(m_connection.baseService());
    m_script = folder / (m_plugin.toStdString() + ".js");
    std::ofstream copy(m_script, std::ios::binary | std::ios::trunc);
    copy << script->toStdString();
    copy.close();
    if (!copy) {
        return "the script cannot be written to " + m_script.string();
    }
    return {};
}

// A Lookout that died left its copy of the script, and maybe the script in KWin, which would go on
// calling a bus name no one has. One whose Lookout still has its name is that Lookout's.
void KWinWindows::removeStaleScripts(const std::filesystem::path& folder) {
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error)) {
        const QString plugin = QString::fromStdString(entry.path().stem().string());
        const std::optional<QString> owner = busNameOfKWinPlugin(plugin);
        if (entry.path().extension() != ".js" || !owner ||
            m_connection.interface()->isServiceRegistered(*owner).value()) {
            continue;
        }
        const QDBusMessage loaded =
            callKWin(SCRIPTING_PATH, SCRIPTING_INTERFACE, QStringLiteral("isScriptLoaded"), {plugin});
        if (loaded.type() == QDBusMessage::ReplyMessage && loaded.arguments().value(0).toBool()) {
            callKWin(SCRIPTING_PATH, SCRIPTING_INTERFACE, QStringLiteral("unloadScript"), {plugin});
        }
        std::filesystem::remove(entry.path(), error);
    }
}

// Plasma 6 serves a loaded script at /Scripting/Script<id>, Plasma 5 at /<id>.
std::string KWinWindows::loadScript() {
    const QDBusMessage reply = callKWin(SCRIPTING_PATH, SCRIPTING_INTERFACE, QStringLiteral("loadScript"),
                                        {QString::fromStdString(m_script.string()), m_plugin});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return "KWin did not load its script: " + errorOf(reply);
    }
    const int id = reply.arguments().value(0).toInt();
    if (reply.arguments().value(0).metaType().id() != QMetaType::Int || id < 0) {
        return "KWin refused its script";
    }
    m_loaded = true;
    QDBusMessage run;
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        run = callKWin(path, SCRIPT_INTERFACE, QStringLiteral("run"));
        if (run.type() == QDBusMessage::ReplyMessage) {
            return {};
        }
    }
    return "KWin did not run its script: " + errorOf(run);
}

QDBusMessage KWinWindows::callKWin(const QString& path, const QString& interface, const QString& method,
                                   const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(KWIN_SERVICE, path, interface, method);
    call.setArguments(arguments);
    return m_connection.call(call, QDBus::Block, CALL_TIMEOUT_MS);
}

void KWinWindows::unload() {
    answerCommand({});
    if (m_loaded) {
        m_loaded = false;
        callKWin(SCRIPTING_PATH, SCRIPTING_INTERFACE, QStringLiteral("unloadScript"), {m_plugin});
    }
    if (!m_script.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_script, ignored);
    }
}

std::optional<ForegroundWindow> KWinWindows::foregroundWindow() const {
    if (!m_window) {
        return std::nullopt;
    }
    return ForegroundWindow{m_handle, m_window->processId, m_window->resourceClass, m_window->caption};
}

std::optional<ForegroundInfo> KWinWindows::focusedWindow() const {
    if (!m_window) {
        return std::nullopt;
    }
    const std::uint32_t style =
        (m_window->maximizable ? WS_MAXIMIZEBOX : 0u) | (m_window->minimizable ? WS_MINIMIZEBOX : 0u);
    return ForegroundInfo{m_handle, style, m_window->desktop};
}

void KWinWindows::sendSysCommand(std::uint64_t window, std::uint32_t command) {
    if (!m_window || window != m_handle) {
        return;
    }
    if (command == SC_MAXIMIZE) {
        m_pending = QStringLiteral("maximize");
    } else if (command == SC_MINIMIZE) {
        m_pending = QStringLiteral("minimize");
    }
    deliverCommand();
}

QString KWinWindows::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"%1\">"
                          "<method name=\"WindowActivated\"><arg type=\"s\" direction=\"in\"/>"
                          "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                          "<arg type=\"b\" direction=\"in\"/><arg type=\"b\" direction=\"in\"/>"
                          "<arg type=\"b\" direction=\"in\"/></method>"
                          "<method name=\"NextCommand\"><arg type=\"s\" direction=\"out\"/></method>"
                          "</interface>")
        .arg(WINDOWS_INTERFACE);
}

bool KWinWindows::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != WINDOWS_INTERFACE) {
        return false;
    }
    if (!fromKWin(message)) {
        m_connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("only KWin may call")));
        return true;
    }
    if (message.member() == QLatin1String("WindowActivated")) {
        windowActivated(message);
    } else if (message.member() == QLatin1String("NextCommand")) {
        awaitCommand(message);
    } else {
        return false;
    }
    return true;
}

// A caller's own word about who it is counts for nothing: the bus says who owns KWin's name now.
bool KWinWindows::fromKWin(const QDBusMessage& message) {
    const QDBusReply<QString> owner = m_connection.interface()->serviceOwner(KWIN_SERVICE);
    return owner.isValid() && !message.service().isEmpty() && owner.value() == message.service();
}

void KWinWindows::windowActivated(const QDBusMessage& message) {
    const std::optional<KWinWindow> window = readKWinWindow(message.arguments());
    if (!window) {
        m_connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("not a window's report")));
        return;
    }
    m_window = window;
    ++m_handle;
    m_pending.reset();
    debugLog("KWin window activated: pid " + std::to_string(window->processId) + ", class \"" + window->resourceClass +
             "\"");
    m_connection.send(message.createReply());
}

// One call is kept open; an older one still waiting is answered with nothing. A command given while no
// call was open goes with the next one.
void KWinWindows::awaitCommand(const QDBusMessage& message) {
    answerCommand({});
    m_waiting = message;
    m_idle.start();
    deliverCommand();
}

void KWinWindows::deliverCommand() {
    if (m_waiting && m_pending) {
        answerCommand(*m_pending);
        m_pending.reset();
    }
}

void KWinWindows::answerCommand(const QString& command) {
    if (!m_waiting) {
        return;
    }
    m_idle.stop();
    m_connection.send(m_waiting->createReply(command));
    m_waiting.reset();
}

} // namespace vexa::platform
