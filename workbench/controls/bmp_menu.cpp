/*
 * Runs a skinned pop-up menu with at most one sub-menu open. Create builds one button per item in
 * list order, so a position means the same item in m_buttons, BmpMenuItems() and m_subMenuPaths.
 * Pictures, position, style, language and current index are read there and must be set first.
 * Afterwards the buttons report through windowMessage: moves go to pointerMovedTo, which opens and
 * closes the sub-menu, and clicks or sub-menu picks are repackaged and posted to the owner.
 */
#include "workbench/controls/bmp_menu.h"

#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/bmp_menu_layout.h"
#include "workbench/controls/skin_window.h"
#include "workbench/controls/sub_bmp_menu.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace vexa {
namespace {

// Screen coordinates travel as two signed 16-bit halves.
QPoint pointFromLong(qintptr value) {
    const auto bits = static_cast<quint32>(value);
    // The signed casts restore negative coordinates, which occur on a screen left of or above the
    // primary one: a half of 0xFFFB reads as -5.
    return {static_cast<qint16>(lowWord(bits)), static_cast<qint16>(highWord(bits))};
}

} // namespace

CBmpMenu::CBmpMenu(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
    prepareSkinnedPainting(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Lets moves over the background arrive with no mouse button pressed; they close a sub-menu
    // once the pointer has left its item.
    setMouseTracking(true);
}

CBmpMenu::~CBmpMenu() {
    // Comes before the list is emptied, because closing still clears the open mark in its item.
    closeSubMenu();
    BmpMenuItems().clear();
}

void CBmpMenu::SetImages(const MenuPicturePaths& paths) {
    m_pictures.load(paths);
}

void CBmpMenu::SetSubMenuImages(int position, const MenuPicturePaths& paths) {
    // Other positions are ignored. The paths are read when the sub-menu opens, so they can be set
    // up to that moment.
    if (position >= 0 && position < BMP_MENU_MAX_ITEMS) {
        m_subMenuPaths[static_cast<size_t>(position)] = paths;
    }
}

CBitmapBtn* CBmpMenu::itemButton(int position) const {
    // An unknown position gives null, which closeSubMenu relies on.
    return position >= 0 && position < buttonCount() ? m_buttons[static_cast<size_t>(position)] : nullptr;
}

void CBmpMenu::Create() {
    // The window takes its size from the normal picture, so SetImages has to come before Create.
    setGeometry(QRect(m_position, m_pictures.normal.size()));
    const int shown = std::min(static_cast<int>(BmpMenuItems().size()), BMP_MENU_MAX_ITEMS);
    for (int n = 0; n < shown; ++n) {
        createButton(n);
    }
    applyWindowRegion(this, m_pictures.outline());
    show();
}

// Must be called with rising positions from 0, since push_back makes the vector index the item
// position that clicks and pointer tests use later.
void CBmpMenu::createButton(int position) {
    const tagBMPMENUINFO& item = BmpMenuItems()[static_cast<size_t>(position)];
    const BmpMenuStyle& layout = bmpMenuStyle(m_style);
    auto* button = new CBitmapBtn(this);
    button->SetFaces(bmpMenuItemRect(m_style, position, m_pictures.normal.size()), m_pictures.normal, m_pictures.over,
                     m_pictures.down, m_pictures.disabled);
    button->SetText(item.text);
    button->m_textXOffset = layout.textXOffset;
    button->m_textAlignment = layout.centred ? 0 : 4;
    button->m_normalTextColor = 0xFFFFFF;
    button->m_hoverTextColor = layout.hoverTextColor;
    button->m_pressedTextColor = layout.pressedTextColor;
    button->m_fontChoice = 1;
    button->m_fontWeight = 500;
    button->m_fontHeight = ((m_style == 3 || m_style == 4) && m_language == 1) ? 14 : 16;
    button->setEnabled(item.enabled);
    // The default index of -1 matches no button, so no item is then marked as current.
    button->m_current = position == m_currentIndex;
    button->show();
    m_buttons.push_back(button);
}

void CBmpMenu::windowMessage(QWidget* sender, const WindowMessage& message) {
    switch (message.message) {
    case WM_COMMAND:
        itemClicked(sender);
        break;
    case WM_MOUSEMOVE:
        pointerMovedTo(pointFromLong(message.lParam));
        break;
    case UM_SUBMENU_PICK:
        forwardSubMenuPick(message);
        break;
    default:
        break;
    }
}

void CBmpMenu::itemClicked(QWidget* button) {
    // Every button sends the identifier 0, so the item is found by comparing the sender with the
    // stored pointers; an unknown sender is ignored.
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (found == m_buttons.end()) {
        return;
    }
    const auto n = static_cast<size_t>(found - m_buttons.begin());
    const tagBMPMENUINFO& item = BmpMenuItems()[n];
    // An item that opens a sub-menu is no choice by itself.
    if (item.hasSubMenu) {
        return;
    }
    // Item 2 with id 105 posts 0x00020000 and 0x00690000. The pick is posted because the owner
    // destroys the menu in response, while the button's click is still being handled here.
    postToParent(this, {UM_MENU_PICK, makeLong(0, static_cast<quint32>(n)),
                        static_cast<qintptr>(makeLong(0, static_cast<quint32>(item.id)))});
}

void CBmpMenu::forwardSubMenuPick(const WindowMessage& message) {
    const quint32 position = highWord(message.wParam);
    if (position >= BmpMenuItems().size()) {
        return;
    }
    // The first parameter passes through unchanged: 0x00010003 means sub-item 3 of item 1. The
    // second keeps the sub-item's id in its low half and gains this item's id in the high half.
    const quint32 itemId = static_cast<quint32>(BmpMenuItems()[position].id);
    postToParent(this, {UM_MENU_PICK, message.wParam,
                        static_cast<qintptr>(makeLong(lowWord(static_cast<quint64>(message.lParam)), itemId))});
}

QRect CBmpMenu::screenRect(const QWidget* widget) const {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Compares one screen point with every item, whether the move came from a button or from the
// background. Screen coordinates are used because the sub-menu is compared in the same way.
void CBmpMenu::pointerMovedTo(const QPoint& screenPoint) {
    for (int n = 0; n < buttonCount(); ++n) {
        CBitmapBtn* button = m_buttons[static_cast<size_t>(n)];
        const tagBMPMENUINFO& item = BmpMenuItems()[static_cast<size_t>(n)];
        if (!screenRect(button).contains(screenPoint)) {
            if (!item.hasSubMenu) {
                continue;
            }
            // A pointer inside the open sub-menu counts as being over its item, so the loop goes
            // on to the last line and keeps that item lit.
            const bool overOpenSubMenu =
                item.subMenuOpen && m_subMenu != nullptr && screenRect(m_subMenu).contains(screenPoint);
            if (!overOpenSubMenu) {
                if (item.subMenuOpen) {
                    closeSubMenu();
                    button->SetHeldHover(false);
                }
                continue;
            }
        } else {
            // The pointer is still on the item whose sub-menu is open. Returning here avoids
            // destroying and rebuilding the sub-menu on each move.
            if (m_subMenu != nullptr && m_subMenuPosition == n) {
                return;
            }
            // Moving to another item closes the previous sub-menu even when the new item has none;
            // with nothing open the call does nothing.
            closeSubMenu();
            if (!item.hasSubMenu) {
                continue;
            }
            openSubMenuFor(n);
        }
        button->SetHeldHover(true);
    }
}

// Expects no open sub-menu, as m_subMenu is overwritten; pointerMovedTo closes the old one first.
void CBmpMenu::openSubMenuFor(int position) {
    tagBMPMENUINFO& item = BmpMenuItems()[static_cast<size_t>(position)];
    item.subMenuOpen = true;
    const QRect button = screenRect(m_buttons[static_cast<size_t>(position)]);
    // QRect::right() is one less than left + width, hence the sum here and the + 1 in the
    // comparison below.
    int x = button.left() + button.width();
    const int menuWidth = m_pictures.normal.width();
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    // Near the right edge of the screen the sub-menu opens on the menu's left side instead.
    if (screen != nullptr && x + menuWidth > screen->availableGeometry().right() + 1) {
        // The sub-menu is taken to be as wide as this menu. With a menu 200 wide at 1700 and an
        // item ending at 1900 on a 1920 screen, x becomes 1500, so the sub-menu ends where the
        // menu starts.
        x -= 2 * menuWidth;
    }
    m_subMenu = new CSubBmpMenu(this, position, item.subItems);
    m_subMenu->SetImages(m_subMenuPaths[static_cast<size_t>(position)]);
    m_subMenu->SetPosition(QPoint(x, button.top()));
    m_subMenu->SetStyle(subMenuStyleForPosition(position));
    m_subMenu->Create();
    m_subMenuPosition = position;
}

void CBmpMenu::closeSubMenu() {
    if (m_subMenu == nullptr) {
        return;
    }
    std::vector<tagBMPMENUINFO>& items = BmpMenuItems();
    // The item list is shared, so the position is checked against its present size before the open
    // mark is cleared.
    if (m_subMenuPosition >= 0 && m_subMenuPosition < static_cast<int>(items.size())) {
        items[static_cast<size_t>(m_subMenuPosition)].subMenuOpen = false;
    }
    if (CBitmapBtn* button = itemButton(m_subMenuPosition)) {
        button->SetHeldHover(false);
    }
    // Deletion comes after the item and button are reset, which need the position. Null and -1
    // then make a repeated call harmless.
    delete m_subMenu;
    m_subMenu = nullptr;
    m_subMenuPosition = -1;
}

void CBmpMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Draws just the background; the item buttons are child widgets and paint their own faces
    // above it.
    painter.drawImage(0, 0, m_pictures.normal);
}

void CBmpMenu::mouseMoveEvent(QMouseEvent* event) {
    // The menu's own background lies outside every item.
    pointerMovedTo(event->globalPosition().toPoint());
}

} // namespace vexa
