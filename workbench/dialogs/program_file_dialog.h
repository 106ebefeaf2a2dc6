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

// Whether the chosen program must be a file that exists here. A key starts a program it can find; a
// profile is bound to a program by name, which may be a Windows program's or one installed later.
enum class ProgramNaming { ExistingFile, AnyName };

// The dialog, not yet shown: it starts at `currentPath` (selected) with the filter that shows it, or in
// the programs folder when the path is empty.
std::unique_ptr<QFileDialog> createProgramFileDialog(QWidget* parent, const QString& currentPath,
                                                     ProgramNaming naming = ProgramNaming::ExistingFile);

// Runs that dialog modally (see runModal); the full path of the chosen or typed file, or empty when
// cancelled.
QString chooseProgramFile(QWidget* parent, const QString& currentPath,
                          ProgramNaming naming = ProgramNaming::ExistingFile);

} // namespace vexa
