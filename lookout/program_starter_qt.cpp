/*
 * Starts a program through Qt with an empty argument list, ignoring the result.
 */
#include "lookout/program_starter_qt.h"

#include <QProcess>
#include <QString>

namespace vexa {

void QtProgramStarter::StartProgram(const std::filesystem::path& program) {
    QProcess::startDetached(QString::fromStdString(program.string()), {});
}

} // namespace vexa
