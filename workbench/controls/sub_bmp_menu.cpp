/*
 * Builds a frameless window of picture buttons, one for each sub-item it can show, and turns a
 * click on one into a message posted to the owning menu. Create reads the pictures, position and
 * style once, so the setters have to run before it. A button's index in m_buttons equals its
 * sub-item's index in m_subItems, and the click handler relies on that.
 */
#include "workbench/controls/sub_bmp_menu.h"

#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bmp_menu_layout.h"
#include "workbench/controls/skin_window.h"

#include <QPainter>

#include <algorithm>

namespace vexa {

CSubBmpMenu::CSubBmpMenu(QWidget* menu, int parentIndex, std::vector<tagBMPMENUINFO> subItems)
    : QWidget(menu, Qt::Tool | Qt::FramelessWindowHint), m_parentIndex(parentIndex), m_subItems(std::move(subItems)) {
    prepareSkinnedPainting(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void CSubBmpMenu::SetImages(const MenuPicturePaths& paths) {
    m_pictures.load(paths);
}

// The range is that of the buttons built so far, so before Create each index gives null.
CBitmapBtn* CSubBmpMenu::itemButton(int index) const {
    return index >= 0 && index < itemCount() ? m_buttons[static_cast<size_t>(index)] : nullptr;
}

void CSubBmpMenu::Create() {
    setGeometry(QRect(m_position, m_pictures.normal.size()));
    // Sub-items beyond BMP_MENU_MAX_ITEMS get no button, so itemCount() can be smaller than the
    // list that was passed in.
    const int shown = std::min(static_cast<int>(m_subItems.size()), BMP_MENU_MAX_ITEMS);
    for (int k = 0; k < shown; ++k) {
        const tagBMPMENUINFO& subItem = m_subItems[static_cast<size_t>(k)];
        auto* button = new CBitmapBtn(this);
        button->SetFaces(subMenuItemRect(m_style, k), m_pictures.normal, m_pictures.over, m_pictures.down,
                         m_pictures.disabled);
        button->SetText(subItem.text);
        button->m_textXOffset = 10;
        button->m_textAlignment = 4;
        button->m_normalTextColor = 0xFFFFFF;
        button->m_hoverTextColor = 0x00AFFF;
        button->m_pressedTextColor = 0xFFFFFF;
        button->m_fontWeight = 500;
        button->m_fontHeight = 16;
        button->m_fontChoice = 1;
        if (m_style == 2) {
            button->m_textRectMode = true;
            button->m_textRect = SUB_MENU_STYLE2_TEXT_RECT;
        }
        button->setEnabled(subItem.enabled);
        button->show();
        m_buttons.push_back(button);
    }
    applyWindowRegion(this, m_pictures.outline());
    show();
}

void CSubBmpMenu::windowMessage(QWidget* sender, const WindowMessage& message) {
    if (message.message != WM_COMMAND) {
        return;
    }
    // The sender is matched by pointer; a command from a widget that is not one of these buttons
    // is ignored.
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), sender);
    if (found == m_buttons.end()) {
        return;
    }
    const auto k = static_cast<quint32>(found - m_buttons.begin());
    const quint32 id = lowWord(static_cast<quint32>(m_subItems[k].id));
    // For the third button (k = 2) of parent item 1, makeLong gives (1 << 16) | 2 = 0x10002.
    // Posting lets this handler return before the menu reacts, so the menu may then destroy the
    // sub-menu.
    postToParent(this, {UM_SUBMENU_PICK, makeLong(k, static_cast<quint32>(m_parentIndex)), static_cast<qintptr>(id)});
}

void CSubBmpMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_pictures.normal);
}

} // namespace vexa
