#pragma once

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"
#include "workbench/editors/dialog_key_hook.h"
#include "workbench/editors/hook_library.h"
#include "workbench/editors/macro_editing.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace vexa {

class CBmpMenu;
class CListBoxEx;
class CRgnButton;

// The panel in which the user records and edits the macro of one key, on a working copy of its record
// (Load). It records key presses and releases from the hook, with or without the pauses between them,
// and mouse buttons from its mouse pictures; it moves, copies and deletes events, inserts pauses and sets
// how the macro repeats. OK sends UM_MACRO_NOTIFY with NOTIFY_APPLY to the parent, which stores record()
// (storeMacro), and posts NOTIFY_CLOSE; CANCEL only posts NOTIFY_CLOSE. A full macro or a pause command
// with several events selected posts NOTIFY_MACRO_FULL or NOTIFY_SELECT_ONE for the parent's warning.
//
// Children: "events" (the list); the buttons "record", "stop", "up", "down", "copy", "addDelay",
// "select", "selDelay", "delete"; the menu buttons "pauseStep", "pauseRecording", "repeatCount",
// "pauseLength"; "repeatMode0" to "repeatMode2", "pauseAfterPlay"; "ok", "cancel"; the mouse pictures
// "macro mouse left", "macro mouse right", "macro mouse middle".
class CMacroSetDlg : public SkinnedDialog {
public:
    // Milliseconds of a steady clock; the pauses are measured with it.
    using TickSource = std::function<std::uint64_t()>;

    // The kinds of the menus the four menu buttons open.
    enum MenuKind {
        MENU_NONE = 0,
        MENU_PAUSE_STEP = 1,
        MENU_REPEAT_COUNT = 2,
        MENU_PAUSE_RECORDING = 3,
        MENU_PAUSE_LENGTH = 4
    };

    explicit CMacroSetDlg(QWidget* parent, KeyHookFactory hooks = bindHookBox, TextSource texts = languageFileTexts(),
                          TickSource ticks = steadyTicks());
    ~CMacroSetDlg() override;

    // The language number of the settings header; language 1 uses smaller text on the text buttons.
    void SetLanguage(quint32 language) { m_language = language; }

    // Makes a copy of `record` the working copy; recording stops.
    void Load(const ButtonRecord& record);
    const ButtonRecord& record() const { return m_editing.record(); }
    const MacroEditing& editing() const { return m_editing; }

    // The hook's keystroke: 1 when it was recorded, else 0.
    int OnHookKey(std::uintptr_t code, std::intptr_t flags);

    CListBoxEx* eventList() const { return m_list; }
    CBmpMenu* openMenu() const { return m_menu; }
    MenuKind openMenuKind() const { return m_menuKind; }

    void windowMessage(QWidget* sender, const WindowMessage& message) override;

    static TickSource steadyTicks();

protected:
    void createWindow() override;
    void command(QWidget* sender) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void customEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr quint32 ORANGE = 0x00AFFF;
    static constexpr quint32 WHITE = 0xFFFFFF;

    enum Tool { RECORD, STOP, UP, DOWN, COPY, ADD_DELAY, SELECT, SEL_DELAY, DELETE, TOOL_COUNT };

    void createTools(const DialogPictures& pictures);
    void createSettings(const DialogPictures& pictures);
    void createMousePictures();
    CBitmapBtn2* addMenuButton(const DialogPictures& pictures, const QRect& rect, const QString& name);

    // Recording.
    void startRecording();
    void stopRecording();
    void showRecording();
    void appendLines(const MacroRecordResult& result);
    void clickMouse(int button);

    // Editing.
    bool editingCommand(QWidget* sender);
    std::vector<int> selectedLines() const;
    void rebuildList(const std::vector<int>& selection);
    void applyEdit(const MacroEditResult& result);
    void warn(MacroWarning warning);

    // Menus and repeat settings.
    bool settingsCommand(QWidget* sender);
    void openMenuOf(MenuKind kind, QWidget* button);
    void destroyMenu();
    void menuPicked(int position);
    void showSettings();
    void applyFontHeights();

    void finish(bool apply);

    KeyHookFactory m_hooks;
    TextSource m_texts;
    TickSource m_ticks;
    DialogKeyHook m_hook;
    MacroEditing m_editing;
    quint32 m_language = 0;
    QImage m_normal;
    CListBoxEx* m_list = nullptr;
    std::array<CBitmapBtn2*, TOOL_COUNT> m_tools{};
    CBitmapBtn2* m_pauseStepButton = nullptr;
    CBitmapBtn2* m_pauseRecordingButton = nullptr;
    CBitmapBtn2* m_repeatCountButton = nullptr;
    CBitmapBtn2* m_pauseLengthButton = nullptr;
    std::array<CBitmapBtn2*, 3> m_repeatModes{};
    CBitmapBtn2* m_pauseAfterPlay = nullptr;
    CBitmapBtn2* m_ok = nullptr;
    CBitmapBtn2* m_cancel = nullptr;
    std::array<CRgnButton*, 3> m_mouse{};
    CBmpMenu* m_menu = nullptr;
    MenuKind m_menuKind = MENU_NONE;
};

} // namespace vexa
