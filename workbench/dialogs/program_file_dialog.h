#pragma once

// The Open dialog in which a user chooses a program. On Linux a program is any file the user may
// execute, so the first filter shows executable files; the second shows "*.exe" files, for Windows
// programs run through a compatibility layer, which are rarely marked executable.

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace vexa {

inline constexpr char PROGRAMS_FILTER[] = "Programs (*)";
inline constexpr char EXE_FILES_FILTER[] = "exe files (*.exe)";
// Where the dialog starts when no program was chosen before.
inline constexpr char PROGRAMS_FOLDER[] = "/usr/bin";

// The dialog, not yet shown: it starts at `currentPath` (selected) with the filter that shows it, or in
// the programs folder when the path is empty.
std::unique_ptr<QFileDialog> createProgramFileDialog(QWidget* parent, const QString& currentPath);

// Runs that dialog modally (see runModal); the full path of the chosen file, or empty when cancelled.
QString chooseProgramFile(QWidget* parent, const QString& currentPath);

} // namespace vexa
