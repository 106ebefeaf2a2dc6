#include "workbench/main/workbench_panels.h"

#include "common/settings/program_settings.h"
#include "platform/media/mpris_players.h"
#include "platform/shell/desktop_entry.h"
#include "workbench/editors/macro_set_dlg.h"
#include "workbench/editors/mouse_dlg.h"
#include "workbench/editors/singlekey_dlg.h"
#include "workbench/panels/profile_set_dlg.h"
#include "workbench/panels/refrence_dlg.h"

namespace vexa {

namespace {

// The session bus's players, watched for as long as the panel lives, and the installed ones.
DesktopPlayerSource desktopPlayers(CRefrenceDlg& panel, ProgramSettings& settings) {
    auto* watch = new platform::MprisPlayers(QDBusConnection::sessionBus());
    watch->setParent(&panel);
    return {[watch] { return watch->running(); },
            [] { return installedDesktopPlayers(platform::installedApplications(platform::processEnvironmentValue)); },
            [&settings] { return settings.mediaPlayer(); },
            [&settings](const std::string& name) { settings.setMediaPlayer(name); }};
}

} // namespace

PanelFactory workbenchPanels(ProgramSettings& settings, platform::Registry& machine, KeyHookFactory hooks,
                             const platform::KeyLayout& keyNames) {
    return [&settings, &machine, hooks = std::move(hooks), &keyNames](QWidget* window) {
        SettingsBlock& image = settings.image();
        // Made in the order the window has always made them, each owned by the window.
        MainPanels panels;
        panels.profile = new CProfileSetDlg(window, image);
        auto* preferences = new CRefrenceDlg(window, image, machine);
        preferences->setKeyNameLayout(keyNames);
        preferences->setDesktopPlayers(desktopPlayers(*preferences, settings));
        panels.preferences = preferences;
        panels.singleKey = new CSinglekeyDlg(window, hooks);
        panels.macro = new CMacroSetDlg(window, hooks);
        panels.mouse = new CMouseDlg(window);
        return panels;
    };
}

} // namespace vexa
