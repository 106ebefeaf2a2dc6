#pragma once

#include <QString>

namespace vexa {

// The folder of the running executable, with a trailing separator.
QString skinFolder();

// "<executable folder>Skins/<fileName>": every skin picture lies in the Skins folder beside Workbench.
QString GetSkinPath(const QString& fileName);

} // namespace vexa
