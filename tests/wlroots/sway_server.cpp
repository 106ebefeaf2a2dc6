/*
 * Runs a private sway for the tests and questions it through `swaymsg`. `start` makes a folder
 * under /tmp, launches sway in it as another user and waits until both sockets exist and sway
 * answers; the other members depend on the folder and the socket paths it stores. Queries about
 * windows read sway's JSON tree again on each try, since windows appear some time after their
 * program starts. The destructor stops sway before it removes the folder.
 */
#include "tests/wlroots/sway_server.h"

#include "tests/support/eventually.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vexa::test {

namespace {

constexpr const char* UNPRIVILEGED_USER = "nobody";

// Empty when `name` is not on the PATH, which is what `missing` tests for.
std::string program(const char* name) {
    return QStandardPaths::findExecutable(name).toStdString();
}

// The first entry of `folder` whose name starts with `prefix` and is a socket.
std::string socketIn(const std::string& folder, const std::string& prefix) {
    // With an error code, a folder that cannot be opened gives an empty iteration instead of an
    // exception, and so an empty result.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        // The type matters as well as the name: libwayland keeps a lock file such as
        // "wayland-1.lock" beside the socket "wayland-1".
        if (name.starts_with(prefix) && entry.is_socket(ignored)) {
            return entry.path().string();
        }
    }
    return {};
}

// Searches depth first, the node before its children. The type must end in "con", which takes
// "con" and "floating_con" but not a "workspace" or "output" of the same name.
std::optional<QRect> rectOfNamed(const QJsonObject& node, const QString& name) {
    if (node.value("name").toString() == name && node.value("type").toString().endsWith("con")) {
        const QJsonObject rect = node.value("rect").toObject();
        return QRect(rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                     rect.value("height").toInt());
    }
    // sway lists floating windows apart from tiled ones. A key that is absent reads as an empty
    // array, which ends the recursion.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (auto found = rectOfNamed(child.toObject(), name)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::string SwayServer::missing() {
    for (const char* name : {"sway", "swaymsg", "setpriv", "foot", "Xwayland", "xhost"}) {
        if (program(name).empty()) {
            return std::string(name) + " is not installed";
        }
    }
    if (::getpwnam(UNPRIVILEGED_USER) == nullptr) {
        return "there is no user nobody to run sway as";
    }
    return {};
}

SwayServer::~SwayServer() {
    // setpriv replaces itself with sway, so these signals reach sway itself. It gets five seconds
    // to end by itself before it is killed.
    if (m_sway.state() != QProcess::NotRunning) {
        m_sway.terminate();
        if (!m_sway.waitForFinished(5000)) {
            m_sway.kill();
            m_sway.waitForFinished();
        }
    }
    // Empty when `start` never made a folder.
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

std::string SwayServer::start(bool xwayland) {
    const passwd* user = ::getpwnam(UNPRIVILEGED_USER);
    // An array, not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char folderTemplate[] = "/tmp/vexa-sway-XXXXXX";
    if (user == nullptr || ::mkdtemp(folderTemplate) == nullptr) {
        return "cannot make sway's runtime folder";
    }
    // Stored before the steps that can fail, so that the destructor removes the folder after an
    // early return too.
    m_folder = folderTemplate;
    const std::string config = m_folder + "/config";
    // The temporary stream closes at the end of the statement, so the file is complete before sway
    // reads it.
    std::ofstream(config) << (xwayland ? "xwayland force\n" : "xwayland disable\n")
                          << "output HEADLESS-1 resolution 1280x1024\n";
    // mkdtemp leaves the folder to the caller alone; without the change of owner sway could not
    // enter it or make its sockets there.
    if (::chown(m_folder.c_str(), user->pw_uid, user->pw_gid) != 0 ||
        ::chown(config.c_str(), user->pw_uid, user->pw_gid) != 0 || ::chmod(m_folder.c_str(), 0700) != 0) {
        return "cannot give sway's runtime folder to nobody";
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"}) {
        environment.remove(variable);
    }
    // No screen, input device or GPU is needed: the headless backend provides HEADLESS-1, and
    // pixman draws in software.
    environment.insert("WLR_BACKENDS", "headless");
    environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    environment.insert("WLR_RENDERER", "pixman");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder));
    environment.insert("HOME", QString::fromStdString(m_folder));
    m_sway.setProcessEnvironment(environment);
    m_sway.setWorkingDirectory(QString::fromStdString(m_folder));
    m_sway.setStandardOutputFile(QString::fromStdString(m_folder + "/sway.log"));
    m_sway.setStandardErrorFile(QString::fromStdString(m_folder + "/sway.log"));
    // The group goes by number, since its name differs between distributions. Root's supplementary
    // groups are dropped too.
    m_sway.start(QString::fromStdString(program("setpriv")),
                 {"--reuid=" + QString(UNPRIVILEGED_USER), "--regid=" + QString::number(user->pw_gid), "--clear-groups",
                  QString::fromStdString(program("sway")), "-c", QString::fromStdString(config)});
    if (!m_sway.waitForStarted()) {
        return "sway did not start";
    }
    // The sockets are looked up first because `tree` needs `m_ipcSocket`. The wait also ends when
    // sway has exited, so true alone does not mean success and the state is tested again below.
    const bool up = eventually(
        [this] {
            m_ipcSocket = socketIn(m_folder, "sway-ipc.");
            m_waylandDisplay = socketIn(m_folder, "wayland-");
            return (!m_ipcSocket.empty() && !m_waylandDisplay.empty() && !tree().empty()) ||
                   m_sway.state() == QProcess::NotRunning;
        },
        {std::chrono::seconds(20), std::chrono::milliseconds(50)});
    if (!up || m_sway.state() == QProcess::NotRunning) {
        std::ifstream log(m_folder + "/sway.log");
        return "sway did not come up: " + std::string(std::istreambuf_iterator<char>(log), {});
    }
    return {};
}

