// The macro editor's settings: the four menu buttons with their menus (pause step, repeat count, pause
// recording, pause after play) and the repeat-mode and pause-after-play pictures.

#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/editors/macro_set_dlg.h"

namespace vexa {
namespace {

namespace M = layout::macro_editor;

// Both the menu built by openMenuOf and the range test in menuPicked use this number, so the two
// stay in step when it changes.
constexpr int REPEAT_COUNTS = 10;
// The step menu runs from 1 to this number, and menuPicked tests picks against the same limit.
constexpr int PAUSE_STEPS = 4;

QString milliseconds(std::uint32_t ms) {
    return QStringLiteral("%1ms").arg(ms);
}

// Fills the five paths in the order normal, over, down, disabled, mask. The normal picture is
// named twice because a menu has no disabled picture of its own.
MenuPicturePaths menuPictures(const QString& base) {
    const QString normal = GetSkinPath(base + QStringLiteral("_normal.png"));
    return {normal, GetSkinPath(base + QStringLiteral("_over.png")), GetSkinPath(base + QStringLiteral("_down.png")),
            normal, GetSkinPath(base + QStringLiteral("_mask.bmp"))};
}

} // namespace

// The button starts with an empty caption. showSettings fills it from the edited record, so a menu
// button always gets its text from the data and not from its creation.
CBitmapBtn2* CMacroSetDlg::addMenuButton(const DialogPictures& pictures, const QRect& rect, const QString& name) {
    CBitmapBtn2* button = addButton(pictures, rect, {}, name);
    button->m_textAlignment = 1;
    button->m_normalTextColor = WHITE;
    button->m_hoverTextColor = ORANGE;
    button->m_pressedTextColor = WHITE;
    return button;
}

void CMacroSetDlg::createSettings(const DialogPictures& pictures) {
    m_pauseStepButton = addMenuButton(pictures, M::PAUSE_STEP_MENU, QStringLiteral("pauseStep"));
    m_pauseRecordingButton = addMenuButton(pictures, M::PAUSE_RECORDING_MENU, QStringLiteral("pauseRecording"));
    m_repeatCountButton = addMenuButton(pictures, M::REPEAT_COUNT_MENU, QStringLiteral("repeatCount"));
    m_pauseLengthButton = addMenuButton(pictures, M::PAUSE_LENGTH_MENU, QStringLiteral("pauseLength"));
    // Picture i stands for the stored RepeatMode value i; showSettings and settingsCommand both
    // rely on that equality. CHOICES gives the modes' places from index 0 and that of the
    // pause-after-play picture at index 3.
    for (std::size_t i = 0; i < m_repeatModes.size(); ++i) {
        m_repeatModes[i] = addButton(pictures, M::CHOICES[i], {}, QStringLiteral("repeatMode%1").arg(i));
    }
    m_pauseAfterPlay = addButton(pictures, M::CHOICES[3], {}, QStringLiteral("pauseAfterPlay"));
}

void CMacroSetDlg::applyFontHeights() {
    // Language 1 gets the smaller height. The field is assigned directly, so each button is asked
    // to repaint after it. The repeat-mode and pause-after-play pictures carry no text and are
    // left out.
    const int height = m_language == 1 ? 14 : 16;
    for (CBitmapBtn2* button :
         {m_ok, m_cancel, m_pauseStepButton, m_pauseRecordingButton, m_repeatCountButton, m_pauseLengthButton}) {
        button->m_fontHeight = height;
        button->update();
    }
}

// Rewrites every setting control from the record being edited. Each change made through
// settingsCommand or menuPicked ends here, so the controls follow the data and not the click that
// caused the change.
void CMacroSetDlg::showSettings() {
    const ButtonRecord& record = m_editing.record();
    const QString section = QStringLiteral("MACRO");
    m_pauseStepButton->SetText(milliseconds(MACRO_PAUSE_UNIT_MS * m_editing.pauseStep()));
    m_pauseRecordingButton->SetText(
        m_texts(section, record.RecordDelays != 0 ? QStringLiteral("AUTO") : QStringLiteral("IGNORE")));
    // The record counts from 0 while the user counts from 1: a stored 0 shows as "1" and a stored
    // 9 as "10". The sum is taken in 64 bits so that the largest 32-bit count would not wrap to 0.
    m_repeatCountButton->SetText(QString::number(static_cast<qulonglong>(record.RepeatCount) + 1));
    // A stored index beyond the four lengths shows no length rather than a wrong one.
    m_pauseLengthButton->SetText(record.RepeatDelayIndex < MACRO_REPEAT_PAUSES_MS.size()
                                     ? milliseconds(MACRO_REPEAT_PAUSES_MS[record.RepeatDelayIndex])
                                     : QString());
    // Latching by comparison keeps the pictures exclusive: one latches when its index equals the
    // stored mode, and none does when the stored mode has no picture.
    for (std::size_t mode = 0; mode < m_repeatModes.size(); ++mode) {
        m_repeatModes[mode]->SetLatched(record.RepeatMode == mode);
    }
    // The repeat count can be changed only in mode 0, and the pause length below only while the
    // pause after play is on. Their stored values stay in the record and are still shown when the
    // buttons are disabled.
    m_repeatCountButton->setEnabled(record.RepeatMode == 0);
    m_pauseAfterPlay->SetLatched(record.RepeatDelayOn != 0);
    m_pauseLengthButton->setEnabled(record.RepeatDelayOn != 0);
}

// Returns true when the sender is one of the settings controls, handled here, and false when it is
// none of them, so that the caller can go on looking.
bool CMacroSetDlg::settingsCommand(QWidget* sender) {
    if (sender == m_pauseStepButton) {
        openMenuOf(MENU_PAUSE_STEP, sender);
    } else if (sender == m_repeatCountButton) {
        openMenuOf(MENU_REPEAT_COUNT, sender);
    } else if (sender == m_pauseRecordingButton) {
        openMenuOf(MENU_PAUSE_RECORDING, sender);
    } else if (sender == m_pauseLengthButton) {
        openMenuOf(MENU_PAUSE_LENGTH, sender);
    } else if (sender == m_pauseAfterPlay) {
        m_editing.toggleRepeatDelay();
        showSettings();
    } else {
        for (std::size_t mode = 0; mode < m_repeatModes.size(); ++mode) {
            if (sender == m_repeatModes[mode]) {
                m_editing.setRepeatMode(static_cast<std::uint32_t>(mode));
                showSettings();
                return true;
            }
        }
        return false;
    }
    return true;
}

// Opens the menu for one setting in place of any menu already open. The entries are added through
// free functions that take no menu, so they are in place before Create is called. Entry numbers
// start at 1, but menuPicked works with positions that start at 0.
void CMacroSetDlg::openMenuOf(MenuKind kind, QWidget* button) {
    destroyMenu();
    const QString section = QStringLiteral("MACRO");
    // The pause-step and pause-length menus keep this skin and style; the other two kinds replace
    // what differs.
    QString skin = QStringLiteral("macro menu1");
    int style = 3;
    switch (kind) {
    case MENU_PAUSE_STEP:
        for (int step = 1; step <= PAUSE_STEPS; ++step) {
            AddBmpMenuItem(milliseconds(MACRO_PAUSE_UNIT_MS * static_cast<std::uint32_t>(step)), step, true);
        }
        break;
    case MENU_REPEAT_COUNT:
        skin = QStringLiteral("macro menu3");
        style = 4;
        for (int count = 1; count <= REPEAT_COUNTS; ++count) {
            AddBmpMenuItem(QString::number(count), count, true);
        }
        break;
    case MENU_PAUSE_RECORDING:
        skin = QStringLiteral("macro menu2");
        // The order matters: menuPicked reads position 0 as IGNORE and any other position as AUTO.
        AddBmpMenuItem(m_texts(section, QStringLiteral("IGNORE")), 1, true);
        AddBmpMenuItem(m_texts(section, QStringLiteral("AUTO")), 2, true);
        break;
    case MENU_PAUSE_LENGTH:
        for (std::size_t index = 0; index < MACRO_REPEAT_PAUSES_MS.size(); ++index) {
            AddBmpMenuItem(milliseconds(MACRO_REPEAT_PAUSES_MS[index]), static_cast<int>(index) + 1, true);
        }
        break;
    case MENU_NONE:
        return;
    }
    m_menu = new CBmpMenu(this);
    // Remembered because menuPicked receives only a position, which means something different in
    // each menu.
    m_menuKind = kind;
    m_menu->SetImages(menuPictures(skin));
    // The menu takes screen coordinates, so the button's lower left corner is mapped to them, with
    // one pixel of gap below the button.
    m_menu->SetPosition(button->mapToGlobal(QPoint(0, button->height() + 1)));
    m_menu->SetStyle(style);
    m_menu->SetCurrentIndex(-1);
    m_menu->SetLanguage(m_language);
    m_menu->Create();
}

// Deleting a null pointer does nothing, so this may be called when no menu is open. Pointer and
// kind are cleared together, so a later pick cannot be applied to a menu that is gone.
void CMacroSetDlg::destroyMenu() {
    delete m_menu;
    m_menu = nullptr;
    m_menuKind = MENU_NONE;
}

void CMacroSetDlg::menuPicked(int position) {
    // Copied first because destroyMenu resets m_menuKind to MENU_NONE, which would send every pick
    // to the early return.
    const MenuKind kind = m_menuKind;
    destroyMenu();
    const auto picked = static_cast<std::uint32_t>(position);
    switch (kind) {
    case MENU_PAUSE_STEP:
        if (position < PAUSE_STEPS) {
            // Steps are stored from 1, so position 2, the third entry, stores step 3.
            m_editing.setPauseStep(static_cast<std::uint8_t>(position + 1));
        }
        break;
    case MENU_REPEAT_COUNT:
        if (position < REPEAT_COUNTS) {
            // The position is stored as it is: picking "5" is position 4, and showSettings adds
            // the 1 again.
            m_editing.setRepeatCount(picked);
        }
        break;
    case MENU_PAUSE_RECORDING:
        m_editing.setRecordDelays(position != 0);
        // The tool for adding a delay follows the choice: enabled with AUTO, disabled with IGNORE.
        m_tools[ADD_DELAY]->setEnabled(position != 0);
        break;
    case MENU_PAUSE_LENGTH:
        if (picked < MACRO_REPEAT_PAUSES_MS.size()) {
            m_editing.setRepeatDelayIndex(picked);
        }
        break;
    case MENU_NONE:
        return;
    }
    showSettings();
}

} // namespace vexa
