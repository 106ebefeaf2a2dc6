// The panels and key editors beside the main window: where they go, the preferences slide, and what their
// notifications do.

#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/mask_region.h"
#include "workbench/controls/modal_run.h"
#include "workbench/controls/skin_window.h"
#include "workbench/dialogs/warning_dlg.h"
#include "workbench/editors/editor_notify.h"
#include "workbench/editors/editor_records.h"
#include "workbench/editors/macro_set_dlg.h"
#include "workbench/editors/mouse_dlg.h"
#include "workbench/editors/singlekey_dlg.h"
#include "workbench/main/screen_fit.h"
#include "workbench/main/tarn_setting_dlg.h"
#include "workbench/panel_messages.h"
#include "workbench/panels/profile_set_dlg.h"
#include "workbench/panels/refrence_dlg.h"
#include "workbench/panels/switch_dlg.h"

#include <QScreen>

namespace vexa {

QRect CTarnSettingDlg::workArea() const {
    if (m_parts.workArea) {
        return m_parts.workArea(*this);
    }
    const QScreen* shownOn = screen();
    return shownOn != nullptr ? shownOn->availableGeometry() : QRect();
}

QWidget* CTarnSettingDlg::shownEditor() const {
    for (QWidget* editor : {m_panels.singleKey, m_panels.macro, m_panels.mouse}) {
        if (editor != nullptr && editor->isVisible()) {
            return editor;
        }
    }
    return nullptr;
}

QRect CTarnSettingDlg::shownExtent(bool withPreferences) const {
    QRect extent(QPoint(0, 0), size());
    if (withPreferences && m_panels.preferences != nullptr) {
        extent = extent.united(QRect(ABOVE_WINDOW, m_panels.preferences->size()));
    }
    QWidget* below = m_profilePanelOpen ? m_panels.profile : shownEditor();
    if (below != nullptr) {
        extent = extent.united(QRect(BELOW_WINDOW, below->size()));
    }
    return extent;
}

void CTarnSettingDlg::PlacePanels() {
    // The window and what stands around it stay within the work area, however the window got where it is
    // (dragged, or moved by a slide or by the window manager).
    const QPoint fitted = keepOnScreen(pos(), shownExtent(m_preferencesOpen), workArea());
    if (fitted != pos()) {
        move(fitted);
    }
    if (m_profilePanelOpen) {
        panels().profile->move(pos() + BELOW_WINDOW);
    } else if (QWidget* editor = shownEditor()) {
        editor->move(pos() + BELOW_WINDOW);
    }
    if (m_preferencesOpen) {
        panels().preferences->move(pos() + ABOVE_WINDOW);
    }
    raise();
    raiseShownPanels();
}

void CTarnSettingDlg::raiseShownPanels() {
    // The panels belong to this window and stand in front of it, as owned windows do. Behind it, its
    // outline would hide the profile panel's title, file buttons and first rows, and the preferences panel's
    // OK and CANCEL, which reach into the window's top strip.
    for (QWidget* panel :
         {m_panels.profile, m_panels.preferences, m_panels.singleKey, m_panels.macro, m_panels.mouse}) {
        if (panel != nullptr && panel->isVisible()) {
            panel->raise();
        }
    }
}

void CTarnSettingDlg::OpenPreferencesPanel() {
    if (panels().preferences == nullptr || m_preferencesOpen || m_slide.running()) {
        return;
    }
    applyWindowRegion(this, CreateRegionFromMask(m_pictures.openOutline()));
    // The open outline leaves out the button under the pointer, which hears no leave from that.
    m_commands.button(Command::Preferences)->SetHeldHover(false);
    // The window moves down to make room for the panel above it, as far as the work area lets the two.
    const QPoint end = keepOnScreen(pos() + QPoint(0, SLIDE_DISTANCE), shownExtent(true), workArea());
    m_slide.open(this, panels().preferences, end, [this] {
        panels().preferences->activateWindow();
        m_preferencesOpen = true;
        PlacePanels();
    });
}

void CTarnSettingDlg::ClosePreferencesPanel() {
    if (!m_preferencesOpen) {
        return;
    }
    m_preferencesOpen = false;
    // The window goes back up where the panel was, not past the top of the work area.
    const QPoint end = keepOnScreen(pos() - QPoint(0, SLIDE_DISTANCE), shownExtent(false), workArea());
    m_slide.close(this, panels().preferences, end, [this] {
        applyWindowRegion(this, CreateRegionFromMask(m_pictures.closedOutline()));
        panels().preferences->hide();
        activateWindow();
    });
}

void CTarnSettingDlg::openProfilePanel() {
    if (panels().profile == nullptr) {
        return;
    }
    if (m_preferencesOpen) {
        ClosePreferencesPanel();
        m_slide.finish();
    }
    panels().profile->show();
    m_profilePanelOpen = true;
    PlacePanels();
    // The panel is a window of this one: disabling this window disables it too, so it is enabled again.
    setEnabled(false);
    panels().profile->setEnabled(true);
}

void CTarnSettingDlg::closeProfilePanel() {
    if (panels().profile == nullptr) {
        return;
    }
    panels().profile->hide();
    m_profilePanelOpen = false;
    PlacePanels();
    // OK may have made another profile current, or renamed it with an import.
    showCurrentProfile();
    setEnabled(true);
}

void CTarnSettingDlg::openKeyEditor(QWidget* editor) {
    // A preferences slide still going would move the window after the editor was placed below it.
    m_slide.finish();
    setEnabled(false);
    // An editor takes its shape when it is first shown, so it is shown before it is placed.
    editor->setEnabled(true);
    editor->show();
    PlacePanels();
    editor->activateWindow();
}

void CTarnSettingDlg::closeKeyEditor() {
    setEnabled(true);
    PlacePanels();
    ShowKeyState(m_currentSlot, false);
    m_currentSlot = -1;
    activateWindow();
}

int CTarnSettingDlg::warnModally(int kind, QWidget* panelToEnable) {
    activateWindow();
    const int answer = warn(kind);
    setEnabled(false);
    if (panelToEnable != nullptr) {
        panelToEnable->setEnabled(true);
    }
    return answer;
}

void CTarnSettingDlg::postToPanel(QWidget* panel, const WindowMessage& message) {
    postMessageTo(panel, this, message);
}

void CTarnSettingDlg::OnPanelNotify(std::uint32_t message, quintptr code, qintptr lParam) {
    switch (message) {
    case UM_PREFERENCES_NOTIFY:
        OnPreferencesNotify(code);
        break;
    case UM_PROFILESET_NOTIFY:
        OnProfileSetNotify(code);
        break;
    case UM_SINGLEKEY_NOTIFY:
    case UM_MOUSE_NOTIFY:
    case UM_MACRO_NOTIFY:
        OnEditorNotify(message, code, lParam);
        break;
    default:
        break;
    }
}

void CTarnSettingDlg::OnPreferencesNotify(quintptr code) {
    if (code == NOTIFY_CLOSE) {
        ClosePreferencesPanel();
    } else if (code == NOTIFY_APPLY) {
        saveSettings(false);
    } else if (code == panel_notify::SWITCH_KEY) {
        runSwitchDialog();
    }
}

void CTarnSettingDlg::OnProfileSetNotify(quintptr code) {
    if (code == NOTIFY_CLOSE) {
        closeProfilePanel();
    } else if (code == NOTIFY_APPLY) {
        saveSettings(false);
    } else if (code == panel_notify::CONFIRM) {
        confirmProfileReset();
    }
}

void CTarnSettingDlg::OnEditorNotify(std::uint32_t message, quintptr code, qintptr lParam) {
    if (code == NOTIFY_CLOSE) {
        closeKeyEditor();
    } else if (code == NOTIFY_APPLY) {
        storeEditorResult(message);
    } else if (message == UM_SINGLEKEY_NOTIFY && code == NOTIFY_CONFIRM) {
        confirmReplacement(static_cast<std::uint32_t>(lParam));
    } else if (message == UM_MACRO_NOTIFY && code == NOTIFY_SELECT_ONE) {
        warnModally(CWarningDlg::KIND_SELECT_ONE, panels().macro);
    } else if (message == UM_MACRO_NOTIFY && code == NOTIFY_MACRO_FULL) {
        warnModally(CWarningDlg::KIND_MACRO_FULL, panels().macro);
        panels().macro->activateWindow();
    }
}

void CTarnSettingDlg::storeEditorResult(std::uint32_t message) {
    // A result arriving when no key is being edited has no record to go to.
    if (m_currentSlot < 0 || m_currentSlot >= KEY_COUNT) {
        return;
    }
    ButtonRecord& record = shownRecords()[m_currentSlot];
    if (const auto* single = dynamic_cast<const CSinglekeyDlg*>(panels().singleKey);
        message == UM_SINGLEKEY_NOTIFY && single != nullptr) {
        storeSingleKey(record, single->capturedKey());
    } else if (const auto* mouse = dynamic_cast<const CMouseDlg*>(panels().mouse);
               message == UM_MOUSE_NOTIFY && mouse != nullptr) {
        storeMouseFunction(record, mouse->m_nFunction);
    } else if (const auto* macro = dynamic_cast<const CMacroSetDlg*>(panels().macro);
               message == UM_MACRO_NOTIFY && macro != nullptr) {
        storeMacro(record, macro->record());
    } else {
        return;
    }
    ShowKeyState(m_currentSlot, true);
    saveSettings(false);
}

void CTarnSettingDlg::confirmReplacement(std::uint32_t key) {
    const bool confirmed = warnModally(CWarningDlg::KIND_SINGLE_KEY, panels().singleKey) == CWarningDlg::RESULT_OK;
    if (auto* single = dynamic_cast<CSinglekeyDlg*>(panels().singleKey); confirmed && single != nullptr) {
        single->ConfirmReplacement(key);
    }
}

void CTarnSettingDlg::confirmProfileReset() {
    auto* panel = dynamic_cast<CProfileSetDlg*>(panels().profile);
    if (panel == nullptr) {
        return;
    }
    panel->setEnabled(false);
    panel->ConfirmProfileReset(warnModally(CWarningDlg::KIND_RESET_PROFILE, panel) == CWarningDlg::RESULT_OK);
}

void CTarnSettingDlg::runSwitchDialog() {
    QWidget* preferences = panels().preferences;
    if (preferences == nullptr) {
        return;
    }
    preferences->setEnabled(false);
    if (m_profilePanelOpen) {
        panels().profile->setEnabled(false);
    }
    activateWindow();
    {
        CSwitchDlg dialog(this, image(), m_parts.hooks, m_parts.texts);
        dialog.setKeyNameLayout(m_parts.keyNames);
        runModal(dialog);
    }
    if (auto* panel = dynamic_cast<CRefrenceDlg*>(preferences); panel != nullptr) {
        panel->RefreshPreferences();
    }
    preferences->setEnabled(true);
    if (m_profilePanelOpen) {
        panels().profile->setEnabled(true);
    }
}

} // namespace vexa
