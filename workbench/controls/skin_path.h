#pragma once

#include <QString>

namespace vexa {

// The data folder of the installation (platform/runtime/install_layout.h), with a trailing separator.
QString skinFolder();

// "<data folder>Skins/<fileName>": every skin picture lies in the Skins folder of the data folder.
QString GetSkinPath(const QString& fileName);

// Where the pictures of the keyboard variant `language` lie inside the Skins folder, with a trailing
// separator: the layer pictures and the Enter key's pictures show the keys where that variant places its
// buttons. The default variant's lie in the Skins folder itself, those of variants 1 and 2 in
// "keyboard1/" and "keyboard2/".
QString keyboardSkinFolder(quint32 language);

// The skin path of a keyboard picture of the variant `language`.
QString GetKeyboardSkinPath(quint32 language, const QString& fileName);

} // namespace vexa
