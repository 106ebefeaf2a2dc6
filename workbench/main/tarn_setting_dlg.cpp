#include "workbench/main/tarn_setting_dlg.h"

#include "common/messages/program_messages.h"
#include "common/settings/settings_notify.h"
#include "platform/log/debug_log.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/key_caption.h"
#include "workbench/controls/mask_region.h"
#include "workbench/controls/modal_run.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/controls/skin_text.h"
#include "workbench/controls/skin_window.h"
#include "workbench/dialogs/warning_dlg.h"
#include "workbench/main/main_image.h"
#include "workbench/main/profile_caption.h"
#include "workbench/panel_messages.h"
#include "workbench/panels/profile_set_dlg.h"
#include "workbench/panels/skinned_panel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

namespace vexa {

namespace {

namespace W = layout::main_window;

constexpr char WINDOW_CLASS[] = "TarnSettingDlg";
constexpr char VERSION_NUMBER[] = "1.0.0";
constexpr std::chrono::milliseconds SAVE_LOCK_WAIT{50};

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Each size has its own picture: 16 gives Icons/Lookout-16.png under the skin folder.
        icon.addFile(skinFolder() + QStringLiteral("Icons/Lookout-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

// The version number under the logos.
QFont versionFont() {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

// The returned function outlives this call, so it holds its own copy of the text source. Section
// and key are passed on with their lengths because a string_view need not end in a zero.
TextLookup lookupOf(const TextSource& texts) {
    return [texts](std::string_view section, std::string_view key) {
        return texts(QString::fromLatin1(section.data(), static_cast<qsizetype>(section.size())),
                     QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())))
            .toStdU16String();
    };
}

} // namespace

CTarnSettingDlg::CTarnSettingDlg(MainWindowParts parts)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint), m_parts(std::move(parts)),
      m_keyboard(m_pictures, lookupOf(m_parts.texts), m_parts.keyNames) {
    prepareSkinnedPainting(this);
    setMouseTracking(true);
    // A save waits for another program's lock in short tries, so that the window paints between them.
    m_parts.settings.setLockWait(SAVE_LOCK_WAIT);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                     [this](Qt::ApplicationState state) { applicationStateChanged(state); });
}

CTarnSettingDlg::~CTarnSettingDlg() {
    delete m_menu.data();
    delete m_windowMenu.data();
    // Zero means OnInitDialog never made a bus window, so there is nothing to withdraw. Otherwise
    // the message that carried the handle at the start is posted again with 0, before the handle
    // is destroyed. Lookout is searched for anew, as it may have started or ended since.
    if (m_busWindow != 0) {
        if (const platform::WindowHandle lookout = m_parts.bus.findWindow(std::nullopt, LOOKOUT_WINDOW_TITLE)) {
            m_parts.bus.postMessage(lookout, UM_CONFIG_WINDOW, 0, 0);
        }
        m_parts.bus.destroyWindow(m_busWindow);
    }
}

QString CTarnSettingDlg::text(const char* section, const char* key) const {
    return m_parts.texts(QString::fromLatin1(section), QString::fromLatin1(key));
}

const MainPanels& CTarnSettingDlg::panels() {
    // Made after the first paint, or sooner when something needs one: the window shows without waiting
    // for the pictures of panels that are not open.
    if (!m_panelsMade) {
        // Set before the factory runs, so a call that comes back here while the panels are being
        // made returns the still empty set instead of making a second one. Members the factory
        // leaves null stay null, and callers have to test for that.
        m_panelsMade = true;
        if (m_parts.panels) {
            m_panels = m_parts.panels(this);
        }
        for (QWidget* panel :
             {m_panels.profile, m_panels.preferences, m_panels.singleKey, m_panels.macro, m_panels.mouse}) {
            if (panel != nullptr) {
                panel->hide();
            }
        }
    }
    return m_panels;
}

void CTarnSettingDlg::afterFirstPaint() {
    panels();
    m_pictures.decodeRestInBackground([this] { picturesDecoded(); });
}

// Returns the records inside the settings image itself, so a write through the reference is an
// edit. The reference belongs to the profile and layer current at the call; fetch it again after
// either changes. The layer goes through layerInRange because m_shownLayer is -1 before the first
// SelectLayer.
ButtonRecord (&CTarnSettingDlg::shownRecords())[KEY_COUNT] {
    return activeProfile(image()).Buttons[layerInRange(m_shownLayer)];
}

