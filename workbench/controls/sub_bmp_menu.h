#pragma once

#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/menu_pictures.h"
#include "workbench/controls/window_message.h"

#include <QWidget>

#include <vector>

namespace vexa {

class CBitmapBtn;

// The sub-menu shown beside a menu item while the cursor rests on it. A click on sub-item k posts
// UM_SUBMENU_PICK to the menu: (parent index << 16) | k, and the sub-item's id (low 16 bits).
class CSubBmpMenu : public QWidget, public WindowMessageTarget {
public:
    // `menu` is the CBmpMenu that owns this sub-menu; the sub-items are copied.
    CSubBmpMenu(QWidget* menu, int parentIndex, std::vector<tagBMPMENUINFO> subItems);

    void SetImages(const MenuPicturePaths& paths);
    void SetPosition(const QPoint& topLeft) { m_position = topLeft; }
    void SetStyle(int style) { m_style = style; }

    // Lays out the sub-items, applies the outline and shows the sub-menu at its position.
    void Create();

    int itemCount() const { return static_cast<int>(m_buttons.size()); }
    CBitmapBtn* itemButton(int index) const;
    int style() const { return m_style; }

    void windowMessage(QWidget* sender, const WindowMessage& message) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_parentIndex;
    std::vector<tagBMPMENUINFO> m_subItems;
    MenuPictures m_pictures;
    QPoint m_position;
    int m_style = 0;
    std::vector<CBitmapBtn*> m_buttons;
};

} // namespace vexa
