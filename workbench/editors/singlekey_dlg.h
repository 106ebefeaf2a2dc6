#pragma once

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"
#include "workbench/editors/dialog_key_hook.h"
#include "workbench/editors/hook_library.h"
#include "workbench/editors/single_key_capture.h"

namespace vexa {

// The panel that gives a key the function of one other key. While it is shown the hook reports every key
// the user presses; the panel captures one and shows its name. OK posts UM_SINGLEKEY_NOTIFY with
// NOTIFY_APPLY and then NOTIFY_CLOSE to the parent, CANCEL only NOTIFY_CLOSE; a different key after the
// first posts NOTIFY_CONFIRM (editor_notify.h). Children: "keyField", "ok", "cancel".
class CSinglekeyDlg : public SkinnedDialog {
public:
    explicit CSinglekeyDlg(QWidget* parent, KeyHookFactory hooks = bindHookBox, TextSource texts = languageFileTexts());

    // 0 while no key is captured.
    std::uint8_t capturedKey() const { return m_capture.captured(); }
    QString keyFieldText() const;

    // The user confirmed that `code` replaces the captured key.
    void ConfirmReplacement(std::uint32_t code);

    // The hook's keystroke: 1 when the key was taken at once, else 0.
    int OnHookKey(std::uintptr_t code, std::intptr_t flags);

protected:
    void createWindow() override;
    void command(QWidget* sender) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void acceptKey(std::uint32_t code);
    void finish(bool apply);

    KeyHookFactory m_hooks;
    TextSource m_texts;
    DialogKeyHook m_hook;
    SingleKeyCapture m_capture;
    QImage m_normal;
    CBitmapBtn2* m_keyField = nullptr;
    CBitmapBtn2* m_ok = nullptr;
    CBitmapBtn2* m_cancel = nullptr;
};

} // namespace vexa
