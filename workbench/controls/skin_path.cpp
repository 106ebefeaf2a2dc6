#include "workbench/controls/skin_path.h"

#include <QCoreApplication>

namespace vexa {

QString skinFolder() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString GetSkinPath(const QString& fileName) {
    return skinFolder() + QStringLiteral("Skins/") + fileName;
}

QString keyboardSkinFolder(quint32 language) {
    return language == 1 || language == 2 ? QStringLiteral("keyboard%1/").arg(language) : QString();
}

QString GetKeyboardSkinPath(quint32 language, const QString& fileName) {
    return GetSkinPath(keyboardSkinFolder(language) + fileName);
}

} // namespace vexa
