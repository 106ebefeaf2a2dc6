#include "workbench/dialogs/program_file_dialog.h"

#include "workbench/controls/modal_run.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace vexa {
namespace {

// Hides the files we may not execute while the programs filter is chosen. (The file model's own
// permission filter cannot say this: it hides files that have the permissions left out.)
class ProgramFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setProgramsOnly(bool programsOnly) {
        if (m_programsOnly != programsOnly) {
            m_programsOnly = programsOnly;
            invalidateFilter();
        }
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!m_programsOnly) {
            return true;
        }
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) {
            return true;
        }
        const QFileInfo file = files->fileInfo(files->index(row, 0, parent));
        return file.isDir() || file.isExecutable();
    }

private:
    bool m_programsOnly = false;
};

// The programs filter shows only files we may execute; the "*.exe" filter shows Windows programs
// whatever their mode, and completes a typed name with ".exe".
void useFilter(QFileDialog& dialog, ProgramFilterModel& programs, const QString& filter) {
    const bool programsOnly = filter == QLatin1String(PROGRAMS_FILTER);
    programs.setProgramsOnly(programsOnly);
    dialog.setDefaultSuffix(programsOnly ? QString() : QStringLiteral("exe"));
}

} // namespace

std::unique_ptr<QFileDialog> createProgramFileDialog(QWidget* parent, const QString& currentPath,
                                                     ProgramNaming naming) {
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Open"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(naming == ProgramNaming::AnyName ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters({QLatin1String(PROGRAMS_FILTER), QLatin1String(EXE_FILES_FILTER)});
    const bool windowsProgram = currentPath.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    const QString filter = QLatin1String(windowsProgram ? EXE_FILES_FILTER : PROGRAMS_FILTER);
    auto* programs = new ProgramFilterModel(dialog.get());
    dialog->setProxyModel(programs);
    dialog->selectNameFilter(filter);
    useFilter(*dialog, *programs, filter);
    QFileDialog* shown = dialog.get();
    QObject::connect(shown, &QFileDialog::filterSelected, shown,
                     [shown, programs](const QString& selected) { useFilter(*shown, *programs, selected); });
    if (currentPath.isEmpty()) {
        dialog->setDirectory(QLatin1String(PROGRAMS_FOLDER));
    } else {
        dialog->setDirectory(QFileInfo(currentPath).absolutePath());
        dialog->selectFile(currentPath);
    }
    return dialog;
}

QString chooseProgramFile(QWidget* parent, const QString& currentPath, ProgramNaming naming) {
    const std::unique_ptr<QFileDialog> dialog = createProgramFileDialog(parent, currentPath, naming);
    if (runModal(*dialog) != QDialog::Accepted) {
        return {};
    }
    return dialog->selectedFiles().value(0);
}

} // namespace vexa
