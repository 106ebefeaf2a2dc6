// A media player of the session bus for the tests: fake_mpris_player ADDRESS NAME IDENTITY STATUS LOG
// READY_FD [silent]. It owns "org.mpris.MediaPlayer2.NAME" on the bus at ADDRESS, starts with the playback STATUS
// (Playing, Paused or Stopped), writes the member of every call it gets to the file LOG, one a line, and
// announces each change of its status; it writes "ready" to the file descriptor READY_FD once it owns
// its name. A silent player writes its calls down but never answers them.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>

namespace {

const QString PATH = QStringLiteral("/org/mpris/MediaPlayer2");
const QString ROOT = QStringLiteral("org.mpris.MediaPlayer2");
const QString PLAYER = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");

class FakePlayer : public QDBusVirtualObject {
public:
    FakePlayer(QString name, QString identity, QString status, const QString& log, bool silent)
        : m_name(std::move(name)), m_identity(std::move(identity)), m_status(std::move(status)), m_log(log),
          m_silent(silent) {
        m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }

    QString introspect(const QString& /*path*/) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) {
            return false;
        }
        const QString member = message.member();
        if (message.interface() != PROPERTIES) {
            m_log.write((member + QLatin1Char('\n')).toUtf8());
            m_log.flush();
        }
        if (m_silent) {
            return true;
        }
        if (member == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant(properties(message.arguments().value(0).toString()))));
            return true;
        }
        changeStatus(member, connection);
        connection.send(message.createReply());
        return true;
    }

private:
    QVariantMap properties(const QString& interface) const {
        if (interface == ROOT) {
            return {{QStringLiteral("Identity"), m_identity},
                    {QStringLiteral("DesktopEntry"), m_name},
                    {QStringLiteral("CanRaise"), true}};
        }
        return {{QStringLiteral("PlaybackStatus"), m_status}};
    }

    void changeStatus(const QString& member, const QDBusConnection& connection) {
        QString status = m_status;
        if (member == QLatin1String("PlayPause")) {
            status = m_status == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing");
        } else if (member == QLatin1String("Play")) {
            status = QStringLiteral("Playing");
        } else if (member == QLatin1String("Pause")) {
            status = QStringLiteral("Paused");
        } else if (member == QLatin1String("Stop")) {
            status = QStringLiteral("Stopped");
        }
        if (status == m_status) {
            return;
        }
        m_status = status;
        QDBusMessage signal = QDBusMessage::createSignal(PATH, PROPERTIES, QStringLiteral("PropertiesChanged"));
        signal << PLAYER << QVariantMap{{QStringLiteral("PlaybackStatus"), m_status}} << QStringList();
        connection.send(signal);
    }

    QString m_name;
    QString m_identity;
    QString m_status;
    QFile m_log;
    bool m_silent;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 7) {
        std::fprintf(stderr, "usage: fake_mpris_player ADDRESS NAME IDENTITY STATUS LOG READY_FD [silent]\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(arguments[1], QStringLiteral("player"));
    FakePlayer player(arguments[2], arguments[3], arguments[4], arguments[5],
                      arguments.value(7) == QLatin1String("silent"));
    if (!bus.isConnected() || !bus.registerVirtualObject(PATH, &player) ||
        !bus.registerService(ROOT + QLatin1Char('.') + arguments[2])) {
        std::fprintf(stderr, "fake_mpris_player: cannot take its name on the bus\n");
        return 1;
    }
    // The test starts using the player once it says it is there.
    const int ready = arguments[6].toInt();
    constexpr char READY[] = "ready\n";
    if (::write(ready, READY, sizeof READY - 1) < 0) {
        return 1;
    }
    ::close(ready);
    return application.exec();
}