// Blocks for up to ten seconds. A failed command gives an empty string, the same as one that
// prints nothing.
std::string SwayServer::message(const QStringList& arguments) const {
    QProcess swaymsg;
    swaymsg.start(QString::fromStdString(program("swaymsg")),
                  QStringList{"-s", QString::fromStdString(m_ipcSocket)} + arguments);
    swaymsg.waitForFinished(10000);
    return swaymsg.exitCode() == 0 ? swaymsg.readAllStandardOutput().toStdString() : std::string();
}

std::string SwayServer::openXWayland() const {
    // As a script, since sway would split a command line at its semicolons.
    const std::string named = m_folder + "/x-display";
    const std::string script = m_folder + "/open-x";
    // sway runs the script as its own user, whom XWayland admits, with DISPLAY set. The name is
    // written after the loop, so that xhost has had its turn before the caller sees a display.
    std::ofstream(script) << "for try in $(seq 200); do xhost +SI:localuser:root && break; sleep 0.1; done\n"
                          << "printf %s \"$DISPLAY\" > " << named << "\n";
    // Run through `sh`, the script needs no execute permission. sway does not wait for it to end,
    // hence the polling of the file below.
    message({"exec", QString::fromStdString("sh " + script)});
    std::string display;
    eventually(
        [&] {
            std::ifstream(named) >> display;
            return !display.empty();
        },
        {std::chrono::seconds(20), std::chrono::milliseconds(50)});
    return display;
}

std::optional<QRect> SwayServer::placeOf(const std::string& title) const {
    std::optional<QRect> place;
    eventually(
        [&] {
            // An empty answer from `tree` parses to an empty object, which holds no match, so the
            // next try follows.
            place = rectOfNamed(QJsonDocument::fromJson(QByteArray::fromStdString(tree())).object(),
                                QString::fromStdString(title));
            return place.has_value();
        },
        {std::chrono::seconds(60), std::chrono::milliseconds(50)});
    return place;
}

bool SwayServer::waitForAppId(const std::string& appId) const {
    // Matches the text as swaymsg prints it, with one blank after the colon. The closing quote
    // keeps "term" from matching "term2".
    return eventually([&] { return tree().find("\"app_id\": \"" + appId + "\"") != std::string::npos; },
                      {std::chrono::seconds(20), std::chrono::milliseconds(50)});
}

// Call it after a successful `start`. The caller owns the process, and destroying the QProcess
// kills it; left alone, the terminal ends with its `sleep` after 120 seconds. A failed copy
// throws.
std::unique_ptr<QProcess> SwayServer::startTerminal(const std::string& name, const std::string& title) const {
    const std::filesystem::path copy = std::filesystem::path(m_folder) / name;
    std::filesystem::copy_file(program("foot"), copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_exec);
    auto terminal = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.insert("WAYLAND_DISPLAY", QString::fromStdString(m_waylandDisplay));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder));
    terminal->setProcessEnvironment(environment);
    terminal->setStandardOutputFile(QProcess::nullDevice());
    terminal->setStandardErrorFile(QString::fromStdString(m_folder + "/" + name + ".log"));
    // One rendering thread: the terminal is only looked at, and the tests run beside others.
    terminal->start(QString::fromStdString(copy.string()),
                    {"--override=main.workers=1", "--app-id=" + QString::fromStdString(name),
                     "--title=" + QString::fromStdString(title), "sleep", "120"});
    // This waits for the process, not its window; `waitForAppId` or `placeOf` tells when that is
    // there.
    terminal->waitForStarted();
    return terminal;
}

} // namespace vexa::test
