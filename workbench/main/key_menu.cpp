/*
 * Builds the menu of functions a key can be given and works out where it opens. The entries come
 * from menuGroups: each group becomes one top-level item, and a group that opens a sub-menu adds
 * its functions under that item. Item numbers are the group's or the function's own code, so a
 * pick can be traced back to either.
 */
#include "workbench/main/key_menu.h"

#include "common/settings/function_catalogue.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"

namespace vexa {
namespace {

// The pictures of a menu named `base`: normal, over, down, the normal one again as disabled, and the mask.
MenuPicturePaths menuPictures(const QString& base) {
    const QString normal = GetSkinPath(base + QStringLiteral("_normal.png"));
    return {normal, GetSkinPath(base + QStringLiteral("_over.png")), GetSkinPath(base + QStringLiteral("_down.png")),
            normal, GetSkinPath(base + QStringLiteral("_mask.bmp"))};
}

// The pictures of each group's sub-menu.
QString subMenuPictures(MenuGroup group) {
    switch (group) {
    case MenuGroup::INTERNET:
        return QStringLiteral("Internet");
    case MenuGroup::OFFICE:
        return QStringLiteral("office");
    case MenuGroup::MEDIA:
        return QStringLiteral("media");
    // Any group without a picture set of its own shares this one.
    default:
        return QStringLiteral("additional");
    }
}

} // namespace

// Flips the menu to the other side of the pointer when it would leave the work area, for each axis
// on its own. QRect::right is the last pixel inside, hence the + 1: in an area 1920 wide from 0, a
// menu 200 wide opened at x = 1900 would end at 2100, so it starts at 1700. A menu that ends
// exactly at the edge stays.
QPoint keyMenuPosition(QPoint pointer, const QRect& workArea) {
    const QSize menu = layout::key_function_menu::SIZE;
    QPoint position = pointer;
    if (position.x() + menu.width() > workArea.right() + 1) {
        position.rx() -= menu.width();
    }
    if (position.y() + menu.height() > workArea.bottom() + 1) {
        position.ry() -= menu.height();
    }
    return position;
}

CBmpMenu* createKeyMenu(QWidget* owner, QPoint position, const TextSource& texts, quint32 language) {
    auto* menu = new CBmpMenu(owner);
    menu->SetImages(menuPictures(QStringLiteral("key function")));
    menu->SetPosition(position);
    menu->SetLanguage(language);
    const QString section = QStringLiteral("MENU");
    // The position of the current top-level item, by which sub-entries and sub-menu pictures are
    // attached. It also advances for groups without a sub-menu, or later sub-menus would hang on
    // the wrong item.
    int item = 0;
    for (const MenuGroupInfo& group : menuGroups()) {
        AddBmpMenuItem(texts(section, QString::fromLatin1(group.key.data(), static_cast<qsizetype>(group.key.size()))),
                       static_cast<int>(group.group), true);
        if (group.action == GroupAction::SubMenu) {
            for (FunctionCode code : group.entries) {
                // Each function listed in a group must be in the catalogue, because its name is
                // read straight from the result.
                const std::string_view name = findFunction(static_cast<std::uint8_t>(code))->name;
                AddBmpSubMenuItem(item,
                                  texts(section, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))),
                                  static_cast<int>(code), true);
            }
            menu->SetSubMenuImages(item, menuPictures(subMenuPictures(group.group)));
        }
        ++item;
    }
    // Comes last, once the items, sub-menus and pictures are all in place.
    menu->Create();
    return menu;
}

} // namespace vexa
