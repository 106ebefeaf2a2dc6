#pragma once

#include <QString>

namespace vexa {

// The data folder of the installation (platform/runtime/install_layout.h), with a trailing separator.
QString skinFolder();

// "<data folder>Skins/<fileName>": every skin picture lies in the Skins folder of the data folder.
QString GetSkinPath(const QString& fileName);

} // namespace vexa
