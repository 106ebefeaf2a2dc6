#pragma once

#include "workbench/controls/menu_pictures.h"
#include "workbench/controls/window_message.h"

#include <QWidget>

#include <array>
#include <vector>

namespace vexa {

class CBitmapBtn;
class CSubBmpMenu;

// A skinned pop-up menu whose items are bitmap buttons stacked in one of five layouts. Its items are the
// shared list of bmp_menu_items.h. A choice posts UM_MENU_PICK to the owner (the menu's parent):
// first parameter item position << 16 (| sub-item position), second parameter item id << 16
// (| sub-item id's low 16 bits). The owner then destroys the menu, which empties the shared list.
class CBmpMenu : public QWidget, public WindowMessageTarget {
public:
    explicit CBmpMenu(QWidget* owner);
    ~CBmpMenu() override;

    void SetImages(const MenuPicturePaths& paths);
    // A menu whose pictures are drawn for its most items is cut to `height`, keeping the lowest
    // `bottom` rows (MenuPictures::shortenTo).
    void FitHeight(int height, int bottom) { m_pictures.shortenTo(height, bottom); }
    void SetSubMenuImages(int position, const MenuPicturePaths& paths);
    void SetPosition(const QPoint& topLeft) { m_position = topLeft; }
    void SetStyle(int style) { m_style = style; }
    void SetCurrentIndex(int index) { m_currentIndex = index; }
    // The language number of the settings header; language 1 uses smaller text in styles 3 and 4.
    void SetLanguage(quint32 language) { m_language = language; }

    // Lays out the items of the shared list (at most 20), applies the outline and shows the menu.
    void Create();

    int buttonCount() const { return static_cast<int>(m_buttons.size()); }
    CBitmapBtn* itemButton(int position) const;
    CSubBmpMenu* openSubMenu() const { return m_subMenu; }

    void windowMessage(QWidget* sender, const WindowMessage& message) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void createButton(int position);
    void pointerMovedTo(const QPoint& screenPoint);
    void openSubMenuFor(int position);
    void closeSubMenu();
    void itemClicked(QWidget* button);
    void forwardSubMenuPick(const WindowMessage& message);
    QRect screenRect(const QWidget* widget) const;

    MenuPictures m_pictures;
    std::array<MenuPicturePaths, 20> m_subMenuPaths;
    QPoint m_position;
    int m_style = 0;
    int m_currentIndex = -1;
    quint32 m_language = 0;
    std::vector<CBitmapBtn*> m_buttons;
    CSubBmpMenu* m_subMenu = nullptr;
    int m_subMenuPosition = -1;
};

} // namespace vexa