void CTarnSettingDlg::showEvent(QShowEvent* event) {
    // A window is shown again after being hidden, so the setup is guarded to run once. The filter
    // goes on the native window, which exists by the time this event arrives, because expose
    // events are sent there and not to the widget.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
        windowHandle()->installEventFilter(this);
    }
    QDialog::showEvent(event);
}

bool CTarnSettingDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle() || event->type() != QEvent::Expose) {
        return QDialog::eventFilter(watched, event);
    }
    // The window paints and reaches the screen while it handles its first expose; what that paint did not
    // need is made right after, before any other event, so the window is whole once anything can use it.
    static_cast<QObject*>(watched)->event(event);
    // An expose that brought no paint leaves the filter in place for the next one. After the first
    // paint the filter has done its work and is removed, so afterFirstPaint runs once.
    if (m_painted) {
        watched->removeEventFilter(this);
        afterFirstPaint();
    }
    // The event was already delivered above; returning false would have the window handle it a
    // second time.
    return true;
}

void CTarnSettingDlg::OnInitDialog() {
    // The settings come first: they name the keyboard variant, whose layer pictures the first paint waits
    // for, and those decode while the rest is made.
    m_parts.settings.LoadSettings();
    m_pictures.chooseKeyboard(image().Language);
    // The first font lookup reads the whole font configuration; done now, the first paint does not.
    static_cast<void>(QFontMetrics(versionFont()).height());
    resolveKeyCaptionFonts();
    setWindowIcon(programIcon());
    const QString title = text("MAIN", "NAME");
    setWindowTitle(title);
    m_busWindow = m_parts.bus.createWindow(*this, WINDOW_CLASS, title.toStdString());
    if (const platform::WindowHandle lookout = m_parts.bus.findWindow(std::nullopt, LOOKOUT_WINDOW_TITLE)) {
        m_parts.bus.postMessage(lookout, UM_CONFIG_WINDOW, static_cast<platform::WParam>(m_busWindow), 0);
    }
    BuildLayout();
    showCurrentProfile();
}

void CTarnSettingDlg::showCurrentProfile() {
    ShowProfileCaption();
    SelectLayer(static_cast<int>(activeProfile(image()).Keymap));
}

void CTarnSettingDlg::BuildLayout() {
    const QImage& outline = m_pictures.closedOutline();
    // Without its outline picture the window keeps the size it was drawn for, and stays usable.
    const QSize size = outline.isNull() ? W::SIZE : outline.size();
    applyWindowRegion(this, CreateRegionFromMask(outline));
    m_commands.create(this, m_parts.texts);
    m_keyboard.BuildKeyboard(this, 0, true, image().Language);
    setGeometry(QRect(QPoint(0, 0), size));
    // A fixed size is what tells a window manager that the window can be neither resized nor maximised: a
    // skin stretched over a larger window would leave its controls where the picture no longer is.
    setFixedSize(size);
    PlacePanels();
    m_layoutBuilt = true;
}

// Makes a layer the shown one and also records it as the profile's Keymap, so the next save keeps
// it. The layer is brought into range first, and the same value goes to the buttons, the keyboard
// and the image.
void CTarnSettingDlg::SelectLayer(int layer) {
    const int shown = layerInRange(layer);
    m_commands.selectLayer(shown);
    m_commands.setFaces(m_pictures, shown);
    m_keyboard.BuildKeyboard(this, shown, false, image().Language);
    // Must come before RefreshKeys, which picks its records by m_shownLayer and would otherwise
    // fill the new layer's keys from the old one.
    m_shownLayer = shown;
    activeProfile(image()).Keymap = static_cast<std::uint32_t>(shown);
    update();
    RefreshKeys();
}

void CTarnSettingDlg::ShowProfileCaption() {
    const SettingsBlock& settings = image();
    const std::u16string caption = ProfileCaption(activeProfile(settings), static_cast<int>(settings.ProfileCurrent),
                                                  text("PROFILESET", "PROFILE").toStdU16String());
    m_commands.button(Command::ProfileCaption)->SetText(QString::fromStdU16String(caption));
}

