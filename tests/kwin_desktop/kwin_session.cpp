/*
 * Runs a private message bus with a copied KWin on it, and drives that KWin over the bus. start()
 * has to succeed first: it starts the bus, starts KWin with the bus's address and opens the named
 * connection that callKWin() later looks up. start() reports a failure as text, the script calls
 * as false. A script travels as a file: runScript() writes it, has KWin load it by path and then
 * runs it by the id that KWin answers with.
 */
#include "tests/kwin_desktop/kwin_session.h"

#include "tests/support/eventually.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcessEnvironment>

#include <system_error>

namespace vexa::test {

namespace {

const char* const KWIN_PROGRAM = "/usr/bin/kwin_wayland";
const QString KWIN_SERVICE = QStringLiteral("org.kde.KWin");
// Qt keeps connections by name for the whole process: start() opens this one, callKWin() finds it
// again and the destructor drops it. One session at a time can therefore be alive in a process.
const QString BUS_NAME = QStringLiteral("vexa-test-kwin-session");

// Blocks for up to ten seconds. A refusal or a timeout comes back as a message of another type
// than ReplyMessage, not as an exception, so a caller that must tell the two apart compares the
// type.
QDBusMessage callKWin(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(KWIN_SERVICE, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection(BUS_NAME).call(call, QDBus::Block, 10000);
}

} // namespace

// The members still exist while this body runs, so KWin is ended before m_bus is destroyed. KWin
// gets ten seconds to leave by itself before it is killed, and the second wait keeps m_kwin from
// being destroyed with its process still running.
KWinSession::~KWinSession() {
    QDBusConnection::disconnectFromBus(BUS_NAME);
    if (m_kwin.state() != QProcess::NotRunning) {
        m_kwin.terminate();
        if (!m_kwin.waitForFinished(10000)) {
            m_kwin.kill();
            m_kwin.waitForFinished(5000);
        }
    }
}

bool KWinSession::installed() {
    return std::filesystem::exists(KWIN_PROGRAM) && SpawnedServer::installed("dbus-daemon");
}

std::string KWinSession::start(const std::filesystem::path& folder, bool xwayland) {
    m_address = QString::fromStdString(
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"}));
    if (m_address.isEmpty()) {
        return "dbus-daemon did not start";
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path copy = folder / "kwin_wayland";
    // A folder that could not be created shows up here as well: the copy into it fails and puts
    // its own reason into `error`. Overwriting lets a folder be used again.
    if (!std::filesystem::copy_file(KWIN_PROGRAM, copy, std::filesystem::copy_options::overwrite_existing, error)) {
        return "KWin cannot be copied: " + error.message();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // KWin keeps caches in the home folder, which the tests share: it gets one of its own.
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(folder.string()));
    // KWin is a Qt program itself, so the caller's platform choice or displays would point it at
    // the desktop around the test instead of its virtual screen.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_kwin.setProcessEnvironment(environment);
    // Merged, so that output() finds KWin's error messages in the one stream it reads.
    m_kwin.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--width"),
                          QString::number(WIDTH),
                          QStringLiteral("--height"),
                          QString::number(HEIGHT),
                          QStringLiteral("--virtual"),
                          QStringLiteral("--socket"),
                          QString::fromLatin1(SOCKET),
                          QStringLiteral("--no-lockscreen"),
                          QStringLiteral("--no-global-shortcuts"),
                          QStringLiteral("--no-kactivities")};
    // KWin starts the programs on its command line once XWayland is up, with its DISPLAY.
    const std::filesystem::path displayFile = folder / "display";
    // For the folder /tmp/t the command becomes: printf %s "$DISPLAY" > /tmp/t/display. The path
    // stands there without quotes of its own, so `folder` must hold no spaces or quotes.
    if (xwayland) {
        arguments
            << QStringLiteral("--xwayland")
            << QStringLiteral("sh -c 'printf %s \"$DISPLAY\" > %1'").arg(QString::fromStdString(displayFile.string()));
    }
    m_kwin.start(QString::fromStdString(copy.string()), arguments);
    if (!m_kwin.waitForStarted(10000)) {
        return "KWin did not start: " + m_kwin.errorString().toStdString();
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, BUS_NAME);
    // The process runs before it has taken its name on the bus, so the name is what is polled for,
    // every 100 ms for up to a minute.
    const bool serving = eventually(
        [&] {
            return m_kwin.state() == QProcess::Running && bus.interface()->isServiceRegistered(KWIN_SERVICE).value();
        },
        {std::chrono::milliseconds(60000), std::chrono::milliseconds(100)});
    if (!serving) {
        return "KWin does not serve its scripting interface: " + output().toStdString();
    }
    if (xwayland && !eventually([&] { return readDisplay(displayFile); }, {std::chrono::milliseconds(60000)})) {
        return "XWayland did not start: " + output().toStdString();
    }
    return {};
}

// The shell creates the file before printf fills it, so an empty read counts as not there yet and
// start() asks again.
bool KWinSession::readDisplay(const std::filesystem::path& file) {
    QFile display(QString::fromStdString(file.string()));
    if (display.open(QIODevice::ReadOnly)) {
        m_xDisplay = display.readAll().trimmed().toStdString();
    }
    return !m_xDisplay.empty();
}

// Reading empties the process's buffer: a second call returns only what KWin wrote since the
// first. That is also why the cast is needed in a const method.
QString KWinSession::output() const {
    return QString::fromLocal8Bit(const_cast<QProcess&>(m_kwin).readAll());
}

bool KWinSession::runScript(const std::filesystem::path& folder, const QString& script) {
    // Counting up first gives vexa-test-1, then vexa-test-2: neither the file nor the name known
    // to KWin is used twice in a session.
    const QString name = QStringLiteral("vexa-test-%1").arg(++m_scripts);
    const QString path = QString::fromStdString((folder / (name.toStdString() + ".js")).string());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0) {
        return false;
    }
    // KWin opens the path from another process, so the text has to leave QFile's buffer before the
    // call.
    file.close();
    const QDBusMessage loaded = callKWin(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                                         QStringLiteral("loadScript"), {path, name});
    // A missing or non-numeric argument turns into 0, which looks like a valid id, so the message
    // type is checked beside the sign.
    const int id = loaded.arguments().value(0).toInt();
    if (loaded.type() != QDBusMessage::ReplyMessage || id < 0) {
        return false;
    }
    // KWin versions differ in where they publish a script. For id 3, /Scripting/Script3 is tried
    // first, and /3 only if that call fails.
    for (const QString& object : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        if (callKWin(object, QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {}).type() ==
            QDBusMessage::ReplyMessage) {
            return true;
        }
    }
    return false;
}

bool KWinSession::scriptLoaded(const QString& name) {
    return callKWin(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                    QStringLiteral("isScriptLoaded"), {name})
        .arguments()
        .value(0)
        .toBool();
}

// The script asks `workspace` which names it knows, as KWin renamed clients to windows. True means
// that the script was started, not that a window matched: without a match nothing changes, and
// with several the last one stays active. The caption lands inside a JavaScript string, so it must
// hold no double quotes or backslashes.
bool KWinSession::activate(const std::filesystem::path& folder, const QString& caption) {
    return runScript(folder, QStringLiteral(R"(
var windows = workspace.windowList !== undefined ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < windows.length; ++i) {
    if (windows[i].caption === "%1") {
        if (workspace.activeWindow !== undefined) {
            workspace.activeWindow = windows[i];
        } else {
            workspace.activeClient = windows[i];
        }
    }
}
)")
                                 .arg(caption));
}

} // namespace vexa::test
