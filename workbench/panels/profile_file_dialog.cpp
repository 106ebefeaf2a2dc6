/*
 * Runs the same Qt file dialog for export and import. The two public functions differ only in the
 * accept mode they pass, from which the title and the file mode follow, and both give an empty
 * string on cancel.
 */
#include "workbench/panels/profile_file_dialog.h"

#include "workbench/controls/modal_run.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace vexa {
namespace {

QString chooseProfileFile(QWidget* parent, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, mode == QFileDialog::AcceptSave ? QStringLiteral("Save As") : QStringLiteral("Open"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // AnyFile accepts a name that does not exist yet, which a first export needs.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QLatin1String(PROFILE_FILES_FILTER));
    dialog.setDefaultSuffix(QStringLiteral("prof"));
    dialog.setDirectory(documentsFolder());
    if (runModal(dialog) != QDialog::Accepted) {
        return {};
    }
    // value(0) yields an empty string if the list has no entry, so callers need only the one test
    // for empty.
    return dialog.selectedFiles().value(0);
}

} // namespace

QString documentsFolder() {
    // A documents folder named but never made would leave the dialog wherever it falls back to.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString chooseExportFile(QWidget* parent) {
    return chooseProfileFile(parent, QFileDialog::AcceptSave);
}

QString chooseImportFile(QWidget* parent) {
    return chooseProfileFile(parent, QFileDialog::AcceptOpen);
}

} // namespace vexa
