/*
 * Runs the window around MacroEditing: controls change the working copy, and the list is then
 * brought in step, one line for each event. A key travels from customEvent through OnHookKey and
 * MacroEditing::record to appendLines; a click on a mouse picture goes through command and
 * clickMouse to the same appendLines. Starting and stopping a recording change the working copy
 * first, then the controls, then the hook's status. The hook is started on show and stopped on
 * hide. On OK the parent is told to take the record before it is told to close.
 */
#include "workbench/editors/macro_set_dlg.h"

#include "platform/log/debug_log.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/list_box_ex.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/controls/skin_text.h"
#include "workbench/editors/editor_notify.h"
#include "workbench/panel_messages.h"

#include <QMouseEvent>
#include <QPainter>

#include <chrono>

namespace vexa {
namespace {

namespace M = layout::macro_editor;

constexpr quint32 LIST_BACKGROUND = 0x4E4E4E;

// Indexed by Tool, as are TOOL_TIPS and M::TOOLS; a change of order in one must be made in all
// four.
constexpr std::array<const char*, 9> TOOL_NAMES = {"record",   "stop",   "up",       "down",  "copy",
                                                   "addDelay", "select", "selDelay", "delete"};
constexpr std::array<const char*, 9> TOOL_TIPS = {"RECORD",   "STOP",   "UP",       "DOWN",  "COPY",
                                                  "ADDDELAY", "SELECT", "SELDELAY", "DELETE"};
// Each name is both the object name and the stem of the skin files. The index is the button number
// MacroEditing expects: 0 left, 1 right, 2 middle.
constexpr std::array<const char*, 3> MOUSE_NAMES = {"macro mouse left", "macro mouse right", "macro mouse middle"};
constexpr std::array<QPoint, 3> MOUSE_POSITIONS = {M::MOUSE_LEFT, M::MOUSE_RIGHT, M::MOUSE_MIDDLE};

} // namespace

CMacroSetDlg::CMacroSetDlg(QWidget* parent, KeyHookFactory hooks, TextSource texts, TickSource ticks)
    : SkinnedDialog(parent), m_hooks(std::move(hooks)), m_texts(std::move(texts)), m_ticks(std::move(ticks)) {}

CMacroSetDlg::~CMacroSetDlg() {
    destroyMenu();
}

// Only differences between two readings matter, so the clock's starting point is irrelevant; a
// steady clock keeps a change of the system time out of the pauses.
CMacroSetDlg::TickSource CMacroSetDlg::steadyTicks() {
    return [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    };
}

// The closing Load reaches showRecording and the hook's status, so it must come after all controls
// are made and the hook is bound. It passes the record held by m_editing itself, so
// MacroEditing::load has to accept its own record as the source.
void CMacroSetDlg::createWindow() {
    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("macro"), QStringLiteral("macro_normal.jpg"), M::SIZE);
    m_normal = pictures.normal;
    m_list = new CListBoxEx(this);
    m_list->setObjectName(QStringLiteral("events"));
    m_list->setGeometry(M::EVENT_LIST);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->SetBackgroundColor(LIST_BACKGROUND);
    m_list->SetTextColor(WHITE);
    m_list->SetSelectedTextColor(WHITE);
    m_list->SetSelectedBackgroundColor(ORANGE);
    m_list->show();
    createTools(pictures);
    createSettings(pictures);
    createMousePictures();
    const QString other = QStringLiteral("OTHER");
    m_ok = addButton(pictures, M::OK, m_texts(other, QStringLiteral("OK")), QStringLiteral("ok"));
    m_cancel = addButton(pictures, M::CANCEL, m_texts(other, QStringLiteral("CANCEL")), QStringLiteral("cancel"));
    takeShape(pictures);
    m_hook.bind(m_hooks);
    // A record loaded before the window existed is shown now.
    Load(m_editing.record());
}

