#include "tools/vexa/state_watch.h"
#include "tools/vexa/vexa_command.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>
#include <cstdlib>

namespace {

const QString CONNECTION_NAME = QStringLiteral("vexa");

// The command's own connection, closed before the application goes.
int runOnConnection(const vexa::tools::VexaRequest& request) {
    vexa::tools::LookoutClient client(QDBusConnection::connectToBus(QDBusConnection::SessionBus, CONNECTION_NAME));
    if (request.command != QLatin1String("watch")) {
        return vexa::tools::runVexaCommand(request, client, stdout, stderr);
    }
    if (!client.bus().isConnected()) {
        std::fputs("vexa: Lookout is not running (no session bus)\n", stderr);
        return vexa::tools::EXIT_NOT_RUNNING;
    }
    vexa::tools::StateWatch watch(client, request.json, stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (vexa::tools::wantsHelp(arguments)) {
        vexa::tools::printHelp(stdout);
        return 0;
    }
    const std::optional<vexa::tools::VexaRequest> request = vexa::tools::parseVexaCommandLine(arguments, stderr);
    if (!request) {
        return vexa::tools::EXIT_REFUSED;
    }
    const int code = runOnConnection(*request);
    QDBusConnection::disconnectFromBus(CONNECTION_NAME);
    // The bus library's thread may still be taking in a message (the bus's greeting, an announcement)
    // while the program's static objects are destroyed at a normal exit, and then writes type warnings
    // on standard error, where scripts read the command's reasons. Nothing is left to do, so the
    // program ends without that teardown.
    std::fflush(nullptr);
    std::_Exit(code);
}
