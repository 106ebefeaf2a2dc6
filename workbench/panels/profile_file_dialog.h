#pragma once

// The file dialogs of profile export and import: "*.prof" files, starting in the user's documents folder.

#include <QString>

class QWidget;

namespace vexa {

inline constexpr char PROFILE_FILES_FILTER[] = "Profile File(*.prof)";

// The documents folder of the desktop (XDG_DOCUMENTS_DIR) when it exists, else the home folder.
QString documentsFolder();

// Run modally (see runModal); the chosen path, or empty when cancelled. Export asks before replacing a
// file and adds ".prof" to a name typed without it; import takes only an existing file.
QString chooseExportFile(QWidget* parent);
QString chooseImportFile(QWidget* parent);

} // namespace vexa
