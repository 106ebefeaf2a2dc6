#pragma once

// The preferences panel: the media player the media keys control (a menu of the players installed on
// the machine), the quick-switch hot key (shown here, chosen in CSwitchDlg) and a CHECK button without an
// action. It works on values loaded from the settings header whenever it is shown or hidden; OK writes
// MediaOption and LightOption back. Saving to the store stays with the main window.
//
// Notifications (UM_PREFERENCES_NOTIFY): panel_notify::CLOSE_MENUS before every command and on a click
// on the panel; CLOSE after OK or CANCEL; SWITCH_KEY from the hot-key button, upon which the owner runs
// the quick-switch dialog and then RefreshPreferences; APP_ACTIVATION when the application is activated
// or deactivated.
// Children: "ok", "cancel", "hotKey", "player", "check"; the player menu is playerMenu().

#include "platform/keys/key_layout.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/dialogs/skin_text_source.h"
#include "workbench/panels/skinned_panel.h"

#include <QImage>
#include <QPointer>

#include <cstdint>

namespace vexa {

struct SettingsBlock;
class CBitmapBtn2;

namespace platform {
class Registry;
}

class CRefrenceDlg : public SkinnedPanel {
public:
    // `header` and `machine` (where installed players are registered) must outlive the panel.
    CRefrenceDlg(QWidget* owner, SettingsBlock& header, platform::Registry& machine,
                 TextSource texts = languageFileTexts(), PanelNotify notify = {});
    ~CRefrenceDlg() override;

    // Loads the working values from the header and shows them with the hot-key text.
    void RefreshPreferences();
    // Where key names come from; the display's layout unless a test gives its own.
    void setKeyNameLayout(const platform::KeyLayout& layout) { m_keyNames = &layout; }

    std::uint32_t workingMediaOption() const { return m_mediaOption; }
    CBmpMenu* playerMenu() const { return m_menu; }

protected:
    void command(QWidget* sender) override;
    void menuPick(int position) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void createWindow();
    void openPlayerMenu();
    void closeMenu();
    void showPlayer();

    SettingsBlock& m_header;
    platform::Registry& m_machine;
    TextSource m_texts;
    const platform::KeyLayout* m_keyNames;
    std::uint32_t m_mediaOption = 0;
    std::uint32_t m_lightOption = 0;
    QImage m_normal;
    QPointer<CBmpMenu> m_menu;
    CBitmapBtn2* m_ok = nullptr;
    CBitmapBtn2* m_cancel = nullptr;
    CBitmapBtn2* m_hotKey = nullptr;
    CBitmapBtn2* m_player = nullptr;
    CBitmapBtn2* m_check = nullptr;
};

} // namespace vexa
