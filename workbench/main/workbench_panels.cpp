/*
 * Returns a function that makes the five panels and editors for whatever window it is given and
 * hands back their pointers. Nothing is created until the caller runs it.
 */
#include "workbench/main/workbench_panels.h"

#include "workbench/editors/macro_set_dlg.h"
#include "workbench/editors/mouse_dlg.h"
#include "workbench/editors/singlekey_dlg.h"
#include "workbench/panels/profile_set_dlg.h"
#include "workbench/panels/refrence_dlg.h"

namespace vexa {

PanelFactory workbenchPanels(SettingsBlock& image, platform::Registry& machine, KeyHookFactory hooks,
                             const platform::KeyLayout& keyNames) {
    // The image, registry and key layout are held by reference, so they must still exist at each
    // call; `hooks` is moved in and belongs to the function.
    return [&image, &machine, hooks = std::move(hooks), &keyNames](QWidget* window) {
        // Made in the order the window has always made them, each owned by the window.
        MainPanels panels;
        panels.profile = new CProfileSetDlg(window, image);
        auto* preferences = new CRefrenceDlg(window, image, machine);
        preferences->setKeyNameLayout(keyNames);
        panels.preferences = preferences;
        panels.singleKey = new CSinglekeyDlg(window, hooks);
        panels.macro = new CMacroSetDlg(window, hooks);
        panels.mouse = new CMouseDlg(window);
        return panels;
    };
}

} // namespace vexa
