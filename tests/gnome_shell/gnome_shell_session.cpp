#include "tests/gnome_shell/gnome_shell_session.h"

#include "tests/support/eventually.h"

#include <QDBusMessage>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <fstream>

namespace vexa::test {

namespace {

const QString CONNECTION_NAME = QStringLiteral("test-shell");
// The shell needs a few seconds to start, more on a busy machine.
constexpr std::chrono::seconds START_LIMIT{60};

// A bus that lets everyone do everything and starts no service of its own: the shell does without the
// ones it would ask for, and nothing outlives the test.
void writeBusConfiguration(const std::filesystem::path& file, const char* type, const std::filesystem::path& socket) {
    std::ofstream(file) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>"
                        << type << "</type><listen>unix:path=" << socket.string()
                        << "</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "</policy></busconfig>\n";
}

// GNOME 43 opens the overview when it has started; the tests want the windows in front.
void writeOverviewHider(const std::filesystem::path& extensions) {
    const std::filesystem::path folder = extensions / "overview-hidden@tests.vexa-keyboard.example";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "metadata.json")
        << R"({"uuid": "overview-hidden@tests.vexa-keyboard.example", "name": "Overview hidden",)"
        << R"( "description": "Hides the overview once the shell has started", "shell-version": ["43", "44"]})";
    std::ofstream(folder / "extension.js") << "const Main = imports.ui.main;\n"
                                              "function init() {\n"
                                              "    return {\n"
                                              "        enable() {\n"
                                              "            if (Main.layoutManager._startingUp)\n"
                                              "                Main.layoutManager.connect('startup-complete', () "
                                              "=> Main.overview.hide());\n"
                                              "            else\n"
                                              "                Main.overview.hide();\n"
                                              "        },\n"
                                              "        disable() {},\n"
                                              "    };\n"
                                              "}\n";
}

void writeSettings(const std::filesystem::path& config) {
    const std::filesystem::path folder = config / "glib-2.0" / "settings";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "keyfile") << "[org/gnome/shell]\n"
                                         "enabled-extensions=['" VEXA_GNOME_SHELL_UUID
                                         "', 'overview-hidden@tests.vexa-keyboard.example']\n"
                                         "disable-user-extensions=false\n"
                                         "welcome-dialog-last-shown-version='999'\n";
}

} // namespace

GnomeShellSession::~GnomeShellSession() {
    if (m_shell.state() != QProcess::NotRunning) {
        m_shell.terminate();
        if (!m_shell.waitForFinished(10000)) {
            m_shell.kill();
            m_shell.waitForFinished();
        }
    }
    m_connection.reset();
    QDBusConnection::disconnectFromBus(CONNECTION_NAME);
}

std::optional<std::string> GnomeShellSession::missing() {
    for (const char* program : {"gnome-shell", "dbus-daemon"}) {
        if (!SpawnedServer::installed(program)) {
            return std::string(program) + " is not installed (tools/install-deps.sh installs it)";
        }
    }
    return std::nullopt;
}

std::string GnomeShellSession::start(const std::filesystem::path& root, const std::filesystem::path& runtimeDir,
                                     XWayland xwayland) {
    const std::filesystem::path home = root / "shell-home";
    const std::filesystem::path data = home / "data";
    const std::filesystem::path config = home / "config";
    const std::filesystem::path extensions = data / "gnome-shell" / "extensions";
    std::filesystem::create_directories(extensions);
    std::filesystem::copy(std::filesystem::path(VEXA_GNOME_SHELL_EXTENSION), extensions / VEXA_GNOME_SHELL_UUID,
                          std::filesystem::copy_options::recursive);
    writeOverviewHider(extensions);
    writeSettings(config);
    writeBusConfiguration(home / "system.conf", "system", home / "system_bus");
    writeBusConfiguration(home / "session.conf", "session", home / "session_bus");

    const std::string systemAddress = m_systemBus.start(
        "dbus-daemon", {"--config-file=" + (home / "system.conf").string(), "--nofork", "--print-address={fd}"});
    m_sessionAddress = QString::fromStdString(m_sessionBus.start(
        "dbus-daemon", {"--config-file=" + (home / "session.conf").string(), "--nofork", "--print-address={fd}"}));
    if (systemAddress.empty() || m_sessionAddress.isEmpty()) {
        return "dbus-daemon did not start";
    }

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.string()));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString((home / "cache").string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeDir.string()));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromStdString(systemAddress));
    m_shell.setProcessEnvironment(environment);
    m_shell.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--headless"),        QStringLiteral("--wayland"),
                          QStringLiteral("--virtual-monitor"), QStringLiteral("1280x1024"),
                          QStringLiteral("--wayland-display"), waylandDisplay()};
    if (xwayland == XWayland::Without) {
        arguments.append(QStringLiteral("--no-x11"));
    }
    m_shell.start(QStringLiteral("gnome-shell"), arguments);
    if (!m_shell.waitForStarted()) {
        return "gnome-shell did not start";
    }
    m_connection = QDBusConnection::connectToBus(m_sessionAddress, CONNECTION_NAME);
    if (!eventually([&] { return m_shell.state() == QProcess::Running && focused().has_value(); },
                    {START_LIMIT, std::chrono::milliseconds(100)})) {
        return "the shell's extension did not answer: " + log().toStdString();
    }
    if (xwayland == XWayland::With) {
        return findXWayland(runtimeDir);
    }
    return {};
}

// The shell says which display XWayland serves and writes the file of its cookie beside its socket.
std::string GnomeShellSession::findXWayland(const std::filesystem::path& runtimeDir) {
    const QRegularExpression named(QStringLiteral("Using public X11 display (:[0-9]+)"));
    QRegularExpressionMatch display;
    if (!eventually([&] {
            display = named.match(log());
            return display.hasMatch();
        })) {
        return "the shell names no X11 display: " + log().toStdString();
    }
    m_xDisplay = display.captured(1).toStdString();
    for (const auto& entry : std::filesystem::directory_iterator(runtimeDir)) {
        if (entry.path().filename().string().starts_with(".mutter-Xwaylandauth.")) {
            m_xAuthority = entry.path().string();
        }
    }
    return m_xAuthority.empty() ? "XWayland's authority file is missing" : "";
}

std::optional<ShellFocus> GnomeShellSession::focused() {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/example/vexa_keyboard/Focus"),
        QStringLiteral("example.vexa_keyboard.Focus1"), QStringLiteral("GetFocused"));
    const QDBusMessage reply = m_connection->call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 4) {
        return std::nullopt;
    }
    const QList<QVariant> arguments = reply.arguments();
    return ShellFocus{arguments[0].toULongLong(), arguments[1].toUInt(), arguments[2].toString(),
                      arguments[3].toString()};
}

QString GnomeShellSession::log() {
    m_shell.waitForReadyRead(0);
    m_log += QString::fromUtf8(m_shell.readAll());
    return m_log;
}

} // namespace vexa::test
