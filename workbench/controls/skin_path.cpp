#include "workbench/controls/skin_path.h"

#include "platform/runtime/install_layout.h"

namespace vexa {

QString skinFolder() {
    return QString::fromStdString(platform::installLayout().data.string()) + QLatin1Char('/');
}

QString GetSkinPath(const QString& fileName) {
    return skinFolder() + QStringLiteral("Skins/") + fileName;
}

} // namespace vexa
