#include "workbench/controls/skin_path.h"

#include "platform/runtime/install_layout.h"

namespace vexa {

QString skinFolder() {
    return QString::fromStdString(platform::installLayout().data.string()) + QLatin1Char('/');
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
