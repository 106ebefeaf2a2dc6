#pragma once

// Workbench's main window: the keyboard of one profile and layer, the layer buttons, the profile caption
// and the commands. A click on a key opens the key-function menu; OK and APPLY save the image and tell
// Lookout to reload. It announces itself to Lookout on the bus and follows the profile switches Lookout
// reports there.

#include "common/settings/program_settings.h"
#include "platform/bus/bus.h"
#include "platform/keys/key_layout.h"
#include "platform/shell/shell.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/window_message.h"
#include "workbench/dialogs/about_links.h"
#include "workbench/dialogs/skin_text_source.h"
#include "workbench/editors/key_hook.h"
#include "workbench/main/busy_wait.h"
#include "workbench/main/command_buttons.h"
#include "workbench/main/keyboard_picture.h"
#include "workbench/main/main_panels.h"
#include "workbench/main/main_pictures.h"
#include "workbench/main/panel_slide.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vexa {

// The part of the screen the main window and its panels keep within; the work area of the window's screen
// when not given.
using WorkAreaOf = std::function<QRect(const QWidget& window)>;

// The platform of the main window: its bus, the settings it edits, the shell that opens the manual and the
// About box's links, its texts and panels, the layout key names come from, how the quick-switch dialog
// captures keys, where the About box links to and the screen area it keeps within. Its modal windows run
// through runModal.
struct MainWindowParts {
    platform::Bus& bus;
    ProgramSettings& settings;
    platform::Shell& shell;
    TextSource texts;
    PanelFactory panels;
    const platform::KeyLayout& keyNames;
    KeyHookFactory hooks;
    AboutLinks links;
    WorkAreaOf workArea = {};
};

class CTarnSettingDlg : public QDialog, public WindowMessageTarget, public platform::MessageTarget {
public:
    explicit CTarnSettingDlg(MainWindowParts parts);
    ~CTarnSettingDlg() override;

    void BuildLayout();
    void SelectLayer(int layer);
    void ShowProfileCaption();
    void PlacePanels();
    void OpenPreferencesPanel();
    void ClosePreferencesPanel();
    void OpenKeyMenu(int slot);
    void ApplyMenuPick(quint32 choice);
    void ShowKeyState(int slot, bool pressed);
    void RefreshKeys();

    int currentSlot() const { return m_currentSlot; }
    int shownLayer() const { return m_shownLayer; }
    CBmpMenu* keyMenu() const { return m_menu; }
    // The window's own small menu, while it is open.
    QMenu* windowMenu() const { return m_windowMenu; }
    const CommandButtons& commands() const { return m_commands; }
    const KeyboardPicture& keyboard() const { return m_keyboard; }
    // The panels and key editors, made now when they are not yet.
    const MainPanels& panels();
    bool preferencesOpen() const { return m_preferencesOpen; }
    bool profilePanelOpen() const { return m_profilePanelOpen; }
    platform::WindowHandle busWindow() const { return m_busWindow; }

    // Ends the window, and with it every modal window still open over it or its panels.
    void done(int result) override;

    void windowMessage(QWidget* sender, const WindowMessage& message) override;
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitDialog();
    void OnCommand(QWidget* sender);
    void runCommand(Command command);
    void OnProfileChanged(platform::WParam profile, platform::LParam layer);
    void OnPanelNotify(std::uint32_t message, quintptr code, qintptr lParam);
    void OnPreferencesNotify(quintptr code);
    void OnProfileSetNotify(quintptr code);
    void OnEditorNotify(std::uint32_t message, quintptr code, qintptr lParam);
    void storeEditorResult(std::uint32_t message);
    void runSwitchDialog();
    void confirmProfileReset();
    void confirmReplacement(std::uint32_t key);
    void openWindowMenu(const QPoint& position);
    void runAbout();
    void applicationStateChanged(Qt::ApplicationState state);
    void picturesDecoded();
    void afterFirstPaint();

    // The caption and the keyboard of the current profile, after something may have changed it.
    void showCurrentProfile();
    void closeKeyMenu();
    void saveSettings(bool thenClose);
    void trySave();
    void saveFailed(const SaveResult& outcome);
    void tellKeptAside(const std::filesystem::path& kept);
    void resetLayer();
    void resetAll();
    void openManual();
    void openProfilePanel();
    void closeProfilePanel();
    void raiseShownPanels();
    // What the window and its shown panels cover, relative to the window's top-left corner.
    QRect shownExtent(bool withPreferences) const;
    QWidget* shownEditor() const;
    QRect workArea() const;
    void openKeyEditor(QWidget* editor);
    void closeKeyEditor();
    int warn(int kind);
    int warnModally(int kind, QWidget* panelToEnable);
    void postToPanel(QWidget* panel, const WindowMessage& message);

    SettingsBlock& image() { return m_parts.settings.image(); }
    ButtonRecord (&shownRecords())[KEY_COUNT];
    QString text(const char* section, const char* key) const;

    MainWindowParts m_parts;
    MainPictures m_pictures;
    CommandButtons m_commands;
    KeyboardPicture m_keyboard;
    MainPanels m_panels;
    bool m_panelsMade = false;
    PanelSlide m_slide;
    QPointer<CBmpMenu> m_menu;
    QPointer<QMenu> m_windowMenu;
    platform::WindowHandle m_busWindow = 0;
    bool m_initialised = false;
    bool m_layoutBuilt = false;
    bool m_painted = false;
    int m_currentSlot = -1;
    int m_shownLayer = -1;
    bool m_preferencesOpen = false;
    bool m_profilePanelOpen = false;
    std::optional<QPoint> m_dragOffset;
    // A save waiting for the lock another program holds, until when it waits, and whether the window
    // closes once it is done (OK).
    std::unique_ptr<BusyWait> m_saveWait;
    std::chrono::steady_clock::time_point m_saveDeadline;
    bool m_closeAfterSave = false;
};

} // namespace vexa