void CMacroSetDlg::createTools(const DialogPictures& pictures) {
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        m_tools[i] = addButton(pictures, M::TOOLS[i], {}, QString::fromLatin1(TOOL_NAMES[i]));
        m_tools[i]->SetToolTipText(m_texts(QStringLiteral("MACRO"), QString::fromLatin1(TOOL_TIPS[i])));
    }
}

void CMacroSetDlg::createMousePictures() {
    for (std::size_t i = 0; i < m_mouse.size(); ++i) {
        auto* picture = new CRgnButton(this);
        const QString name = QString::fromLatin1(MOUSE_NAMES[i]);
        picture->setObjectName(name);
        const QString base = GetSkinPath(name);
        picture->SetPictures(base + QStringLiteral("_n.bmp"), base + QStringLiteral("_o.bmp"),
                             base + QStringLiteral("_d.bmp"), base + QStringLiteral("_n.bmp"));
        picture->m_toggleMode = true;
        picture->Create(MOUSE_POSITIONS[i]);
        m_mouse[i] = picture;
    }
}

// Before the window exists only the working copy is replaced, because everything after the null
// test touches controls. stopRecording is needed although load has already ended the recording: it
// resets the buttons and the hook's status to match.
void CMacroSetDlg::Load(const ButtonRecord& record) {
    m_editing.load(record);
    destroyMenu();
    if (m_list == nullptr) {
        return;
    }
    stopRecording();
    showSettings();
    rebuildList({});
}

void CMacroSetDlg::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    applyFontHeights();
    m_hook.start(this);
}

void CMacroSetDlg::hideEvent(QHideEvent* event) {
    // The mirror of showEvent, which starts the hook last; here it is stopped before the base
    // class handles the hiding.
    m_hook.stop();
    SkinnedDialog::hideEvent(event);
}

void CMacroSetDlg::customEvent(QEvent* event) {
    if (const std::optional<HookKey> key = hookKeyOf(event)) {
        OnHookKey(key->code, key->flags);
        return;
    }
    SkinnedDialog::customEvent(event);
}

// The time is read when the message is handled, not when the key was struck, so a delay in the
// event loop shows up in the recorded pauses.
int CMacroSetDlg::OnHookKey(std::uintptr_t code, std::intptr_t flags) {
    const MacroRecordResult result =
        m_editing.record(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(flags), m_ticks());
    appendLines(result);
    return result.result;
}

void CMacroSetDlg::startRecording() {
    m_editing.startRecording();
    // The working copy was just emptied, so the list must be emptied too: appendLines adds only
    // the new lines and relies on both having the same length.
    m_list->clear();
    m_list->setFocus();
    showRecording();
    m_hook.setStatus(1);
    // From here on a key pressed anywhere on the desktop is recorded.
    platform::debugLog("macro recording started");
}

void CMacroSetDlg::stopRecording() {
    m_editing.stopRecording();
    showRecording();
    m_hook.setStatus(0);
}

// Derives the state of the controls from m_editing.recording() alone, so it can be called at any
// time once they exist, also when nothing has changed.
void CMacroSetDlg::showRecording() {
    const bool recording = m_editing.recording();
    m_tools[RECORD]->SetLatched(recording);
    m_tools[STOP]->setEnabled(recording);
    for (CRgnButton* picture : m_mouse) {
        picture->setEnabled(recording);
        picture->m_latched = false;
        picture->update();
    }
    // Relies on the order of Tool: UP is 2 and DELETE is 8, so the seven editing tools are covered
    // while RECORD and STOP are left out.
    for (int tool = UP; tool <= DELETE; ++tool) {
        m_tools[static_cast<std::size_t>(tool)]->setEnabled(!recording);
    }
    m_pauseStepButton->setEnabled(!recording);
    m_pauseRecordingButton->setEnabled(!recording);
    // The recorder appends at the end; a selection would only mislead.
    m_list->SetSelectionAllowed(!recording);
    if (recording) {
        m_list->clearSelection();
    }
}