void CTarnSettingDlg::ShowKeyState(int slot, bool pressed) {
    m_keyboard.ShowKeyState(slot, pressed, shownRecords());
}

void CTarnSettingDlg::RefreshKeys() {
    m_keyboard.RefreshKeys(shownRecords());
}

void CTarnSettingDlg::picturesDecoded() {
    // The faces that stood in for pictures still being decoded are cut anew.
    m_commands.setFaces(m_pictures, m_shownLayer);
    m_keyboard.BuildKeyboard(this, m_shownLayer, false, image().Language);
    RefreshKeys();
    // A key whose menu or editor is open is marked pressed again, since the keyboard has just been
    // rebuilt and refreshed.
    if (m_currentSlot >= 0) {
        ShowKeyState(m_currentSlot, true);
    }
}

void CTarnSettingDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_shownLayer >= 0) {
        painter.drawImage(rect(), m_pictures.picture(m_shownLayer, MainPictures::NORMAL));
    }
    painter.drawImage(W::LOGO_L, m_pictures.leftLogo());
    painter.drawImage(W::LOGO_R, m_pictures.rightLogo());
    painter.setFont(versionFont());
    painter.setPen(Qt::white);
    painter.drawText(W::VERSION_TEXT, Qt::AlignCenter,
                     text("MAIN", "VERSION") + QLatin1Char(' ') + QLatin1String(VERSION_NUMBER));
    if (!m_painted) {
        m_painted = true;
        platform::debugLog("main window painted");
    }
}

void CTarnSettingDlg::done(int result) {
    // A modal window's loop runs inside this window's handler that opened it: until it ends, the program
    // could not end either, and would keep the single-instance lock with no window left to answer.
    endModalRuns();
    QDialog::done(result);
}

void CTarnSettingDlg::windowMessage(QWidget* sender, const WindowMessage& message) {
    switch (message.message) {
    case WM_COMMAND:
        OnCommand(sender);
        break;
    case WM_MOUSEMOVE:
        if (!isActiveWindow()) {
            activateWindow();
        }
        break;
    case UM_MENU_PICK:
        // The menu is deleted directly and not through closeKeyMenu, which would set m_currentSlot
        // to -1 and make ApplyMenuPick drop the choice.
        delete m_menu.data();
        ApplyMenuPick(static_cast<quint32>(message.lParam));
        break;
    case UM_PREFERENCES_NOTIFY:
    case UM_PROFILESET_NOTIFY:
    case UM_SINGLEKEY_NOTIFY:
    case UM_MOUSE_NOTIFY:
    case UM_MACRO_NOTIFY:
        // The preferences panel's activation notice arrives after the click that activated the program, which
        // may have opened the menu; losing activation closes the menu by itself (applicationStateChanged).
        if (message.message != UM_PREFERENCES_NOTIFY || message.wParam != panel_notify::APP_ACTIVATION) {
            closeKeyMenu();
        }
        OnPanelNotify(message.message, message.wParam, message.lParam);
        break;
    default:
        break;
    }
}

platform::LResult CTarnSettingDlg::handleMessage(std::uint32_t message, platform::WParam wParam,
                                                 platform::LParam lParam) {
    switch (message) {
    case UM_PROFILE_CHANGED:
        OnProfileChanged(wParam, lParam);
        return 0;
    case platform::WM_CLOSE:
        close();
        return 0;
    default:
        // UM_CONFIG_REPLY and anything else another program sends: nothing to do.
        return 0;
    }
}

void CTarnSettingDlg::OnCommand(QWidget* sender) {
    closeKeyMenu();
    // A sender is looked up among the commands first, then among the keys; one that is neither
    // only closes the open menu.
    if (const std::optional<Command> command = m_commands.commandOf(sender)) {
        runCommand(*command);
        return;
    }
    const int slot = m_keyboard.slotOf(sender);
    if (slot >= 0) {
        OpenKeyMenu(slot);
    }
}

