/*
 * Draws the page of bitmap menus from a table of cases. menuCases() describes each menu as data:
 * its skin, style, items and, for the key-function menu, which sub-menu is open. renderMenu()
 * builds a real menu from one case, moves the pointer by synthetic events and grabs the result.
 * menusPage() puts these pictures on a Sheet in table order, so the row breaks there depend on the
 * order of the cases.
 */
#include "tools/gallery/gallery_pages.h"
#include "tools/gallery/gallery_sheet.h"
#include "tools/gallery/skin_panel.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/skin_path.h"
#include "workbench/controls/sub_bmp_menu.h"
#include "workbench/dialogs/skin_text_source.h"

#include <QPainter>

namespace vexa::gallery {
namespace {

struct Item {
    QString text;
    std::vector<QString> subItems;
};

// One menu to draw. An openPosition of -1 means that no sub-menu is opened, and subSkin is then
// not read. Otherwise openPosition is the zero-based item whose sub-menu is shown, and that item
// needs at least two sub-items, because the second one is hovered.
struct MenuCase {
    QString label;
    QString skin;
    int style;
    std::vector<Item> items;
    int openPosition = -1;
    QString subSkin;
    int currentIndex = -1;
};

// The menu and its open sub-menu as the user sees them, the sub-menu's first item under the pointer.
QImage renderMenu(const MenuCase& c) {
    // The menu needs an owner that accepts its messages. This one is never grabbed, so the content
    // of its background does not matter.
    SkinPanel owner(QImage(10, 10, QImage::Format_RGB32));
    CBmpMenu menu(&owner);
    menu.SetImages(skinMenuPictures(c.skin));
    menu.SetPosition(QPoint(300, 40));
    menu.SetStyle(c.style);
    menu.SetCurrentIndex(c.currentIndex);
    for (size_t n = 0; n < c.items.size(); ++n) {
        // An item's id is its position, and the sub-items below name their parent by the same
        // number.
        AddBmpMenuItem(c.items[n].text, static_cast<int>(n), true);
        for (const QString& sub : c.items[n].subItems) {
            AddBmpSubMenuItem(static_cast<int>(n), sub, 1, true);
        }
    }
    if (c.openPosition >= 0) {
        menu.SetSubMenuImages(c.openPosition, skinMenuPictures(c.subSkin));
    }
    menu.Create();
    QImage menuPicture = shapedGrab(&menu);
    // Without a sub-menu the second item is hovered and the menu alone is the result, so such a
    // case needs two items or more.
    if (c.openPosition < 0) {
        hoverOver(menu.itemButton(1));
        return shapedGrab(&menu);
    }
    CBitmapBtn* item = menu.itemButton(c.openPosition);
    const QPoint centre = item->mapToGlobal(item->rect().center());
    // A mouse move over the parent item, given straight to the menu in screen coordinates, is what
    // opens the sub-menu. It has to come before openSubMenu() is asked for the result.
    menu.windowMessage(
        item, {WM_MOUSEMOVE, 0,
               static_cast<qintptr>(makeLong(static_cast<quint32>(centre.x()), static_cast<quint32>(centre.y())))});
    CSubBmpMenu* sub = menu.openSubMenu();
    // Grabbed again, since the menu may look different once its sub-menu is open.
    menuPicture = shapedGrab(&menu);
    // Index 1 is the second item, as the page title says.
    hoverOver(sub->itemButton(1));
    const QImage subPicture = shapedGrab(sub);
    const QPoint offset = sub->pos() - menu.pos();
    // Large enough for both pictures when the sub-menu lies to the right of or below the menu's
    // corner. A 150 x 300 menu with a 120 x 200 sub-menu at offset (140, 60) gives 260 x 300.
    QImage both(std::max(menuPicture.width(), offset.x() + subPicture.width()),
                std::max(menuPicture.height(), offset.y() + subPicture.height()), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners that neither picture covers must be
    // transparent.
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawImage(0, 0, menuPicture);
    painter.drawImage(offset, subPicture);
    return both;
}

// Looks the keys up in one section and keeps their order, which the callers rely on when they use
// positions.
std::vector<QString> texts(const TextSource& source, const char* section, std::initializer_list<const char*> keys) {
    std::vector<QString> result;
    for (const char* key : keys) {
        result.push_back(source(QString::fromLatin1(section), QString::fromLatin1(key)));
    }
    return result;
}

std::vector<MenuCase> menuCases() {
    const TextSource source = languageFileTexts();
    const std::vector<QString> top = texts(source, "MENU",
                                           {"SINGLEKEY", "MACRO", "MOUSE", "INTERNET", "OFFICE", "MEDIA", "ADDITIONAL",
                                            "PROFILE", "APP", "RESET", "DISABLE"});
    // In the order of the top items at positions 3 to 6: INTERNET, OFFICE, MEDIA, ADDITIONAL. The
    // subSkins array below follows the same order, so a change to one of the three lists has to be
    // made in the others.
    const std::vector<std::vector<QString>> subs = {
        texts(source, "MENU", {"HOME", "BACK", "LEFT", "WSTOP", "MAIL", "REFRESH", "FAVORITE", "SEARCH"}),
        texts(source, "MENU",
              {"WORD", "OUTLOOK", "POWERPOINT", "EXCEL", "CUT", "COPY", "PASTE", "UNDO", "ALL", "FIND", "NEW", "SAVE",
               "PRINT"}),
        texts(source, "MENU", {"PLAYPAUSE", "STOP", "PREVIOUS", "NEXT", "MUTE", "VOLUMEDOWN", "VOLUMEUP", "OPEN"}),
        texts(source, "MENU",
              {"SWAP_WINDOWS", "CLOSE_WINDOWS", "OPEN_WINDOWS", "RUN", "SHOW_DESKTOP", "ZOOM_IN", "ZOOM_OUT", "MAX_WIN",
               "MIN_WIN", "LOCK_PC"}),
    };
    std::vector<Item> keyItems;
    for (size_t n = 0; n < top.size(); ++n) {
        // The range test also guards the index: n is unsigned, so n - 3 would wrap round to a huge
        // number for the first three items.
        keyItems.push_back({top[n], n >= 3 && n <= 6 ? subs[n - 3] : std::vector<QString>{}});
    }
    const QString subSkins[] = {QStringLiteral("Internet"), QStringLiteral("office"), QStringLiteral("media"),
                                QStringLiteral("additional")};
    std::vector<MenuCase> cases;
    // One case for each sub-menu, with the same items and another one open. Position 5 is MEDIA
    // and takes subSkins[2], "media".
    for (int position = 3; position <= 6; ++position) {
        cases.push_back({QStringLiteral("key function menu (style 0), sub-menu of %1").arg(top[position]),
                         QStringLiteral("key function"), 0, keyItems, position, subSkins[position - 3]});
    }
    // Items with fixed texts and no sub-menus; these do not come from the language file.
    const auto plain = [](std::initializer_list<const char*> names) {
        std::vector<Item> items;
        for (const char* name : names) {
            items.push_back({QString::fromUtf8(name), {}});
        }
        return items;
    };
    cases.push_back({QStringLiteral("style 1: modifiers"),
                     QStringLiteral("switch menu1"),
                     1,
                     plain({"Ctrl", "Shift", "Alt"}),
                     -1,
                     {},
                     -1});
    cases.push_back({QStringLiteral("style 1: second modifier"),
                     QStringLiteral("switch menu2"),
                     1,
                     plain({"None", "Ctrl", "Shift", "Alt"}),
                     -1,
                     {},
                     -1});
    // The one case with a current item: the first is current while the pointer is on the second,
    // so both looks appear in one picture.
    cases.push_back({QStringLiteral("style 2: players"),
                     QStringLiteral("advance menu"),
                     2,
                     plain({"Media Player", "Music Library", "Stream Player", "Classic Player"}),
                     -1,
                     {},
                     0});
    cases.push_back({QStringLiteral("style 3: pause step"),
                     QStringLiteral("macro menu1"),
                     3,
                     plain({"50ms", "100ms", "150ms", "200ms"}),
                     -1,
                     {},
                     -1});
    cases.push_back({QStringLiteral("style 3: pauses"),
                     QStringLiteral("macro menu2"),
                     3,
                     plain({"Ignore pauses", "Record pauses"}),
                     -1,
                     {},
                     -1});
    cases.push_back({QStringLiteral("style 4: repeat count"),
                     QStringLiteral("macro menu3"),
                     4,
                     plain({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
                     -1,
                     {},
                     -1});
    return cases;
}

} // namespace

QImage menusPage() {
    Sheet sheet(QStringLiteral("Bitmap menus: every style, the pointer on the second item"), 1100);
    std::vector<MenuCase> cases = menuCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Cases 0 to 3 are the wide key-function menus, set two to a row. Case 4 starts the other
        // styles on a new row, and from there Sheet::add() wraps by itself when a row is full.
        if (i == 2 || i == 4) {
            sheet.newRow();
        }
        sheet.add(cases[i].label, renderMenu(cases[i]));
    }
    return sheet.render();
}

} // namespace vexa::gallery
