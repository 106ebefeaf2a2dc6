// The panels and key editors beside the main window: where they go, the preferences slide, and what their
// notifications do.

#include "workbench/controls/mask_region.h"
#include "workbench/controls/skin_window.h"
#include "workbench/dialogs/warning_dlg.h"
#include "workbench/main/tarn_setting_dlg.h"
#include "workbench/panel_messages.h"

#include <QScreen>

namespace vexa {

namespace {

// The bottom of the work area of the window's screen.
int screenBottom(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen != nullptr ? screen->availableGeometry().bottom() + 1 : window->y() + 2 * window->height();
}

} // namespace

void CTarnSettingDlg::PlacePanels() {
    if (m_profilePanelOpen) {
        const int rise = riseToFit(y(), m_panels.profile->height(), screenBottom(this));
        if (rise > 0) {
            move(x(), y() - rise);
        }
        m_panels.profile->move(pos() + BELOW_WINDOW);
        m_panels.profile->stackUnder(this);
    }
    if (m_preferencesOpen) {
        m_panels.preferences->move(pos() + ABOVE_WINDOW);
    }
    raise();
}

void CTarnSettingDlg::OpenPreferencesPanel() {
    if (m_panels.preferences == nullptr || m_preferencesOpen || m_slide.running()) {
        return;
    }
    applyWindowRegion(this, CreateRegionFromMask(m_pictures.openOutline()));
    m_slide.open(this, m_panels.preferences, [this] {
        m_panels.preferences->activateWindow();
        m_preferencesOpen = true;
    });
}

void CTarnSettingDlg::ClosePreferencesPanel() {
    if (!m_preferencesOpen) {
        return;
    }
    m_preferencesOpen = false;
    m_slide.close(this, m_panels.preferences, [this] {
        applyWindowRegion(this, CreateRegionFromMask(m_pictures.closedOutline()));
        m_panels.preferences->hide();
        activateWindow();
    });
}

void CTarnSettingDlg::openProfilePanel() {
    if (m_panels.profile == nullptr) {
        return;
    }
    if (m_preferencesOpen) {
        ClosePreferencesPanel();
        m_slide.finish();
    }
    m_panels.profile->show();
    m_profilePanelOpen = true;
    PlacePanels();
    // The panel is a window of this one: disabling this window disables it too, so it is enabled again.
    setEnabled(false);
    m_panels.profile->setEnabled(true);
}

void CTarnSettingDlg::closeProfilePanel() {
    if (m_panels.profile == nullptr) {
        return;
    }
    m_panels.profile->hide();
    m_profilePanelOpen = false;
    PlacePanels();
    SelectLayer(static_cast<int>(activeProfile(image()).Keymap));
    setEnabled(true);
}

void CTarnSettingDlg::openKeyEditor(QWidget* editor) {
    setEnabled(false);
    const int rise = riseToFit(y(), editor->height(), screenBottom(this));
    if (rise > 0) {
        move(x(), y() - rise);
    }
    editor->move(pos() + BELOW_WINDOW);
    editor->setEnabled(true);
    editor->show();
    editor->activateWindow();
}

void CTarnSettingDlg::closeKeyEditor() {
    setEnabled(true);
    PlacePanels();
    ShowKeyState(m_currentSlot, false);
    m_currentSlot = -1;
    activateWindow();
}

void CTarnSettingDlg::warnModally(int kind, QWidget* panelToEnable) {
    activateWindow();
    warn(kind);
    setEnabled(false);
    if (panelToEnable != nullptr) {
        panelToEnable->setEnabled(true);
    }
}

void CTarnSettingDlg::postToPanel(QWidget* panel, const WindowMessage& message) {
    postMessageTo(panel, this, message);
}

void CTarnSettingDlg::OnPanelNotify(std::uint32_t message, quintptr code) {
    switch (message) {
    case UM_PREFERENCES_NOTIFY:
        if (code == NOTIFY_CLOSE) {
            ClosePreferencesPanel();
        } else if (code == NOTIFY_APPLY) {
            saveSettings(false);
        }
        break;
    case UM_PROFILESET_NOTIFY:
        if (code == NOTIFY_CLOSE) {
            closeProfilePanel();
        } else if (code == NOTIFY_APPLY) {
            saveSettings(false);
        }
        break;
    case UM_SINGLEKEY_NOTIFY:
    case UM_MOUSE_NOTIFY:
        if (code == NOTIFY_CLOSE) {
            closeKeyEditor();
        }
        break;
    case UM_MACRO_NOTIFY:
        if (code == NOTIFY_CLOSE) {
            closeKeyEditor();
        } else if (code == NOTIFY_SELECT_ONE) {
            warnModally(CWarningDlg::KIND_SELECT_ONE, m_panels.macro);
        } else if (code == NOTIFY_MACRO_FULL) {
            warnModally(CWarningDlg::KIND_MACRO_FULL, m_panels.macro);
            m_panels.macro->activateWindow();
        }
        break;
    default:
        break;
    }
}

} // namespace vexa
