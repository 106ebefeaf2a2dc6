#pragma once

// The preferences panel: the media player the media keys control (a menu of the window players
// installed on the machine, "Any player" and the desktop's players, player_menu.h), the quick-switch hot key (shown
// here, chosen in CSwitchDlg) and a CHECK button without an action. It works on values loaded from the settings header
// whenever it is shown or hidden; OK writes MediaOption, LightOption and the desktop player's name back. Saving to the
// store stays with the main window.
//
// Notifications (UM_PREFERENCES_NOTIFY): panel_notify::CLOSE_MENUS before every command and on a click
// on the panel; CLOSE after OK or CANCEL; SWITCH_KEY from the hot-key button, upon which the owner runs
// the quick-switch dialog and then RefreshPreferences; APP_ACTIVATION when the application is activated
// or deactivated.
// Children: "ok", "cancel", "hotKey", "player", "check"; the player menu is playerMenu().

#include "platform/keys/key_layout.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/dialogs/skin_text_source.h"
#include "workbench/panels/player_menu.h"
#include "workbench/panels/skinned_panel.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vexa {

struct SettingsBlock;
class CBitmapBtn2;

namespace platform {
class Registry;
}

// Where the panel finds the desktop's players and keeps the name of the chosen one ("MediaPlayer").
struct DesktopPlayerSource {
    std::function<std::vector<platform::DesktopPlayer>()> running;
    std::function<std::vector<platform::DesktopPlayer>()> installed;
    std::function<std::string()> chosen;
    std::function<void(const std::string&)> choose;
};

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
    // Without a source the menu offers no desktop player and a chosen name lasts while the panel does.
    void setDesktopPlayers(DesktopPlayerSource source) { m_desktop = std::move(source); }

    std::uint32_t workingMediaOption() const { return m_mediaOption; }
    const std::string& workingMediaPlayer() const { return m_mediaPlayer; }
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
    std::vector<platform::DesktopPlayer> runningPlayers() const;
    std::vector<platform::DesktopPlayer> installedPlayersOfDesktop() const;

    SettingsBlock& m_header;
    platform::Registry& m_machine;
    TextSource m_texts;
    const platform::KeyLayout* m_keyNames;
    std::uint32_t m_mediaOption = 0;
    std::uint32_t m_lightOption = 0;
    std::string m_mediaPlayer;
    DesktopPlayerSource m_desktop;
    // The players of the open menu, by position, and those the box may name.
    std::vector<PlayerMenuItem> m_menuItems;
    std::vector<platform::DesktopPlayer> m_known;
    QImage m_normal;
    QPointer<CBmpMenu> m_menu;
    CBitmapBtn2* m_ok = nullptr;
    CBitmapBtn2* m_cancel = nullptr;
    CBitmapBtn2* m_hotKey = nullptr;
    CBitmapBtn2* m_player = nullptr;
    CBitmapBtn2* m_check = nullptr;
};

} // namespace vexa