void CTarnSettingDlg::runCommand(Command command) {
    switch (command) {
    case Command::Close:
    case Command::Cancel:
        // Nothing is saved: changes since the last save go with the program.
        QTimer::singleShot(0, this, [this] { close(); });
        break;
    case Command::Ok:
        saveSettings(true);
        break;
    case Command::Apply:
        saveSettings(false);
        m_commands.button(Command::Apply)->update();
        break;
    case Command::Manual:
        openManual();
        break;
    case Command::Minimise:
        showMinimized();
        break;
    case Command::ResetLayer:
        resetLayer();
        break;
    case Command::ResetAll:
        resetAll();
        break;
    case Command::ProfilePanel:
        openProfilePanel();
        break;
    case Command::Preferences:
        OpenPreferencesPanel();
        break;
    case Command::Layer1:
    case Command::Layer2:
    case Command::Layer3:
        // Turns the button into a layer index counted from 0, so Layer1 gives 0. This needs the
        // three layer commands to stay consecutive in Command.
        SelectLayer(static_cast<int>(command) - static_cast<int>(Command::Layer1));
        break;
    case Command::ProfileCaption:
        break;
    }
}

void CTarnSettingDlg::resetLayer() {
    activateWindow();
    if (warn(CWarningDlg::KIND_RESET_LAYER) != CWarningDlg::RESULT_OK) {
        return;
    }
    // The qualifier is needed: inside this class the plain name finds the member function, which
    // takes no arguments.
    vexa::resetLayer(image(), m_shownLayer);
    SelectLayer(static_cast<int>(activeProfile(image()).Keymap));
}

void CTarnSettingDlg::resetAll() {
    activateWindow();
    if (warn(CWarningDlg::KIND_RESET_ALL) != CWarningDlg::RESULT_OK) {
        return;
    }
    vexa::resetAll(image());
    showCurrentProfile();
}

int CTarnSettingDlg::warn(int kind) {
    CWarningDlg dialog(this, m_parts.texts);
    dialog.m_nKind = kind;
    return runModal(dialog);
}

void CTarnSettingDlg::openManual() {
    const QString folder = skinFolder();
    m_parts.shell.open((folder + QStringLiteral("Manuals/Manual.pdf")).toStdString());
}

void CTarnSettingDlg::OnProfileChanged(platform::WParam profile, platform::LParam layer) {
    const FollowedChange followed = followProfileChange(image(), profile, layer);
    // Lookout saved the switch before it reported it: going back is a change to save.
    m_parts.settings.takeSavedSwitch(followed.profile, followed.layer);
    showCurrentProfile();
    // An open panel has been made; a profile change does not make the panels early.
    if (auto* panel = dynamic_cast<CProfileSetDlg*>(m_panels.profile); panel != nullptr && m_profilePanelOpen) {
        panel->RefreshProfileList();
    }
}

void CTarnSettingDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    closeKeyMenu();
    if (m_preferencesOpen) {
        postToPanel(panels().preferences, {UM_CLOSE_MENU, 0, 0});
    }
    // A click anywhere on the background drags the window; the window manager moves it where it can.
    if (windowHandle() == nullptr || !windowHandle()->startSystemMove()) {
        // Used only when the system does not take over the move. The offset is the pointer's
        // distance from the window's corner: a press at (500, 300) on a window at (420, 250)
        // stores (80, 50), and a move to (510, 320) then puts the window at (430, 270).
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
}

void CTarnSettingDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!isActiveWindow()) {
        activateWindow();
    }
    if (m_dragOffset && event->buttons().testFlag(Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *m_dragOffset);
    }
    QDialog::mouseMoveEvent(event);
}

void CTarnSettingDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_dragOffset.reset();
    QDialog::mouseReleaseEvent(event);
}

void CTarnSettingDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // PlacePanels may itself move the window up to make room for the profile panel, and that move
    // comes back through here.
    PlacePanels();
}

void CTarnSettingDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::AltModifier) {
        openWindowMenu(mapToGlobal(QPoint(0, 0)));
        event->accept();
        return;
    }
    // QDialog would take Escape as a rejection and Enter as a press of its default button, so
    // these keys are accepted here and never reach it.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Only the window's own buttons close it.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CTarnSettingDlg::applicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
        if (m_layoutBuilt) {
            ShowProfileCaption();
        }
        if (m_preferencesOpen) {
            PlacePanels();
        }
    } else {
        closeKeyMenu();
    }
}

} // namespace vexa