void CMacroSetDlg::appendLines(const MacroRecordResult& result) {
    // The events are already in the working copy, at its end: with a count of 12 and 2 appended,
    // lines are added for events 10 and 11. With none appended the loop does nothing, but the
    // warning below is still passed on.
    for (int index = m_editing.count() - result.appended; index < m_editing.count(); ++index) {
        const QString line = QString::fromStdU16String(macroEventLine(m_editing.event(index)));
        m_list->AddString(line);
        platform::debugLog("macro recorded: " + line.toStdString());
    }
    if (result.appended > 0) {
        m_list->scrollToBottom();
    }
    warn(result.warning);
}

void CMacroSetDlg::clickMouse(int button) {
    appendLines(m_editing.clickMouseButton(button, m_ticks()));
    CRgnButton* picture = m_mouse[static_cast<std::size_t>(button)];
    // The latch is read back from the working copy instead of being left to the click, so a click
    // ignored because the macro is full does not leave the picture looking pressed.
    picture->m_latched = m_editing.mouseButtonHeld(button);
    picture->update();
}

void CMacroSetDlg::warn(MacroWarning warning) {
    switch (warning) {
    case MacroWarning::MACRO_FULL:
        postToParent(this, {UM_MACRO_NOTIFY, NOTIFY_MACRO_FULL, 0});
        break;
    case MacroWarning::SELECT_ONE:
        postToParent(this, {UM_MACRO_NOTIFY, NOTIFY_SELECT_ONE, 0});
        break;
    case MacroWarning::NONE:
        break;
    }
}

void CMacroSetDlg::windowMessage(QWidget* sender, const WindowMessage& message) {
    if (message.message == UM_MENU_PICK) {
        // The picked position is in the high word: a wParam of 0x00030001 means position 3.
        menuPicked(static_cast<int>(highWord(message.wParam)));
        return;
    }
    SkinnedDialog::windowMessage(sender, message);
}

void CMacroSetDlg::command(QWidget* sender) {
    // Comes first because settingsCommand may open a new menu, which would otherwise be closed
    // again at once.
    destroyMenu();
    if (sender == m_tools[RECORD]) {
        startRecording();
    } else if (sender == m_tools[STOP]) {
        stopRecording();
    } else if (sender == m_ok || sender == m_cancel) {
        finish(sender == m_ok);
    } else if (!editingCommand(sender) && !settingsCommand(sender)) {
        for (std::size_t i = 0; i < m_mouse.size(); ++i) {
            if (sender == m_mouse[i]) {
                clickMouse(static_cast<int>(i));
            }
        }
    }
}

void CMacroSetDlg::finish(bool apply) {
    // Hiding a visible dialog runs hideEvent, so the hook is stopped before the parent takes the
    // record. NOTIFY_APPLY is sent but NOTIFY_CLOSE posted, so applying comes before closing.
    hide();
    if (apply) {
        sendToParent(this, {UM_MACRO_NOTIFY, NOTIFY_APPLY, 0});
    }
    postToParent(this, {UM_MACRO_NOTIFY, NOTIFY_CLOSE, 0});
    done(apply ? RESULT_OK : RESULT_CANCEL);
}

// Handles presses on the dialog's own surface; the buttons close the menu through command.
void CMacroSetDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        destroyMenu();
    }
    SkinnedDialog::mousePressEvent(event);
}

void CMacroSetDlg::paintEvent(QPaintEvent*) {
    const QString section = QStringLiteral("MACRO");
    paintBackgroundAndTitle(m_normal, M::TITLE, m_texts(section, QStringLiteral("TITLE")));
    QPainter painter(this);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 16, 400));
    painter.setPen(Qt::white);
    drawSingleLine(painter, M::DELAYS_TEXT, m_texts(section, QStringLiteral("DELAYS")), Qt::AlignLeft);
    for (int i = 0; i < static_cast<int>(std::size(M::REPEAT_TEXTS)); ++i) {
        // Rectangles count from 0 but text keys from 1, so the first rectangle shows REPEAT1.
        drawSingleLine(painter, M::REPEAT_TEXTS[i], m_texts(section, QStringLiteral("REPEAT%1").arg(i + 1)),
                       Qt::AlignLeft);
    }
}

} // namespace vexa
