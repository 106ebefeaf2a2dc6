/*
 * Builds skin paths from the executable's folder, not the working directory; QCoreApplication must
 * exist first.
 */
#include "workbench/controls/skin_path.h"

#include <QCoreApplication>

namespace vexa {

QString skinFolder() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString GetSkinPath(const QString& fileName) {
    return skinFolder() + QStringLiteral("Skins/") + fileName;
}

} // namespace vexa
