#include "tools/vexa/state_watch.h"
#include "tools/vexa/vexa_command.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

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
    vexa::tools::LookoutClient client(QDBusConnection::sessionBus());
    if (request->command == QLatin1String("watch")) {
        if (!client.bus().isConnected()) {
            std::fputs("vexa: Lookout is not running (no session bus)\n", stderr);
            return vexa::tools::EXIT_NOT_RUNNING;
        }
        vexa::tools::StateWatch watch(client, request->json, stdout);
        return QCoreApplication::exec();
    }
    return vexa::tools::runVexaCommand(*request, client, stdout, stderr);
}
