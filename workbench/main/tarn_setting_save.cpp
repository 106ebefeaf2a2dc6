// Saving the image from the main window. Another program's save holds the store's lock for a moment;
// the window waits for it in short tries from its event loop, so that it goes on painting, and asks the
// user only when the lock stays taken. A damaged settings file is kept aside by the save, which then
// goes to a fresh store; the user is told where the old file is.

#include "common/settings/settings_notify.h"
#include "workbench/controls/modal_run.h"
#include "workbench/dialogs/warning_dlg.h"
#include "workbench/main/tarn_setting_dlg.h"

#include <QTimer>

#include <utility>

namespace vexa {

namespace {

// How long the window waits for another program's save before it asks, and how the wait is cut up:
// each try waits this long for the lock, the next one follows after the window has painted.
constexpr std::chrono::milliseconds SAVE_PATIENCE{3000};
constexpr int RETRY_INTERVAL_MS = 50;

// The key in section "WARNING" of the text that says why a save failed.
const char* problemKey(platform::StoreProblem problem) {
    switch (problem) {
    case platform::StoreProblem::Locked:
        return "LOCKED";
    case platform::StoreProblem::Full:
        return "FULL";
    case platform::StoreProblem::ReadOnly:
        return "DENIED";
    case platform::StoreProblem::Damaged:
        return "DAMAGED";
    default:
        return "NOTSAVED";
    }
}

} // namespace

void CTarnSettingDlg::saveSettings(bool thenClose) {
    m_closeAfterSave = m_closeAfterSave || thenClose;
    // A save that waits writes the image as it stands once it has the lock.
    if (m_saveWait) {
        return;
    }
    m_saveDeadline = std::chrono::steady_clock::now() + SAVE_PATIENCE;
    trySave();
}

void CTarnSettingDlg::trySave() {
    const SaveResult outcome = m_parts.settings.SaveSettings();
    if (outcome.problem == platform::StoreProblem::Locked && std::chrono::steady_clock::now() < m_saveDeadline) {
        if (!m_saveWait) {
            m_saveWait = std::make_unique<BusyWait>();
        }
        QTimer::singleShot(RETRY_INTERVAL_MS, this, [this] { trySave(); });
        return;
    }
    m_saveWait.reset();
    if (!outcome.saved) {
        saveFailed(outcome);
        return;
    }
    if (outcome.keptAs) {
        tellKeptAside(*outcome.keptAs);
    }
    notifyLookoutSettingsSaved(m_parts.bus);
    if (std::exchange(m_closeAfterSave, false)) {
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void CTarnSettingDlg::tellKeptAside(const std::filesystem::path& kept) {
    CWarningDlg dialog(this, m_parts.texts);
    dialog.SetMessage(text("WARNING", "WARNING"), text("WARNING", "DAMAGED"),
                      text("WARNING", "KEPT").arg(QString::fromStdString(kept.filename().string())));
    runModal(dialog);
}

void CTarnSettingDlg::saveFailed(const SaveResult& outcome) {
    // The edits stay in memory and the window stays open, so that the user can try again now or later.
    CWarningDlg dialog(this, m_parts.texts);
    dialog.SetMessage(text("WARNING", "WARNING"), text("WARNING", "SAVE"),
                      text("WARNING", problemKey(outcome.problem)));
    dialog.SetButtonTexts(text("OTHER", "RETRY"), text("OTHER", "CANCEL"));
    if (runModal(dialog) != CWarningDlg::RESULT_OK) {
        m_closeAfterSave = false;
        return;
    }
    m_saveDeadline = std::chrono::steady_clock::now() + SAVE_PATIENCE;
    trySave();
}

} // namespace vexa
