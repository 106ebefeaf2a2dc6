#pragma once

// The profile panel: the ten profiles in rows, the row that becomes current (the highlighted one), each
// row's bound program (double click on its program cell) and AUTO switch, RESET of a row after the
// owner's confirmation, and EXPORT and IMPORT of the highlighted profile as a profile file. It edits a
// working copy of the whole settings image, taken afresh at every showing; only OK copies it over the
// shared image. Saving to the store stays with the main window.
//
// Notifications (UM_PROFILESET_NOTIFY): panel_notify::CLOSE after OK or CANCEL; panel_notify::CONFIRM
// 500 ms after a RESET click, to which the owner answers with ConfirmProfileReset.
// Children: "ok", "cancel", "export", "import", "auto0".."auto9", "reset0".."reset9".

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/panels/profile_rows.h"
#include "workbench/panels/skinned_panel.h"

#include <QImage>
#include <QTimer>

#include <array>

namespace vexa {

class CBitmapBtn2;

class CProfileSetDlg : public SkinnedPanel {
public:
    // `shared` is the program's settings image and must outlive the panel.
    CProfileSetDlg(QWidget* owner, SettingsBlock& shared, TextSource texts = languageFileTexts(),
                   PanelNotify notify = {});

    // Sets the AUTO buttons from the working copy, repaints the rows and drops a pending reset. The owner
    // calls it when Lookout reports a profile switch while the panel is shown.
    void RefreshProfileList();
    // The owner's answer to panel_notify::CONFIRM: true empties the pending row in the working copy.
    void ConfirmProfileReset(bool confirmed);

    const ProfileWorkingCopy& workingCopy() const { return m_copy; }
    // The row whose reset waits for its confirmation, or -1.
    int pendingReset() const { return m_pendingReset; }
    QString rowName(int row) const;
    // Why the last export or import failed, as the panel shows it; empty after one that worked.
    const QString& fileMessage() const { return m_fileMessage; }

protected:
    void command(QWidget* sender) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void createWindow();
    void createRowButtons(const DialogPictures& pictures);
    void syncAutoButtons();
    void rowCommand(QWidget* sender);
    void startReset(int row);
    void endReset();
    void finish();
    void chooseProgram(int row);
    void exportProfile();
    void importProfile();
    void paintRows(QPainter& painter) const;

    SettingsBlock& m_shared;
    TextSource m_texts;
    ProfileWorkingCopy m_copy;
    QImage m_normal;
    QTimer m_resetTimer;
    int m_pendingReset = -1;
    QString m_fileMessage;
    CBitmapBtn2* m_ok = nullptr;
    CBitmapBtn2* m_cancel = nullptr;
    CBitmapBtn2* m_export = nullptr;
    CBitmapBtn2* m_import = nullptr;
    std::array<CBitmapBtn2*, PROFILE_COUNT> m_auto{};
    std::array<CBitmapBtn2*, PROFILE_COUNT> m_reset{};
};

} // namespace vexa
