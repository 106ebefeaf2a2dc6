#include "workbench/panels/switch_dlg.h"

#include "common/messages/program_messages.h"
#include "hookbox/posted_message.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_text.h"
#include "workbench/editors/key_names.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexa {
namespace {

namespace L = layout::quick_switch;

constexpr int MODIFIER_MENU_STYLE = 1;
constexpr int MENU_GAP = 2;
constexpr quint32 WHITE = 0xFFFFFF;
const QColor ORANGE(255, 175, 0);

QString modifierMenuText(std::uint8_t code) {
    return code == MODIFIER_NONE ? QStringLiteral("None") : modifierName(code);
}

} // namespace

CSwitchDlg::CSwitchDlg(QWidget* parent, SettingsBlock& header, KeyHookFactory hooks, TextSource texts)
    : SkinnedDialog(parent), m_header(header), m_hooks(std::move(hooks)), m_texts(std::move(texts)),
      m_keyNames(&keyNameLayout()), m_choice(header) {}

// Capture is switched off before the hook is removed, the reverse of the setup in createWindow().
// m_hook is null when that never ran or no hook was supplied.
CSwitchDlg::~CSwitchDlg() {
    closeMenu();
    if (m_hook) {
        m_hook->SetHookStatus(0);
        m_hook->removehook();
    }
}

void CSwitchDlg::createWindow() {
    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("quick switch"), QStringLiteral("quick switch_normal.jpg"), L::SIZE);
    m_normal = pictures.normal;
    m_default = addButton(pictures, L::DEFAULT_SELECTOR, {}, QStringLiteral("default"));
    m_custom = addButton(pictures, L::CUSTOM_SELECTOR, {}, QStringLiteral("custom"));
    // The modifier and key boxes do not light up: every face is the background.
    const DialogPictures flat{pictures.mask, pictures.normal, pictures.normal, pictures.normal, pictures.size};
    m_first = addSkinButton(*this, flat, L::FIRST_MODIFIER, {}, QStringLiteral("first"));
    m_second = addSkinButton(*this, flat, L::SECOND_MODIFIER, {}, QStringLiteral("second"));
    m_key = addSkinButton(*this, flat, L::KEY, {}, QStringLiteral("key"));
    // Light text on the dark boxes, left of the boxes' drop-down arrows.
    for (CBitmapBtn2* box : {m_first, m_second, m_key}) {
        box->m_textAlignment = 1;
        box->m_normalTextColor = box->m_hoverTextColor = box->m_pressedTextColor = WHITE;
    }
    const QString other = QStringLiteral("OTHER");
    setEndButtons(addButton(pictures, L::OK, m_texts(other, QStringLiteral("OK")), QStringLiteral("ok")),
                  addButton(pictures, L::CANCEL, m_texts(other, QStringLiteral("CANCEL")), QStringLiteral("cancel")));
    takeShape(pictures);
    if (m_hooks) {
        m_hook = m_hooks();
    }
    if (m_hook) {
        m_hook->installhook(vexa::windowHandle(this));
    }
    showMode();
}

// Brings the whole dialog into line with the chosen mode: the two selectors are latched as
// opposites, and key capture and the three boxes are on only for a custom combination.
void CSwitchDlg::showMode() {
    const bool custom = m_choice.custom();
    m_default->SetLatched(!custom);
    m_custom->SetLatched(custom);
    if (m_hook) {
        m_hook->SetHookStatus(custom ? 1 : 0);
    }
    for (CBitmapBtn2* box : {m_first, m_second, m_key}) {
        box->setEnabled(custom);
    }
    showCode();
}

// Bytes 0 and 1 of the code are the modifiers and byte 2 is the virtual key. The default
// combination leaves all three boxes blank.
void CSwitchDlg::showCode() {
    const SwitchCodeBytes& code = m_choice.code();
    const bool custom = m_choice.custom();
    m_first->SetText(custom ? modifierName(code[0]) : QString());
    m_second->SetText(custom ? modifierName(code[1]) : QString());
    m_key->SetText(custom ? QString::fromStdU16String(GetSwitchKeyName(code[2], *m_keyNames)) : QString());
}

