/*
 * Shows the warning dialog once for each kind from 0 to 5, grabs it and collects the pictures on
 * one sheet.
 */
#include "tools/gallery/gallery_pages.h"
#include "tools/gallery/gallery_sheet.h"
#include "tools/gallery/skin_panel.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/dialogs/warning_dlg.h"

namespace vexa::gallery {

QImage warningsPage() {
    Sheet sheet(QStringLiteral("Warning dialog: the six kinds"), 1030);
    for (int kind = 0; kind <= 5; ++kind) {
        // A new dialog for each kind, so that no hover or layout carries over from the one before.
        CWarningDlg dialog(nullptr);
        // Set before show(), so that the dialog first appears as this kind.
        dialog.m_nKind = kind;
        dialog.show();
        if (kind == 1) {
            hoverOver(dialog.okButton());
        }
        sheet.add(QStringLiteral("kind %1%2").arg(kind).arg(kind == 1 ? QStringLiteral(", pointer on OK") : QString()),
                  shapedGrab(&dialog));
        dialog.hide();
    }
    return sheet.render();
}

} // namespace vexa::gallery
