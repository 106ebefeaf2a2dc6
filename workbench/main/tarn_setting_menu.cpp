// The key-function menu of the main window: opened on a key, its choice written into that key's record.

#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/modal_run.h"
#include "workbench/dialogs/launch_program.h"
#include "workbench/dialogs/switch_profile.h"
#include "workbench/editors/macro_set_dlg.h"
#include "workbench/main/key_menu.h"
#include "workbench/main/main_image.h"
#include "workbench/main/menu_pick.h"
#include "workbench/main/tarn_setting_dlg.h"

#include <QCursor>
#include <QScreen>

namespace vexa {

// Does nothing while the profile panel is open. Otherwise the old menu goes and its key is
// released before m_currentSlot takes the new slot, since afterwards the old key could no longer
// be found.
void CTarnSettingDlg::OpenKeyMenu(int slot) {
    if (m_profilePanelOpen) {
        return;
    }
    if (m_preferencesOpen) {
        postToPanel(panels().preferences, {UM_CLOSE_MENU, 0, 0});
    }
    delete m_menu.data();
    ShowKeyState(m_currentSlot, false);
    m_currentSlot = slot;
    ShowKeyState(slot, true);
    const QScreen* screen = this->screen();
    const QRect workArea = screen != nullptr ? screen->availableGeometry() : QRect();
    const QPoint position = keyMenuPosition(QCursor::pos(screen), workArea);
    m_menu = createKeyMenu(this, position, m_parts.texts, image().Language);
}

void CTarnSettingDlg::closeKeyMenu() {
    // Without a menu the slot must be left alone: while an editor is open m_currentSlot names the
    // key it edits, and each editor notice passes through here before its result is stored.
    if (m_menu.isNull()) {
        return;
    }
    delete m_menu.data();
    ShowKeyState(m_currentSlot, false);
    m_currentSlot = -1;
}

// Changes the record in memory only; OK or APPLY saves it later, while an editor's result is saved
// as soon as it is stored.
void CTarnSettingDlg::ApplyMenuPick(quint32 choice) {
    // A pick that arrives after the menu was closed finds -1 here and is dropped.
    if (m_currentSlot < 0 || m_currentSlot >= KEY_COUNT) {
        return;
    }
    if (m_preferencesOpen) {
        ClosePreferencesPanel();
    }
    const MenuPick pick = decodeMenuPick(choice);
    // Looked up at each use, so after a modal dialog it gives the record of the profile and layer
    // shown at that moment.
    const auto record = [this]() -> ButtonRecord& { return shownRecords()[m_currentSlot]; };
    switch (pick.action) {
    case PickAction::Store:
        storeFunction(record(), static_cast<FunctionCode>(pick.code));
        break;
    case PickAction::ProfileSwitch: {
        CSwitchProfile dialog(this, m_shownLayer, m_parts.texts);
        dialog.SetFrom(record());
        // Any result other than OK leaves the record as it was.
        if (runModal(dialog) == CSwitchProfile::RESULT_OK) {
            dialog.StoreInto(record());
        }
        break;
    }
    case PickAction::ProgramLaunch: {
        CLaunchProgram dialog(this, m_parts.texts);
        dialog.SetFrom(record());
        if (runModal(dialog) == CLaunchProgram::RESULT_OK) {
            dialog.StoreInto(record());
        }
        break;
    }
    case PickAction::OpenEditor: {
        QWidget* editor = pick.group == MenuGroup::SINGLEKEY ? panels().singleKey
                          : pick.group == MenuGroup::MACRO   ? panels().macro
                                                             : panels().mouse;
        // The editor takes the key over until it reports back; without one the key is released.
        if (auto* macro = dynamic_cast<CMacroSetDlg*>(editor); macro != nullptr) {
            macro->SetLanguage(image().Language);
            // The macro editor starts from the key's present record, so it is loaded before
            // openKeyEditor shows it.
            macro->Load(record());
        }
        if (editor != nullptr) {
            openKeyEditor(editor);
            // Returns with m_currentSlot still set, because storeEditorResult needs it;
            // closeKeyEditor releases the key.
            return;
        }
        break;
    }
    case PickAction::Nothing:
        break;
    }
    ShowKeyState(m_currentSlot, false);
    m_currentSlot = -1;
}

} // namespace vexa