void CSwitchDlg::windowMessage(QWidget* sender, const WindowMessage& message) {
    if (message.message == UM_MENU_PICK) {
        const int position = static_cast<int>(highWord(message.wParam));
        // Must be read before closeMenu(), which resets m_openMenu to None; the pick would
        // otherwise reach neither modifier.
        const OpenMenu which = m_openMenu;
        closeMenu();
        if (which == OpenMenu::First) {
            m_choice.pickFirst(position);
        } else if (which == OpenMenu::Second) {
            m_choice.pickSecond(position);
        }
        showCode();
        return;
    }
    if (message.message == WM_COMMAND) {
        // Closing before command() runs means that a click on a modifier box replaces the open
        // menu and does not add a second one.
        closeMenu();
    }
    SkinnedDialog::windowMessage(sender, message);
}

void CSwitchDlg::command(QWidget* sender) {
    if (sender == m_default) {
        m_choice.selectDefault();
        showMode();
    } else if (sender == m_custom) {
        m_choice.selectCustom();
        showMode();
    } else if (sender == m_first) {
        openMenu(OpenMenu::First);
    } else if (sender == m_second) {
        openMenu(OpenMenu::Second);
    }
}

// Any result other than RESULT_OK leaves the header untouched.
void CSwitchDlg::done(int result) {
    if (result == RESULT_OK) {
        m_choice.store(m_header);
    }
    SkinnedDialog::done(result);
}

void CSwitchDlg::openMenu(OpenMenu which) {
    const std::vector<std::uint8_t> items =
        which == OpenMenu::First ? QuickSwitchChoice::firstMenu() : m_choice.secondMenu();
    // Four items need the taller picture.
    const QString skin = items.size() > 3 ? QStringLiteral("switch menu2") : QStringLiteral("switch menu1");
    const CBitmapBtn2* button = which == OpenMenu::First ? m_first : m_second;
    auto* menu = new CBmpMenu(this);
    menu->SetImages(skinMenuPictures(skin));
    menu->SetStyle(MODIFIER_MENU_STYLE);
    // bottomLeft() is the box's last pixel row, hence the extra 1: a box from y 100 with height 20
    // ends at 119, and the menu starts at 122, leaving rows 120 and 121 free.
    menu->SetPosition(mapToGlobal(button->geometry().bottomLeft() + QPoint(0, 1 + MENU_GAP)));
    // A pick comes back as a position, which pickFirst() or pickSecond() looks up in a freshly
    // built list, so the items must be added in this order.
    for (const std::uint8_t code : items) {
        AddBmpMenuItem(modifierMenuText(code), code, true);
    }
    menu->Create();
    m_menu = menu;
    m_openMenu = which;
}

// Can be called with no menu open: deleting null does nothing, and the QPointer becomes null once
// its menu is gone.
void CSwitchDlg::closeMenu() {
    delete m_menu.data();
    m_openMenu = OpenMenu::None;
}

void CSwitchDlg::customEvent(QEvent* event) {
    const PostedMessageEvent* posted = postedMessage(event);
    // Presses and releases alike: a key pressed before the dialog switched capture on still counts when
    // it is let go.
    if (posted == nullptr || posted->message() != UM_HOOK_KEY) {
        return;
    }
    // A refused key leaves the text as it is. Keys still queued after a return to the default are
    // refused here too.
    if (m_choice.takeKey(static_cast<std::uint32_t>(posted->wParam()))) {
        showCode();
    }
}

void CSwitchDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        closeMenu();
    }
    SkinnedDialog::mousePressEvent(event);
}

void CSwitchDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_normal);
    const QString other = QStringLiteral("OTHER");
    painter.setFont(skinFont(QString::fromLatin1(FACE_CAPTION), 16, 400));
    painter.setPen(ORANGE);
    drawSingleLine(painter, L::TITLE, m_texts(other, QStringLiteral("QUICK")), Qt::AlignLeft);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 16, 400));
    painter.setPen(Qt::white);
    drawSingleLine(painter, L::DEFAULT_LABEL, m_texts(other, QStringLiteral("DEFAULT")), Qt::AlignLeft);
    drawSingleLine(painter, L::CUSTOM_LABEL, m_texts(other, QStringLiteral("CUSTOM")), Qt::AlignLeft);
}

} // namespace vexa
