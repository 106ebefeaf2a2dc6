#pragma once

// The quick-switch dialog: the hot key with which Lookout turns every key function off and on again,
// either the default combination or a custom one of up to two modifiers (chosen from two small menus)
// and a key (captured through the hook library). Run modally, it returns 1 for OK, which has written
// bCustomSwitch and SwitchCode into the header, and 2 for CANCEL, which has written nothing.
// Children: "default", "custom", "first", "second", "key", "ok", "cancel"; the open menu is modifierMenu().

#include "platform/keys/key_layout.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"
#include "workbench/editors/key_hook.h"
#include "workbench/panels/switch_choice.h"

#include <QPointer>

namespace vexa {

class CSwitchDlg : public SkinnedDialog {
public:
    // `header` must outlive the dialog; `hooks` binds the hook library when the window is created.
    CSwitchDlg(QWidget* parent, SettingsBlock& header, KeyHookFactory hooks, TextSource texts = languageFileTexts());
    ~CSwitchDlg() override;

    // Where key names come from; the display's layout unless a test gives its own.
    void setKeyNameLayout(const platform::KeyLayout& layout) { m_keyNames = &layout; }

    const QuickSwitchChoice& choice() const { return m_choice; }
    CBmpMenu* modifierMenu() const { return m_menu; }

    void windowMessage(QWidget* sender, const WindowMessage& message) override;
    void done(int result) override;

protected:
    void createWindow() override;
    void command(QWidget* sender) override;
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum class OpenMenu { None, First, Second };

    void showMode();
    void showCode();
    void openMenu(OpenMenu which);
    void closeMenu();

    SettingsBlock& m_header;
    KeyHookFactory m_hooks;
    std::unique_ptr<KeyHook> m_hook;
    TextSource m_texts;
    const platform::KeyLayout* m_keyNames;
    QuickSwitchChoice m_choice;
    QImage m_normal;
    QPointer<CBmpMenu> m_menu;
    OpenMenu m_openMenu = OpenMenu::None;
    CBitmapBtn2* m_default = nullptr;
    CBitmapBtn2* m_custom = nullptr;
    CBitmapBtn2* m_first = nullptr;
    CBitmapBtn2* m_second = nullptr;
    CBitmapBtn2* m_key = nullptr;
};

} // namespace vexa
